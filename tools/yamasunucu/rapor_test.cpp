// Reports sent by the guard's own report client reach the reports file.
#include <gtest/gtest.h>

#include "internal/koruma/izle.h"
#include "internal/ortak/json.h"
#include "tools/yamasunucu/test_ortam.h"

namespace yamasunucu {
namespace {

using RaporTest = SunucuOrtami;

// Two reports go through koruma::RaporGonder to the fixture's server, and the reports file must
// then hold exactly one JSON line for each.
TEST_F(RaporTest, KorumaninRaporuDosyayaUlasir) {
  baslat();
  auto postaci = koruma::YeniHttpPostaci(std::chrono::seconds(6));
  // The base is built from the port the server actually bound and ends in "/". The second test
  // passes a base without the slash.
  std::string taban = "http://127.0.0.1:" + std::to_string(sunucu->port()) + "/";
  // The name carries a quote and angle brackets. The stored "ad" is compared with koruma::temizAd
  // of it, not with the raw text.
  HATA_YOK(koruma::RaporGonder(*postaci, taban, "0123456789abcdef", "surec", "cheat\"engine<x>.exe", "1.0"));
  HATA_YOK(koruma::RaporGonder(*postaci, taban, "fedcba9876543210", "pencere", "Hile Menusu", "1.0"));

  std::string icerik;
  HATA_YOK(ortak::DosyaOku(ortak::YolBirlestir(klasor, kRaporDosyasi), &icerik));
  std::vector<std::string> satirlar;
  // Splits on '\n' and drops a trailing piece with no newline. The count of 2 therefore also
  // requires each line to end with a newline.
  for (size_t bas = 0, son; (son = icerik.find('\n', bas)) != std::string::npos; bas = son + 1) {
    satirlar.push_back(icerik.substr(bas, son - bas));
  }
  ASSERT_EQ(satirlar.size(), 2u) << icerik;
  auto ilk = ortak::JsonOku(satirlar[0]);
  ASSERT_TRUE(ilk.has_value());
  EXPECT_EQ((*ilk)["adres"], "127.0.0.1");
  EXPECT_EQ((*ilk)["id"], "0123456789abcdef");
  EXPECT_EQ((*ilk)["tur"], "surec");
  EXPECT_EQ((*ilk)["ad"], koruma::temizAd("cheat\"engine<x>.exe"));
  EXPECT_EQ((*ilk)["sv"], "1.0");
  auto ikinci = ortak::JsonOku(satirlar[1]);
  ASSERT_TRUE(ikinci.has_value());
  EXPECT_EQ((*ikinci)["tur"], "pencere");
}

// A server with no reports file folder answers with a failure the guard logs.
TEST_F(RaporTest, YazilamayanRaporBasariSayilmaz) {
  baslat();
  // The fixture's server and reporter are put away, so only the server built below, whose reports
  // file lies under a folder that does not exist, answers.
  raporcu = nullptr;
  sunucu->durdur();
  Raporcu bozuk(d.altYol("olmayan/klasor/raporlar.jsonl"));
  SunucuAyar a;
  a.adres = "127.0.0.1";
  // Port 0 binds any free port; a zero interval turns off background rescans.
  a.port = 0;
  a.yenilemeAraligi = std::chrono::milliseconds(0);
  Sunucu s(*yayinci, bozuk, a);
  HATA_YOK(s.baslat());
  auto postaci = koruma::YeniHttpPostaci(std::chrono::seconds(6));
  ortak::Hata h = koruma::RaporGonder(*postaci, "http://127.0.0.1:" + std::to_string(s.port()), "0123456789abcdef",
                                      "surec", "x", "1.0");
  EXPECT_FALSE(h.ok());
  // The failure text must carry the 500 that isle sends when raporcu.ekle fails.
  EXPECT_NE(h.metin().find("500"), std::string::npos) << h.metin();
}

}  // namespace
}  // namespace yamasunucu
