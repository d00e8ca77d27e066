/*
 * Wraps libgcrypt for SHA-256 and randomness, and adds hand-written hex and Base64 coders. baslat
 * initialises the library exactly once through std::call_once. The Sha256 constructor, Sha256Bayt
 * and RastgeleBayt call it before any libgcrypt use. Sha256 owns one digest handle, which ekle
 * feeds and hex finalises and reads; Sha256Hex is a one-shot form on top of it. The hex and Base64
 * coders are plain table lookups that do not touch libgcrypt.
 */
#include "internal/ortak/kripto.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>

namespace ortak {

namespace {

void baslat() {
  static std::once_flag bayrak;
  std::call_once(bayrak, [] {
    // Passing nullptr asks for no minimum version but still runs the library's startup. Secure
    // memory is then disabled and initialisation declared finished, before any other call.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

}  // namespace

void kriptoBaslat() { baslat(); }

Sha256::Sha256() {
  baslat();
  gcry_md_hd_t h = nullptr;
  gcry_md_open(&h, GCRY_MD_SHA256, 0);
  // The handle is kept as void* so the header needs no libgcrypt type; every member casts it back.
  ic_ = h;
}

Sha256::~Sha256() {
  if (ic_) gcry_md_close(static_cast<gcry_md_hd_t>(ic_));
}

void Sha256::ekle(const void* veri, size_t n) {
  gcry_md_write(static_cast<gcry_md_hd_t>(ic_), veri, n);
}

std::string Sha256::hex() {
  // gcry_md_read finalises the digest, so nothing can be added afterwards. The 32 bytes stay in
  // the handle until the destructor closes it.
  const unsigned char* ozet = gcry_md_read(static_cast<gcry_md_hd_t>(ic_), GCRY_MD_SHA256);
  return HexYaz(ozet, 32);
}

std::string Sha256Hex(std::string_view veri) {
  Sha256 h;
  h.ekle(veri.data(), veri.size());
  return h.hex();
}

std::vector<uint8_t> Sha256Bayt(std::string_view veri) {
  baslat();
  std::vector<uint8_t> ozet(32);
  gcry_md_hash_buffer(GCRY_MD_SHA256, ozet.data(), veri.data(), veri.size());
  return ozet;
}

Hata RastgeleBayt(uint8_t* tampon, size_t n) {
  baslat();
  gcry_randomize(tampon, n, GCRY_STRONG_RANDOM);
  return Hata();
}

std::string HexYaz(const uint8_t* veri, size_t n) {
  static const char rakam[] = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    // High nibble first, lower-case digits: byte 0xAB gives "ab".
    s[2 * i] = rakam[veri[i] >> 4];
    s[2 * i + 1] = rakam[veri[i] & 15];
  }
  return s;
}

std::string HexYaz(const std::vector<uint8_t>& veri) { return HexYaz(veri.data(), veri.size()); }

namespace {
int hexDeger(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool HexCoz(std::string_view hex, std::vector<uint8_t>* bayt) {
  bayt->clear();
  // An odd length fails before anything is decoded. A bad character fails midway, leaving the
  // bytes of earlier pairs in *bayt.
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int a = hexDeger(hex[i]), b = hexDeger(hex[i + 1]);
    if (a < 0 || b < 0) return false;
    bayt->push_back(static_cast<uint8_t>(a * 16 + b));
  }
  return true;
}

namespace {
const char kAlfabe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Yaz(const std::vector<uint8_t>& veri) {
  std::string s;
  size_t i = 0;
  // Each whole 3-byte group becomes four characters, and the loop stops with 0, 1 or 2 bytes left.
  for (; i + 2 < veri.size(); i += 3) {
    uint32_t v = (veri[i] << 16) | (veri[i + 1] << 8) | veri[i + 2];
    s += kAlfabe[(v >> 18) & 63];
    s += kAlfabe[(v >> 12) & 63];
    s += kAlfabe[(v >> 6) & 63];
    s += kAlfabe[v & 63];
  }
  size_t kalan = veri.size() - i;
  // One leftover byte gives two characters and "==", while two give three characters and "=". For
  // example, "M" encodes as "TQ==" and "Ma" as "TWE=".
  if (kalan == 1) {
    uint32_t v = veri[i] << 16;
    s += kAlfabe[(v >> 18) & 63];
    s += kAlfabe[(v >> 12) & 63];
    s += "==";
  } else if (kalan == 2) {
    uint32_t v = (veri[i] << 16) | (veri[i + 1] << 8);
    s += kAlfabe[(v >> 18) & 63];
    s += kAlfabe[(v >> 12) & 63];
    s += kAlfabe[(v >> 6) & 63];
    s += '=';
  }
  return s;
}

bool Base64Coz(std::string_view metin, std::vector<uint8_t>* bayt) {
  bayt->clear();
  // Line ends are skipped, as the standard decoder of the peers does.
  std::string s;
  for (char c : metin) {
    if (c != '\r' && c != '\n') s += c;
  }
  // Once line ends are removed, the text must be whole groups of four. Empty text returns true
  // with no bytes.
  if (s.size() % 4 != 0) return false;
  auto deger = [](char c) -> int {
    const char* p = std::strchr(kAlfabe, c);
    // strchr also finds the alphabet's terminating NUL, hence the c != 0 test. '=' is not in the
    // alphabet, so padding anywhere but the last group fails.
    return (c != 0 && p) ? static_cast<int>(p - kAlfabe) : -1;
  };
  for (size_t i = 0; i < s.size(); i += 4) {
    bool son = i + 4 == s.size();
    int a = deger(s[i]), b = deger(s[i + 1]);
    if (a < 0 || b < 0) return false;
    // "xx==" yields one byte, and the low bits of the second character are dropped. "TR=="
    // therefore decodes to the same 0x4D as "TQ==".
    if (son && s[i + 2] == '=') {
      if (s[i + 3] != '=') return false;  // trailing bits are not checked, as peers' decoders do
      bayt->push_back(static_cast<uint8_t>((a << 2) | (b >> 4)));
      break;
    }
    int c = deger(s[i + 2]);
    if (c < 0) return false;
    if (son && s[i + 3] == '=') {
      bayt->push_back(static_cast<uint8_t>((a << 2) | (b >> 4)));
      bayt->push_back(static_cast<uint8_t>(((b & 15) << 4) | (c >> 2)));
      break;
    }
    int d = deger(s[i + 3]);
    if (d < 0) return false;
    bayt->push_back(static_cast<uint8_t>((a << 2) | (b >> 4)));
    bayt->push_back(static_cast<uint8_t>(((b & 15) << 4) | (c >> 2)));
    bayt->push_back(static_cast<uint8_t>(((c & 3) << 6) | d));
  }
  return true;
}

}  // namespace ortak
