/*
 * Tests key creation, reading and refusal of bad input end to end. A generated key must read back
 * to the same public half and sign data that verifies with the printed key. A second generation
 * must fail and leave the first file byte for byte intact. The development key must load with
 * white space around it, and malformed or missing files must be rejected.
 */
#include "tools/yamasunucu/anahtar.h"

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"

namespace yamasunucu {
namespace {

TEST(AnahtarTest, UretilenAnahtarOkunurVeAcikYariEslesir) {
  testdestek::GeciciDizin d;
  std::string yol = d.altYol(kAnahtarDosyasi);
  std::string acik;
  HATA_YOK(AnahtarUret(yol, &acik));
  EXPECT_EQ(acik.size(), 64u);
  // The printed public key must be exactly lower-case hex.
  EXPECT_EQ(acik.find_first_not_of("0123456789abcdef"), std::string::npos);

  std::vector<uint8_t> gizli;
  HATA_YOK(AnahtarOku(yol, &gizli));
  std::string tekrar;
  HATA_YOK(AcikAnahtarHex(gizli, &tekrar));
  EXPECT_EQ(tekrar, acik);
  // The file holds the private seed, never the public half alone.
  EXPECT_EQ(d.oku(kAnahtarDosyasi).find(acik), std::string::npos);

  // A signature made with the stored key verifies with the printed key.
  std::vector<uint8_t> imza, acikBayt;
  HATA_YOK(ortak::Ed25519Imzala(gizli, "manifest", &imza));
  ASSERT_TRUE(ortak::HexCoz(acik, &acikBayt));
  EXPECT_TRUE(ortak::Ed25519Dogrula(acikBayt, "manifest", imza));
}

TEST(AnahtarTest, VarOlanAnahtarUzerineYazilmaz) {
  testdestek::GeciciDizin d;
  std::string yol = d.altYol(kAnahtarDosyasi);
  std::string acik;
  HATA_YOK(AnahtarUret(yol, &acik));
  std::string once = d.oku(kAnahtarDosyasi);
  std::string ikinci;
  // The second call must fail, and the comparison below shows the stored seed was not touched.
  EXPECT_FALSE(AnahtarUret(yol, &ikinci).ok());
  EXPECT_EQ(d.oku(kAnahtarDosyasi), once);
}

TEST(AnahtarTest, GelistirmeAnahtariVeBozukDosyalar) {
  testdestek::GeciciDizin d;
  // Leading spaces and a trailing CRLF test the trimming in AnahtarOku.
  d.yaz("gelistirme", "  " + testdestek::gelistirmeGizliAnahtar() + "\r\n");
  std::vector<uint8_t> gizli;
  HATA_YOK(AnahtarOku(d.altYol("gelistirme"), &gizli));
  std::string acik;
  HATA_YOK(AcikAnahtarHex(gizli, &acik));
  EXPECT_EQ(acik, testdestek::gelistirmeAcikAnahtar());

  // The inputs are empty, 31 bytes, 33 bytes, and the right length with non-hex characters; each
  // must fail.
  for (std::string bozuk : {std::string(""), std::string(62, 'a'), std::string(66, 'a'), std::string(64, 'g')}) {
    d.yaz("bozuk", bozuk);
    EXPECT_FALSE(AnahtarOku(d.altYol("bozuk"), &gizli).ok()) << bozuk;
  }
  EXPECT_FALSE(AnahtarOku(d.altYol("yok"), &gizli).ok());
}

}  // namespace
}  // namespace yamasunucu
