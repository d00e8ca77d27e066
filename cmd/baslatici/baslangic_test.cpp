/*
 * Tests the start-up helpers directly with short intervals and fixed times, then runs the built
 * program in a temporary folder to check its exit codes, printed URL, log contents and port retry.
 * Each Program test copies the built executable under the launcher's name, so the name-based
 * clean-up and the log rules act as they do for real. Background processes are read line by line
 * with timeouts and are killed at the end.
 */
#include "cmd/baslatici/baslangic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"
#include "testdestek/surec.h"

namespace baslatici {
namespace {

using std::chrono::milliseconds;

// Two calls must differ; with 16 random bytes a repeat is practically impossible, so this catches
// a fixed or unseeded result.
TEST(Rastgele, LowerCaseHexOfTwiceTheLength) {
  std::string a = rastgele(16), b = rastgele(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

// The key must be 64 hex digits: 62 digits, 66 digits or a non-hex last character each fail, while
// surrounding spaces and CRLF are trimmed away.
TEST(AnahtarCoz, Lengths) {
  std::string k = testdestek::gelistirmeAcikAnahtar();
  std::vector<uint8_t> pub;
  EXPECT_TRUE(anahtarCoz(k, &pub));
  EXPECT_EQ(pub.size(), 32u);
  EXPECT_TRUE(anahtarCoz(" " + k + "\r\n", &pub));
  EXPECT_FALSE(anahtarCoz(k.substr(0, 62), &pub));
  EXPECT_FALSE(anahtarCoz(k + "ab", &pub));
  EXPECT_FALSE(anahtarCoz(k.substr(0, 63) + "g", &pub));
  EXPECT_FALSE(anahtarCoz("", &pub));
}

// Boundary cases for both limits: exactly 120 s without any ping and exactly 900 s after the last
// ping still go on; one nanosecond more ends.
TEST(KalpAtisi, Limits) {
  const int64_t s = 1000000000LL;
  struct Durum {
    bool ilk;
    int64_t son, baslangic, simdi;
    std::string beklenen;
  } durumlar[] = {
      {false, 0, 0, 120 * s, ""},
      {false, 0, 0, 120 * s + 1, "pencere hic baglanmadi, cikiliyor"},
      {true, 10 * s, 0, 910 * s, ""},
      {true, 10 * s, 0, 910 * s + 1, "pencere yanit vermiyor, cikiliyor"},
      {true, 1000 * s, 0, 1500 * s, ""},  // the loop start no longer counts
  };
  for (const auto& d : durumlar) EXPECT_EQ(kalpAtisi(d.ilk, d.son, d.baslangic, d.simdi), d.beklenen);
}

// The .tut file exists only to create the oyun folder; a missing path or a plain file falls back
// to the launcher folder.
TEST(Gunluk, FolderAndSizeLimit) {
  testdestek::GeciciDizin t;
  t.yaz("oyun/.tut", "");
  EXPECT_EQ(gunlukKlasoru(t.altYol("oyun"), t.yol()), t.altYol("oyun"));
  EXPECT_EQ(gunlukKlasoru(t.altYol("yok"), t.yol()), t.yol());
  t.yaz("dosya", "x");
  EXPECT_EQ(gunlukKlasoru(t.altYol("dosya"), t.yol()), t.yol());

  // One byte over the limit: deleted and begun anew; exactly the limit: appended to.
  t.yaz("buyuk/launcher.log", std::string(262145, 'a'));
  t.yaz("tam/launcher.log", std::string(262144, 'a'));
  // Logla writes to the file the latest gunlukHazirla opened, so each line lands in its own
  // folder's log.
  ASSERT_TRUE(gunlukHazirla(t.altYol("buyuk")));
  ortak::Logla("ilk satir");
  ASSERT_TRUE(gunlukHazirla(t.altYol("tam")));
  ortak::Logla("ikinci satir");
  ASSERT_TRUE(ortak::GunlukDosyaAc(t.altYol("baska.log")));  // let go of the files
  std::string buyuk = t.oku("buyuk/launcher.log"), tam = t.oku("tam/launcher.log");
  // The deleted log now holds only the new line, which has a timestamp prefix; the checks at
  // offsets 4, 7 and 13 test the date and time separators, not the time itself.
  EXPECT_EQ(buyuk.size(), std::string("2026/12/16 07:00:00 ilk satir\n").size());
  EXPECT_EQ(buyuk.substr(4, 1) + buyuk.substr(7, 1) + buyuk.substr(13, 1), "//:");
  EXPECT_EQ(tam.size(), 262144u + std::string("2026/12/16 07:00:00 ikinci satir\n").size());
}

TEST(Temizlik, OldBackupIsRemoved) {
  testdestek::GeciciDizin t;
  std::string exe = t.yaz("Dorvanix-Patcher.exe", "x");
  t.yaz("Dorvanix-Patcher.exe.eski", "eski");
  eskiYedekTemizle(exe, milliseconds(1));
  EXPECT_FALSE(ortak::VarMi(exe + ".eski"));
  eskiYedekTemizle(exe, milliseconds(1));  // nothing there: returns at once
}

// With the exact name, only the top-level older file goes, because the subfolder holds no current
// launcher. The upper-case name still matches and, with a current launcher in the subfolder,
// removes both files. Any other name removes nothing.
TEST(Temizlik, OlderNamedLaunchers) {
  struct Durum {
    const char* ad;
    const char* exeAdi;
    bool altKlasordeYeni;
    bool anaSilinir, altSilinir;
  } durumlar[] = {
      {"ayni ad", "Dorvanix-Patcher.exe", false, true, false},
      {"buyuk harfli ad", "DORVANIX-PATCHER.EXE", true, true, true},
      {"baska ad", "patcher.exe", true, false, false},
  };
  for (const auto& d : durumlar) {
    testdestek::GeciciDizin t;
    // Captures log lines so the deletion message can be checked.
    ortak::GunlukYakalayici gunluk;
    std::string exe = t.yaz(d.exeAdi, "x");
    t.yaz("Quelsarn-Patcher.exe", "eski");
    t.yaz("RIDAZAR_UVOVUDA/Quelsarn-Patcher.exe", "eski");
    if (d.altKlasordeYeni) t.yaz("RIDAZAR_UVOVUDA/Dorvanix-Patcher.exe", "yeni");
    eskiAdliTemizle(exe, t.yol(), milliseconds(1));
    EXPECT_EQ(ortak::VarMi(t.altYol("Quelsarn-Patcher.exe")), !d.anaSilinir) << d.ad;
    EXPECT_EQ(ortak::VarMi(t.altYol("RIDAZAR_UVOVUDA/Quelsarn-Patcher.exe")), !d.altSilinir) << d.ad;
    if (d.anaSilinir) {
      EXPECT_TRUE(gunluk.iceriyor("eski adli patcher silindi: " + t.altYol("Quelsarn-Patcher.exe"))) << d.ad;
    }
  }
}

// A process whose bekle only sleeps for the given time, so the test decides when the window ends.
class SahteSurec : public BeklenenSurec {
 public:
  explicit SahteSurec(milliseconds sure) : sure_(sure) {}
  void bekle() override { std::this_thread::sleep_for(sure_); }

 private:
  milliseconds sure_;
};

TEST(PencereIzle, OnlyALateEndEndsTheLauncher) {
  std::atomic<int> cikis{-1};
  // Ends at 50 ms, under the 200 ms threshold, so it counts as an early hand-off and cik is never
  // called.
  pencereIzle(std::make_shared<SahteSurec>(milliseconds(50)), [&](int k) { cikis = k; }, milliseconds(200));
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_EQ(cikis, -1);
  // Ends at 300 ms, past the threshold, so cik(0) is expected within about 2 s of polling.
  pencereIzle(std::make_shared<SahteSurec>(milliseconds(300)), [&](int k) { cikis = k; }, milliseconds(200));
  for (int i = 0; i < 100 && cikis == -1; ++i) std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(cikis, 0);
}

// The built program, started for real in a folder of its own.
class Program : public ::testing::Test {
 protected:
  // Owner read, write and execute are added so the copied file can be run.
  void SetUp() override {
    namespace fs = std::filesystem;
    exe = t.altYol("Dorvanix-Patcher.exe");
    fs::copy_file(ortak::YolDan(testdestek::programYolu("Dorvanix-Patcher")), ortak::YolDan(exe));
    fs::permissions(ortak::YolDan(exe), fs::perms::owner_all, fs::perm_options::add);
  }
  testdestek::GeciciDizin t;
  std::string exe;
};

// Help exits with 0 and an unknown option exits with 2, both printing to standard error; neither
// may create launcher.log.
TEST_F(Program, HelpAndBadOptions) {
  auto yardim = testdestek::Calistir(exe, {"-h"}, t.yol(), milliseconds(60000));
  EXPECT_EQ(yardim.cikisKodu, 0);
  EXPECT_NE(yardim.hata.find("-pencere"), std::string::npos);
  auto kotu = testdestek::Calistir(exe, {"-bilinmeyen"}, t.yol(), milliseconds(60000));
  EXPECT_EQ(kotu.cikisKodu, 2);
  EXPECT_NE(kotu.hata.find("flag provided but not defined: -bilinmeyen"), std::string::npos);
  EXPECT_FALSE(ortak::VarMi(t.altYol("launcher.log")));  // nothing logged before the options are read
}

// A .eski backup, a game folder named in launcher.ini and a token with a space and non-ASCII
// letters are set up. The backup must be removed by the detached clean-up, and the log must go to
// the game folder. The token must appear in the printed URL but nowhere in the log.
TEST_F(Program, NormalStartPrintsUrlAndLogsWithoutToken) {
  t.yaz("Dorvanix-Patcher.exe.eski", "eski");
  t.yaz("oyun/.tut", "");
  t.yaz("launcher.ini", "oyun_klasoru=oyun\r\n");
  testdestek::ArkaPlan p(exe, {"-pencere=false", "-token", "belirteç değil"}, t.yol());
  ASSERT_TRUE(p.basladi());
  std::string satir;
  ASSERT_TRUE(p.satirOku(&satir, milliseconds(60000)));
  ASSERT_EQ(satir.rfind("URL: http://127.0.0.1:", 0), 0u) << satir;
  EXPECT_NE(satir.find("/?t=belirteç değil"), std::string::npos) << satir;
  // The old backup goes at start; the log lives in the game folder.
  for (int i = 0; i < 100 && ortak::VarMi(t.altYol("Dorvanix-Patcher.exe.eski")); ++i) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_FALSE(ortak::VarMi(t.altYol("Dorvanix-Patcher.exe.eski")));
  // The "arayuz:" line follows the URL line: give it its moment before the end.
  for (int i = 0; i < 100 && t.oku("oyun/launcher.log").find("arayuz:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  p.oldur();
  std::string gunluk = t.oku("oyun/launcher.log");
  EXPECT_NE(gunluk.find("---- baslatici 1.0-gelistirme basladi (yenilendi=false) dizin="), std::string::npos)
      << gunluk;
  // The port is cut from the printed URL, between the host prefix and the next '/'.
  std::string port = satir.substr(std::string("URL: http://127.0.0.1:").size());
  port = port.substr(0, port.find('/'));
  EXPECT_NE(gunluk.find("arayuz: http://127.0.0.1:" + port + "/\n"), std::string::npos) << gunluk;
  EXPECT_EQ(gunluk.find("?t="), std::string::npos);
  EXPECT_EQ(gunluk.find("belirte"), std::string::npos);
}

// Guard mode returns 0 with no URL printed and no arayuz line logged, yet the start line is still
// logged.
TEST_F(Program, GuardModeOpensNoListener) {
  auto s = testdestek::Calistir(exe, {"-koruma", "-oyun", "x", "-oyundizin", t.yol()}, t.yol(), milliseconds(60000));
  EXPECT_EQ(s.cikisKodu, 0);
  EXPECT_EQ(s.cikti.find("URL:"), std::string::npos);
  std::string gunluk = t.oku("launcher.log");
  EXPECT_NE(gunluk.find("basladi (yenilendi=false)"), std::string::npos) << gunluk;
  EXPECT_EQ(gunluk.find("arayuz:"), std::string::npos);
}

// The second launcher asks for the first one's port, so no URL appears during 1.5 s. Once the
// first is killed, the retry loop (up to 40 attempts 250 ms apart, about 10 s) binds that same
// port and prints it.
TEST_F(Program, TakenPortIsRetriedUntilFree) {
  testdestek::ArkaPlan ilk(exe, {"-pencere=false"}, t.yol());
  std::string satir;
  ASSERT_TRUE(ilk.satirOku(&satir, milliseconds(60000)));
  std::string port = satir.substr(std::string("URL: http://127.0.0.1:").size());
  port = port.substr(0, port.find('/'));
  testdestek::GeciciDizin t2;
  std::string exe2 = t2.altYol("Dorvanix-Patcher.exe");
  std::filesystem::copy_file(ortak::YolDan(exe), ortak::YolDan(exe2));
  testdestek::ArkaPlan ikinci(exe2, {"-pencere=false", "-port", port}, t2.yol());
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_FALSE(ikinci.satirOku(&satir, milliseconds(10)));
  ilk.oldur();
  ASSERT_TRUE(ikinci.satirOku(&satir, milliseconds(15000)));
  EXPECT_EQ(satir.rfind("URL: http://127.0.0.1:" + port + "/?t=", 0), 0u) << satir;
}

}  // namespace
}  // namespace baslatici
