// Ed25519 signing and checking, also for messages longer than 64 KiB (a
// manifest of a few thousand files).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/ortak/kripto.h"

namespace ortak {
namespace {

// Decodes a hex literal for the tables below. A bad literal fails the current test, but the helper
// still returns the bytes decoded before the bad pair.
std::vector<uint8_t> hex(const std::string& s) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(HexCoz(s, &b));
  return b;
}

// RFC 8032, 7.1, TEST 1 and TEST 2.
TEST(Ed25519, RfcOrnekleri) {
  struct Ornek {
    const char* gizli;
    const char* acik;
    // A std::string rather than const char*, so the first case's message is empty and the second
    // is the single byte 0x72.
    std::string mesaj;
    const char* imza;
  } ornekler[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
       "655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "\x72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
       "b00d291612bb0c00"},
  };
  // Each case checks three things. The public key is derived from the seed, and signing must
  // reproduce the vector's signature byte for byte, since Ed25519 signing is deterministic. The
  // vector's own signature must also verify.
  for (const Ornek& o : ornekler) {
    std::vector<uint8_t> acik, imza;
    ASSERT_TRUE(Ed25519AcikAnahtar(hex(o.gizli), &acik).ok());
    EXPECT_EQ(HexYaz(acik), o.acik);
    ASSERT_TRUE(Ed25519Imzala(hex(o.gizli), o.mesaj, &imza).ok());
    EXPECT_EQ(HexYaz(imza), o.imza);
    EXPECT_TRUE(Ed25519Dogrula(hex(o.acik), o.mesaj, hex(o.imza)));
  }
}

TEST(Ed25519, UzunMesajlar) {
  std::vector<uint8_t> gizli(32, 42), acik;
  ASSERT_TRUE(Ed25519AcikAnahtar(gizli, &acik).ok());
  // These lengths sit just below, at and above 65536 bytes, plus 1 << 22 (4194304) bytes. A
  // message longer than any 16-bit length must still sign and verify.
  for (size_t n : {65535u, 65536u, 70000u, 1u << 22}) {
    SCOPED_TRACE(n);
    std::string mesaj(n, '\0');
    for (size_t i = 0; i < n; ++i) mesaj[i] = static_cast<char>('a' + i % 26);
    std::vector<uint8_t> imza;
    ASSERT_TRUE(Ed25519Imzala(gizli, mesaj, &imza).ok());
    EXPECT_TRUE(Ed25519Dogrula(acik, mesaj, imza));
    // Flipping the lowest bit of the final byte must break verification, which shows the signature
    // covers the message up to its last byte.
    mesaj[n - 1] ^= 1;
    EXPECT_FALSE(Ed25519Dogrula(acik, mesaj, imza));
  }
}

TEST(Ed25519, BozukImzalarReddedilir) {
  std::vector<uint8_t> gizli(32, 7), acik, imza;
  ASSERT_TRUE(Ed25519AcikAnahtar(gizli, &acik).ok());
  ASSERT_TRUE(Ed25519Imzala(gizli, "manifest", &imza).ok());
  ASSERT_TRUE(Ed25519Dogrula(acik, "manifest", imza));
  // i runs 0, 9, 18, ..., 63, so the eight single-bit flips land in both the first 32 and the last
  // 32 bytes of the signature.
  for (size_t i = 0; i < 64; i += 9) {
    std::vector<uint8_t> b = imza;
    b[i] ^= 0x10;
    EXPECT_FALSE(Ed25519Dogrula(acik, "manifest", b)) << i;
  }
  // S + L signs the same, but only the canonical S < L is accepted.
  const std::vector<uint8_t> L = hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  std::vector<uint8_t> b = imza;
  unsigned elde = 0;
  // Adds L to the second half S byte by byte, little-endian, carrying into the next byte. The
  // result is a different 32-byte S that is congruent to the original.
  for (size_t i = 0; i < 32; ++i) {
    unsigned t = b[32 + i] + L[i] + elde;
    b[32 + i] = static_cast<uint8_t>(t);
    elde = t >> 8;
  }
  // No carry out of the top byte means S + L still fits in 32 bytes. The rejection below therefore
  // comes from the S < L rule, not from truncation.
  ASSERT_EQ(elde, 0u);
  EXPECT_FALSE(Ed25519Dogrula(acik, "manifest", b));
  // A signature one byte short is rejected, and so is the valid signature checked under a key of
  // 32 0xff bytes.
  EXPECT_FALSE(Ed25519Dogrula(acik, "manifest", std::vector<uint8_t>(imza.begin(), imza.end() - 1)));
  EXPECT_FALSE(Ed25519Dogrula(std::vector<uint8_t>(32, 0xff), "manifest", imza));
}

}  // namespace
}  // namespace ortak
