/*
 * Tests manifestAl with two fake servers. A refused address falls through to the next one, while
 * any signature fault ends the fetch at once without asking the next address. A large manifest and
 * a freely laid out envelope are accepted. The last address's failure is reported with its own
 * text, and a stalled server is dropped by the 500 ms manifest limit.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/json.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {
namespace {

using Hal = testdestek::SahteYamaSunucu::Hal;
using namespace std::chrono_literals;

std::vector<uint8_t> gelistirmeAnahtari() {
  std::vector<uint8_t> b;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
  EXPECT_TRUE(ortak::HexCoz(testdestek::gelistirmeAcikAnahtar(), &b));
  return b;
}

ortak::Manifest ornekManifest() {
  ortak::Manifest m;
  m.Surum = "7";
  m.Haberler = {"Bakım bitti"};
  m.Dosyalar = {{"pack/a.epk", 3, ortak::Sha256Hex("abc")}};
  return m;
}

// The envelope with its signature replaced.
std::string imzasiDegismis(const std::string& manifestMetni, const std::vector<uint8_t>& imza) {
  // Only the signature field changes; the manifest text is the one that was signed.
  return ortak::ZarfYaz(ortak::Zarf{manifestMetni, ortak::Base64Yaz(imza)});
}

class ManifestAlTest : public ::testing::Test {
 protected:
  testdestek::GeciciDizin dizin;
  testdestek::SahteYamaSunucu birinci, ikinci;
  std::unique_ptr<Motor> motor;

  void SetUp() override {
    motor = std::make_unique<Motor>(dizin.yol(), dizin.altYol("Dorvanix-Patcher"), gelistirmeAnahtari(), false);
    // This limit covers the whole exchange, so every stall case ends within 500 ms.
    motor->zaman.manifestSiniri = 500ms;
  }
  Hata al(const std::vector<std::string>& adresler, ortak::Manifest* m, std::string* adres) {
    return motor->manifestAl(adresler, m, adres);
  }
};

TEST_F(ManifestAlTest, IlkAdresReddederseIkincisi) {
  ikinci.manifestAyarla(ornekManifest());
  ortak::Manifest m;
  std::string adres;
  HATA_YOK(al({testdestek::kapaliAdres(), ikinci.taban()}, &m, &adres));
  EXPECT_EQ(m, ornekManifest());
  EXPECT_EQ(adres, ikinci.taban());
}

TEST_F(ManifestAlTest, ImzaHatasiHemenBitirir) {
  const std::string metin = ortak::ManifestYaz(ornekManifest());
  std::string dogru = testdestek::imzaliZarfMetin(metin);
  ortak::Zarf z;
  HATA_YOK(ortak::ZarfOku(dogru, &z));
  std::vector<uint8_t> imza;
  ASSERT_TRUE(ortak::Base64Coz(z.Imza, &imza));
  // One byte shorter, one byte longer, and the top bit of the first byte flipped. The first two
  // fail the 64-byte length check, the third fails verification.
  std::vector<uint8_t> kisa(imza.begin(), imza.end() - 1);
  std::vector<uint8_t> uzun = imza;
  uzun.push_back(0);
  std::vector<uint8_t> bozuk = imza;
  bozuk[0] ^= 0x80;
  std::string degismis = metin;
  // The +1 skips the opening quote, so the version digit of the signed text changes after signing.
  degismis[degismis.find("\"7\"") + 1] = '8';

  const std::string zarflar[] = {
      imzasiDegismis(metin, kisa),                               // 63 bytes
      imzasiDegismis(metin, uzun),                               // 65 bytes
      imzasiDegismis(metin, bozuk),                              // wrong signature
      ortak::ZarfYaz(ortak::Zarf{degismis, z.Imza}),             // one character changed
      ortak::ZarfYaz(ortak::Zarf{metin, "bu base64 degil!"}),    // not Base64
      ortak::ZarfYaz(ortak::Zarf{metin, ""}),                    // no signature
  };
  ikinci.manifestAyarla(ornekManifest());
  for (const std::string& zarf : zarflar) {
    birinci.zarfAyarla(zarf);
    ortak::Manifest m;
    std::string adres = "onceki";
    Hata h = al({birinci.taban(), ikinci.taban()}, &m, &adres);
    EXPECT_TRUE(h.imza()) << zarf;
    EXPECT_EQ(h.metin(), "imza dogrulanamadi: " + birinci.taban());
    // The output address keeps its old value on a signature failure.
    EXPECT_EQ(adres, "onceki");
  }
  // The second server had a valid manifest but was never asked.
  EXPECT_TRUE(ikinci.istekler().empty());
}

TEST_F(ManifestAlTest, BuyukManifest) {
  ortak::Manifest m = ornekManifest();
  // 5000 entries make the body span many reads of manifestAl's 16384-byte buffer.
  for (int i = 0; i < 5000; ++i) m.Dosyalar.push_back({"pack/dosya" + std::to_string(i) + ".epk", i, std::string(64, 'a')});
  birinci.manifestAyarla(m);
  ortak::Manifest okunan;
  std::string adres;
  HATA_YOK(al({birinci.taban()}, &okunan, &adres));
  EXPECT_EQ(okunan, m);
}

TEST_F(ManifestAlTest, ZarfBicimiOnemsiz) {
  const std::string metin = ortak::ManifestYaz(ornekManifest());
  ortak::Zarf z;
  HATA_YOK(ortak::ZarfOku(testdestek::imzaliZarfMetin(metin), &z));
  // Other key order and case, blanks and an unknown key around the string: the
  // decoded bytes are what was signed.
  std::string yeniden = "{\n  \"IMZA\" : \"" + z.Imza + "\",\n  \"ek\": [1, 2],\n  \"Manifest\": " +
                        ortak::JsonMetin(metin) + "\n}\n";
  birinci.zarfAyarla(yeniden);
  ortak::Manifest m;
  std::string adres;
  HATA_YOK(al({birinci.taban()}, &m, &adres));
  EXPECT_EQ(m, ornekManifest());
}

TEST_F(ManifestAlTest, AdresHatalariSonuncusuDoner) {
  struct Durum {
    const char* ad;
    std::function<void(testdestek::SahteYamaSunucu&)> hazirla;
    std::string beklenen;  // after the address
  };
  // A body over the limit is cut there and then fails as an envelope, before
  // any signature is looked at.
  ortak::Manifest buyuk = ornekManifest();
  // The news text alone is 4194304 bytes, so the envelope is longer than the read limit. The cut
  // body then fails as JSON before its invalid signature is looked at.
  buyuk.Haberler = {std::string(4194304, 'h')};
  const std::string buyukZarf = ortak::ZarfYaz(ortak::Zarf{ortak::ManifestYaz(buyuk), "imza"});
  std::vector<Durum> durumlar = {
      {"500", [](auto& s) { s.halAyarla(Hal::durum500); }, ": durum 500 <nil>"},
      {"404", [](auto& s) { s.halAyarla(Hal::durum404); }, ": durum 404 <nil>"},
      {"json degil", [](auto& s) { s.zarfAyarla("<html>"); }, ": gecersiz cevap"},
      {"4 MiB ustu", [&](auto& s) { s.zarfAyarla(buyukZarf); }, ": gecersiz cevap"},
      {"manifest json degil", [](auto& s) { s.zarfAyarla(testdestek::imzaliZarfMetin("{\"surum\":")); },
       ": manifest okunamadi"},
      {"manifest yanlis tur", [](auto& s) { s.zarfAyarla(testdestek::imzaliZarfMetin("{\"surum\":7}")); },
       ": manifest okunamadi"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    testdestek::SahteYamaSunucu s;
    d.hazirla(s);
    ortak::Manifest m;
    std::string adres;
    // The refused first address fails first, so the returned error is that of the server under
    // test.
    Hata h = al({testdestek::kapaliAdres(), s.taban()}, &m, &adres);
    EXPECT_FALSE(h.imza());
    EXPECT_EQ(h.metin(), s.taban() + d.beklenen);
  }
}

TEST_F(ManifestAlTest, DuranSunucuSureyleBirakilir) {
  birinci.manifestAyarla(ornekManifest());
  ikinci.manifestAyarla(ornekManifest());
  const Hal haller[] = {Hal::cevapsiz, Hal::baslikSonrasiDur, Hal::ortadaDur};
  for (Hal hal : haller) {
    // Each stall mode applies to the first server. After the 500 ms limit the fetch moves on to
    // the second.
    birinci.halAyarla(hal, 1);
    ortak::Manifest m;
    std::string adres;
    auto t0 = std::chrono::steady_clock::now();
    HATA_YOK(al({birinci.taban(), ikinci.taban()}, &m, &adres));
    EXPECT_EQ(adres, ikinci.taban());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  }
  // Every address failing: the last failure is returned.
  birinci.halAyarla(Hal::cevapsiz, 1);
  ortak::Manifest m;
  std::string adres;
  // The refused address comes last, so its connection failure is the error returned.
  Hata h = al({birinci.taban(), testdestek::kapaliAdres()}, &m, &adres);
  EXPECT_FALSE(h.ok());
  EXPECT_NE(h.metin().find("baglanti kurulamadi"), std::string::npos) << h.metin();
}

}  // namespace
}  // namespace baslatici
