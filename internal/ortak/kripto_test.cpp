/*
 * Checks the Ed25519 functions against the two RFC 8032 vectors. Each message is written as hex
 * and decoded into a byte string, so the empty message and the byte 0x72 are given the same way.
 * For each vector the test derives the public key from the seed, signs and compares byte for byte,
 * and verifies the vector's signature. It then expects failure after flipping the lowest bit of
 * signature byte 10, or after appending "x" to the message.
 */
#include "internal/ortak/kripto.h"

#include <gtest/gtest.h>

#include "testdestek/destek.h"

namespace ortak {
namespace {

std::vector<uint8_t> hex(std::string_view s) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(HexCoz(s, &b)) << s;
  return b;
}

// RFC 8032, section 7.1, tests 1 and 2 (pure Ed25519: no pre-hashing, no context).
TEST(Ed25519, Rfc8032Vektorleri) {
  struct {
    const char* gizli;
    const char* acik;
    const char* mesaj;
    const char* imza;
  } vektorler[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
  };
  for (const auto& v : vektorler) {
    std::vector<uint8_t> mesajB = hex(v.mesaj);
    std::string mesaj(mesajB.begin(), mesajB.end());
    std::vector<uint8_t> acik, imza;
    HATA_YOK(Ed25519AcikAnahtar(hex(v.gizli), &acik));
    EXPECT_EQ(HexYaz(acik), v.acik);
    HATA_YOK(Ed25519Imzala(hex(v.gizli), mesaj, &imza));
    EXPECT_EQ(HexYaz(imza), v.imza);
    EXPECT_TRUE(Ed25519Dogrula(hex(v.acik), mesaj, hex(v.imza)));
    std::vector<uint8_t> bozuk = hex(v.imza);
    bozuk[10] ^= 1;
    EXPECT_FALSE(Ed25519Dogrula(hex(v.acik), mesaj, bozuk));
    EXPECT_FALSE(Ed25519Dogrula(hex(v.acik), mesaj + "x", hex(v.imza)));
  }
}

}  // namespace
}  // namespace ortak
