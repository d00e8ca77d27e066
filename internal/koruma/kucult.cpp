// kucult: the protection package's normalisation of names. Works on code points
// with the package's own Unicode tables, so the result does not depend on the
// C library's locale.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "internal/koruma/koruma.h"
#include "internal/koruma/kucult_tablo.h"

namespace koruma {

namespace {

constexpr uint32_t kYerine = 0xFFFD;

// Decodes one UTF-8 sequence at s[i]; sets *n to the bytes it takes. A byte
// that does not begin a valid sequence (overlong forms and surrogates
// included) counts as one character U+FFFD.
uint32_t coz(std::string_view s, size_t i, size_t* n) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  *n = 1;
  if (c < 0x80) return c;
  size_t uzunluk;
  uint32_t cp, alt;
  if (c >= 0xC2 && c <= 0xDF) {
    uzunluk = 2, cp = c & 0x1F, alt = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    uzunluk = 3, cp = c & 0x0F, alt = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    uzunluk = 4, cp = c & 0x07, alt = 0x10000;
  } else {
    return kYerine;
  }
  if (i + uzunluk > s.size()) return kYerine;
  for (size_t k = 1; k < uzunluk; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return kYerine;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < alt || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kYerine;
  *n = uzunluk;
  return cp;
}

void yaz(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool bosluk(uint32_t cp) {
  const tablo::Aralik* son = tablo::kBosluk + tablo::kBoslukSayi;
  const tablo::Aralik* it =
      std::upper_bound(tablo::kBosluk, son, cp, [](uint32_t c, const tablo::Aralik& a) { return c < a.ilk; });
  return it != tablo::kBosluk && cp <= (it - 1)->son;
}

uint32_t kucuk(uint32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
  const tablo::KucultKosu* son = tablo::kKucult + tablo::kKucultSayi;
  const tablo::KucultKosu* it = std::upper_bound(
      tablo::kKucult, son, cp, [](uint32_t c, const tablo::KucultKosu& k) { return c < k.ilk; });
  if (it == tablo::kKucult) return cp;
  const tablo::KucultKosu& k = *(it - 1);
  if (cp > k.son || (cp - k.ilk) % k.adim != 0) return cp;
  return static_cast<uint32_t>(static_cast<int32_t>(cp) + k.fark);
}

// s without Unicode white space at both ends.
std::string bosluksuz(const std::string& s) {
  std::string_view v(s);
  size_t bas = 0;
  while (bas < v.size()) {
    size_t n;
    uint32_t cp = coz(v, bas, &n);
    if (!bosluk(cp)) break;
    bas += n;
  }
  // Walk forward and remember where the last non-blank character ended; UTF-8
  // cannot be decoded backwards safely when it may be invalid.
  size_t son = bas;
  for (size_t i = bas; i < v.size();) {
    size_t n;
    uint32_t cp = coz(v, i, &n);
    i += n;
    if (!bosluk(cp)) son = i;
  }
  return std::string(v.substr(bas, son - bas));
}

}  // namespace

std::string kucult(const std::string& s) {
  std::string kirpik = bosluksuz(s);
  std::string out;
  out.reserve(kirpik.size());
  for (size_t i = 0; i < kirpik.size();) {
    size_t n;
    uint32_t cp = coz(kirpik, i, &n);
    i += n;
    yaz(kucuk(cp), &out);
  }
  return out;
}

}  // namespace koruma
