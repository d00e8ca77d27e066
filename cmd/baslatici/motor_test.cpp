/*
 * Tests the engine built over a temporary launcher folder whose settings give a patch address and
 * auto-start off. The tests cover the initial status as JSON, markup escaping, status following
 * settings changes, error reporting and the one-run-at-a-time rule. They also cover recovery after
 * a thrown exception and the game folder derived from settings. Run bodies are replaced through
 * kanca.calisYerine, so no network or file update happens.
 */
#include "cmd/baslatici/motor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

class MotorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "adres" and "otomatik" values in the expected JSON come from these two settings lines.
    t.yaz("launcher.ini", "yama_adresi=1.2.3.4\notomatik_baslat=0\n");
    m = std::make_unique<Motor>(t.yol(), t.altYol("Dorvanix-Patcher.exe"), std::vector<uint8_t>(32, 7), false);
  }
  testdestek::GeciciDizin t;
  std::unique_ptr<Motor> m;
};

TEST_F(MotorTest, InitialStatusAsJson) {
  EXPECT_EQ(ortak::JsonYaz(durumJson(m->durum())),
            "{\"asama\":\"kontrol\",\"hataTuru\":\"\",\"mesaj\":\"Hazırlanıyor…\",\"dosya\":\"\",\"dosyaNo\":0,"
            "\"dosyaSayisi\":0,\"yuzde\":0,\"indirilen\":0,\"toplam\":0,\"hiz\":0,\"guncellenen\":0,\"surum\":\"\","
            "\"haberler\":[],\"otomatik\":false,\"adres\":\"1.2.3.4\",\"baslatici\":\"1.0\",\"sunucu\":\"\","
            "\"sunucuMesaj\":\"\",\"koruma\":true,\"uyari\":\"\"}");
  EXPECT_EQ(m->dizin, t.yol());
}

TEST_F(MotorTest, JsonEscapesMarkup) {
  m->ayarla([](Durum& d) { d.Haberler = {"<b>Yeni</b> & güzel"}; });
  std::string j = ortak::JsonYaz(durumJson(m->durum()));
  EXPECT_NE(j.find("\"haberler\":[\"\\u003cb\\u003eYeni\\u003c/b\\u003e \\u0026 güzel\"]"), std::string::npos);
}

TEST_F(MotorTest, StatusShowsCurrentSettings) {
  m->ayarDegistir([](Ayar& a) {
    a.Adres = "5.6.7.8";
    a.Otomatik = true;
  }, nullptr);
  Durum d = m->durum();
  EXPECT_EQ(d.Adres, "5.6.7.8");
  EXPECT_TRUE(d.Otomatik);
}

TEST_F(MotorTest, HataKeepsDownloadFieldsAndZeroesSpeed) {
  ortak::GunlukYakalayici gunluk;
  m->ayarla([](Durum& d) {
    d.Asama = "indiriliyor";
    d.Dosya = "a/b.dat";
    d.DosyaNo = 2;
    d.DosyaSayisi = 3;
    d.Yuzde = 40;
    d.Indirilen = 400;
    d.Toplam = 1000;
    d.Hiz = 77;
  });
  // hata may change only phase, kind, message and speed; the file and byte counters stay so the
  // page still shows where the download stopped.
  m->hata("ulasilamadi", "Dosya indirilemedi (a/b.dat).");
  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hata");
  EXPECT_EQ(d.HataTuru, "ulasilamadi");
  EXPECT_EQ(d.Mesaj, "Dosya indirilemedi (a/b.dat).");
  EXPECT_EQ(d.Hiz, 0);
  EXPECT_EQ(d.Dosya, "a/b.dat");
  EXPECT_EQ(d.DosyaNo, 2);
  EXPECT_EQ(d.DosyaSayisi, 3);
  EXPECT_EQ(d.Yuzde, 40);
  EXPECT_EQ(d.Indirilen, 400);
  EXPECT_EQ(d.Toplam, 1000);
  EXPECT_TRUE(gunluk.iceriyor("HATA [ulasilamadi] Dosya indirilemedi (a/b.dat)."));
}

TEST_F(MotorTest, OneRunAtATime) {
  std::atomic<int> calisma{0};
  std::atomic<bool> birak{false};
  m->kanca.calisYerine = [&] {
    ++calisma;
    while (!birak) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  m->baslat();
  // The second call comes while the first run is still looping, so it must be ignored and calisma
  // stays at 1.
  m->baslat();
  EXPECT_TRUE(m->calisiyorMu());
  birak = true;
  m->bekle();
  EXPECT_EQ(calisma, 1);
  EXPECT_FALSE(m->calisiyorMu());
  // Once the run has ended the flag is clear, so a new baslat starts a second run and calisma
  // reaches 2.
  m->baslat();
  m->bekle();
  EXPECT_EQ(calisma, 2);
}

TEST_F(MotorTest, UnexpectedFailureBecomesDigerAndEngineGoesIdle) {
  ortak::GunlukYakalayici gunluk;
  // The exception leaves the run body and must be caught by baslat's task, reported as kind
  // "diger", and still clear calisiyor.
  m->kanca.calisYerine = [] { throw std::runtime_error("vector::at"); };
  m->baslat();
  m->bekle();
  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hata");
  EXPECT_EQ(d.HataTuru, "diger");
  EXPECT_EQ(d.Mesaj, "Beklenmeyen hata: vector::at");
  EXPECT_FALSE(m->calisiyorMu());
  EXPECT_TRUE(gunluk.iceriyor("HATA [diger] Beklenmeyen hata: vector::at"));
  // A later run is possible again.
  std::atomic<bool> kostu{false};
  m->kanca.calisYerine = [&] { kostu = true; };
  m->baslat();
  m->bekle();
  EXPECT_TRUE(kostu);
}

TEST(MotorOyunDizini, GameFolderFromSettings) {
  testdestek::GeciciDizin t;
  t.yaz("patcher/launcher.ini", "oyun_klasoru=../oyun\n");
  t.yaz("oyun/x", "");
  Motor m(t.altYol("patcher"), "exe", {}, false);
  EXPECT_EQ(m.ayarDizin, t.altYol("patcher"));
  // "../oyun" is resolved against the patcher folder and normalised, which gives the sibling
  // "oyun" folder.
  EXPECT_EQ(m.dizin, ortak::YolMetin(ortak::YolDan(t.altYol("oyun")).lexically_normal()));
}

}  // namespace
}  // namespace baslatici
