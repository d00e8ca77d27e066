// The report against a real loopback server.
#include <gtest/gtest.h>

#include "internal/koruma/izle.h"
#include "testdestek/destek.h"
#include "testdestek/kayit_sunucu.h"

namespace koruma {
namespace {

using namespace std::chrono_literals;

// The doubled slash is stripped, so the target is exactly /rapor. "Ç" and each quote in the name
// become one '_' before JSON encoding.
TEST(RaporGonder, GovdeYolVeBasarili) {
  testdestek::KayitSunucu sunucu(200);
  auto istemci = YeniHttpPostaci(6s);
  HATA_YOK(RaporGonder(*istemci, sunucu.adres() + "//", "0123456789abcdef", "surec", "Çit \"x\".exe", "1.0"));
  auto istekler = sunucu.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  EXPECT_EQ(istekler[0].yontem, "POST");
  EXPECT_EQ(istekler[0].hedef, "/rapor");
  EXPECT_EQ(istekler[0].icerikTuru, "application/json");
  EXPECT_EQ(istekler[0].govde, R"({"id":"0123456789abcdef","tur":"surec","ad":"_it _x_.exe","sv":"1.0"})");
}

TEST(RaporGonder, AdlaVerilenSunucu) {
  // A host name is looked up first; "localhost" may give ::1 before 127.0.0.1.
  testdestek::KayitSunucu sunucu(200);
  std::string adres = sunucu.adres();
  // Putting a name in place of the numeric address sends coz through the resolver thread instead
  // of the numeric shortcut.
  adres.replace(adres.find("127.0.0.1"), 9, "localhost");
  auto istemci = YeniHttpPostaci(6s);
  HATA_YOK(RaporGonder(*istemci, adres, "0123456789abcdef", "surec", "x", "1.0"));
  EXPECT_EQ(sunucu.istekler().size(), 1u);
}

TEST(RaporGonder, BasariYalniz200) {
  // Each status gets its own server. The request still arrives exactly once, so the error comes
  // from the status and not from the transport.
  for (int kod : {204, 500, 201, 404}) {
    testdestek::KayitSunucu sunucu(kod);
    auto istemci = YeniHttpPostaci(6s);
    ortak::Hata h = RaporGonder(*istemci, sunucu.adres(), "0123456789abcdef", "dll", "a.dll", "1.0");
    EXPECT_EQ(h.metin(), "sunucu cevabi " + std::to_string(kod));
    EXPECT_EQ(sunucu.istekler().size(), 1u);
  }
}

TEST(RaporGonder, AktarimHatalari) {
  auto istemci = YeniHttpPostaci(6s);
  // A malformed address, an address of another kind.
  for (const char* taban : {"yama sunucusu", "ftp://127.0.0.1", "http://", "http://127.0.0.1:99999"}) {
    ortak::Hata h = RaporGonder(*istemci, taban, "0123456789abcdef", "surec", "x", "1.0");
    EXPECT_FALSE(h.ok()) << taban;
    EXPECT_EQ(h.metin().find("sunucu cevabi"), std::string::npos) << h.metin();
  }
  // Nobody listens: the connection error comes back as it is.
  std::string adres;
  {
    // The server is destroyed at the end of the block, leaving an address where nothing listens.
    testdestek::KayitSunucu kapanan;
    adres = kapanan.adres();
  }
  ortak::Hata h = RaporGonder(*istemci, adres, "0123456789abcdef", "surec", "x", "1.0");
  EXPECT_FALSE(h.ok());
  EXPECT_NE(h.metin().find("baglanti kurulamadi"), std::string::npos) << h.metin();
}

TEST(RaporGonder, ToplamSureAsilir) {
  testdestek::KayitSunucu sunucu(200);
  // The server waits 1000 ms, past the 200 ms limit. The elapsed-time bound checks that Gonder
  // gives up near its own deadline instead of waiting for the server.
  sunucu.gecikmeAyarla(1000ms);
  auto istemci = YeniHttpPostaci(200ms);
  auto bas = std::chrono::steady_clock::now();
  ortak::Hata h = RaporGonder(*istemci, sunucu.adres(), "0123456789abcdef", "surec", "x", "1.0");
  auto sure = std::chrono::steady_clock::now() - bas;
  EXPECT_NE(h.metin().find("zaman asimi"), std::string::npos) << h.metin();
  EXPECT_LT(sure, 900ms);
}

}  // namespace
}  // namespace koruma
