// The progress operation's smoothed speed and the game-running test.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cmd/baslatici/guncelle.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

using std::chrono::milliseconds;
using Zaman = std::chrono::steady_clock::time_point;

class IlerlemeTest : public testing::Test {
 protected:
  IlerlemeTest() : m(dizin.yol(), dizin.altYol("Dorvanix-Patcher"), std::vector<uint8_t>(32), false) {}
  testdestek::GeciciDizin dizin;
  Motor m;
  Zaman simdi{};
};

// One progress call: at time t (ms after the start) the current file's counter is c.
struct Adim {
  int t;
  int64_t dosyaBitti;  // added to the done bytes before the call
  int64_t c;
  int64_t indirilen, yuzde, hiz;
};

TEST_F(IlerlemeTest, HizHerYarimSaniyedeYumusatilir) {
  m.ayarla([](Durum& d) { d.Toplam = 3000; });
  Ilerleme il(&m, [this] { return simdi; });
  il.basla();
  const Adim adimlar[] = {
      {100, 0, 100, 100, 3, 0},        // under 500 ms: no speed yet
      {600, 0, 700, 700, 23, 1166},    // first sample: 700 bytes / 0.6 s, truncated
      {900, 0, 1000, 1000, 33, 1166},  // 300 ms after the sample: unchanged
      // Next file: done bytes 1000. 1100 ms after the start, 500 ms after the sample.
      {1100, 1000, 200, 1200, 40, (1166 * 6 + 1000 * 4) / 10},
      {1700, 0, 200, 1200, 40, (1099 * 6 + 0 * 4) / 10},  // nothing new: the speed falls
  };
  for (const Adim& a : adimlar) {
    SCOPED_TRACE(a.t);
    simdi = Zaman{} + milliseconds(a.t);
    il.dosyaBitti(a.dosyaBitti);
    il(a.c);
    Durum d = m.durum();
    EXPECT_EQ(d.Indirilen, a.indirilen);
    EXPECT_EQ(d.Yuzde, a.yuzde);
    EXPECT_EQ(d.Hiz, a.hiz);
  }
}

TEST_F(IlerlemeTest, ToplamSifirkenYuzdeDegismez) {
  Ilerleme il(&m, [this] { return simdi; });
  il.basla();
  simdi += milliseconds(1000);
  il(0);
  Durum d = m.durum();
  EXPECT_EQ(d.Yuzde, 0);
  EXPECT_EQ(d.Indirilen, 0);
  EXPECT_EQ(d.Hiz, 0);
}

TEST_F(IlerlemeTest, DevamEdilenBaytlarIlkOrnekteSayilir) {
  m.ayarla([](Durum& d) { d.Toplam = 100000; });
  Ilerleme il(&m, [this] { return simdi; });
  il.basla();
  simdi += milliseconds(2000);
  il(40000);  // a resumed part file: 40000 bytes at once
  EXPECT_EQ(m.durum().Hiz, 20000);
}

TEST(OyunAdlari, SiraVeTekrarlar) {
  struct Durum {
    std::string oyunExe;
    std::vector<std::string> beklenen;
  } durumlar[] = {
      {"Metin2Distribute.exe", {"Metin2Distribute.exe", "Quelsarn2.exe"}},
      {"METIN2DISTRIBUTE.EXE", {"METIN2DISTRIBUTE.EXE", "Quelsarn2.exe"}},
      {"quelsarn2.exe", {"quelsarn2.exe", "Metin2Distribute.exe"}},
      {"Oyun.exe", {"Oyun.exe", "Metin2Distribute.exe", "Quelsarn2.exe"}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(oyunAdlari(d.oyunExe), d.beklenen) << d.oyunExe;
}

TEST_F(IlerlemeTest, OyunAcikMiIlkCalisandaDurur) {
  testdestek::GeciciDizin ayar;
  ayar.yaz("launcher.ini", "oyun_exe=Oyun.exe\r\n");
  Motor m2(ayar.yol(), ayar.altYol("Dorvanix-Patcher"), std::vector<uint8_t>(32), false);
  for (const std::string& calisan : {std::string(""), std::string("Metin2Distribute.exe"), std::string("Oyun.exe")}) {
    std::vector<std::string> sorulan;
    m2.kanca.oyunCalisiyor = [&](const std::string& ad) {
      sorulan.push_back(ad);
      return ad == calisan;
    };
    bool acik = m2.oyunAcikMi();
    if (calisan.empty()) {
      EXPECT_FALSE(acik);
      EXPECT_EQ(sorulan, (std::vector<std::string>{"Oyun.exe", "Metin2Distribute.exe", "Quelsarn2.exe"}));
    } else {
      EXPECT_TRUE(acik);
      EXPECT_EQ(sorulan.back(), calisan);
      EXPECT_EQ(sorulan.front(), "Oyun.exe");
    }
  }
}

}  // namespace
}  // namespace baslatici
