// Cryptographic and encoding helpers on libgcrypt: SHA-256, Ed25519 signature
// checking (RFC 8032, no pre-hashing, no context) and signing, hexadecimal and
// standard Base64. Thread-safety: every function may be called from any task
// (libgcrypt is initialised once, on first use).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ortak/hata.h"

namespace ortak {

// Initialises libgcrypt once; every function here calls it itself.
void kriptoBaslat();

// Incremental SHA-256.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void ekle(const void* veri, size_t n);
  // The digest as 64 lower-case hex characters; call once.
  std::string hex();

 private:
  void* ic_;
};

std::string Sha256Hex(std::string_view veri);

// Raw bytes of the SHA-256 digest (32 bytes).
std::vector<uint8_t> Sha256Bayt(std::string_view veri);

// True when imza (64 bytes) is a valid Ed25519 signature of mesaj under acik (32 bytes).
bool Ed25519Dogrula(const std::vector<uint8_t>& acik, std::string_view mesaj,
                    const std::vector<uint8_t>& imza);

// Signs mesaj with the 32-byte private seed; 64 bytes.
Hata Ed25519Imzala(const std::vector<uint8_t>& gizli, std::string_view mesaj,
                   std::vector<uint8_t>* imza);

// The public key (32 bytes) of a 32-byte private seed.
Hata Ed25519AcikAnahtar(const std::vector<uint8_t>& gizli, std::vector<uint8_t>* acik);

// Fills n bytes from the system's cryptographic random source.
Hata RastgeleBayt(uint8_t* tampon, size_t n);

std::string HexYaz(const uint8_t* veri, size_t n);
std::string HexYaz(const std::vector<uint8_t>& veri);
// Decodes hex (either case); false on an odd length or a non-hex character.
bool HexCoz(std::string_view hex, std::vector<uint8_t>* bayt);

std::string Base64Yaz(const std::vector<uint8_t>& veri);
// Standard alphabet with the padding the standard requires; false otherwise.
bool Base64Coz(std::string_view metin, std::vector<uint8_t>* bayt);

}  // namespace ortak
