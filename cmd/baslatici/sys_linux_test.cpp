// Linux-only behaviour of the process helpers: the group kill, a Windows game
// under wine found by its first argument, the wine/xdg-open choice and the
// browser search on the program search path.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"
#include "testdestek/sahte.h"

namespace baslatici {
namespace {

using namespace std::chrono_literals;
using testdestek::GeciciDizin;
using testdestek::kayitlariOku;
using testdestek::OrtamDegiskeni;

// Only the sh process is started directly, but the sleep it starts belongs to the same process
// group and holds the write end of the output pipe. The read ends only once that writer is gone,
// which the kill of the whole group at the limit brings about.
TEST(GizliCalistirLinux, SinirdaButunGrubuOldurur) {
  // The shell's child holds the output open; only killing the group ends the read.
  std::string cikti;
  auto bas = std::chrono::steady_clock::now();
  Hata h = gizliCalistir(300ms, "/bin/sh", {"-c", "echo basla; sleep 30; echo son"}, &cikti);
  // A 300 ms limit plus the two-second read grace after the kill is about 2.3 s at most, so 3 s is
  // the upper bound for a normal run.
  EXPECT_LT(std::chrono::steady_clock::now() - bas, 3s);
  // A kill at the limit is reported as a failed call, not as success with partial output.
  EXPECT_FALSE(h.ok());
  // What was written before the kill is kept; "son" would only appear after the 30-second sleep.
  EXPECT_EQ(cikti, "basla\n");
}

TEST(OyunCalisiyorLinux, WineAltindakiOyunuIlkArgumanindanBulur) {
  // The first argument is a backslash path with an upper-case extension, as a program run under
  // wine shows it. The exe link of this process names the test program, so only the cmdline check
  // can match.
  char* argv[] = {const_cast<char*>("C:\\Oyunlar\\Metin2\\WineOyunu.EXE"), const_cast<char*>("uyu:5000"), nullptr};
  pid_t pid = 0;
  std::string program = testdestek::sahteProgram();
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Polled, because the child may not have reached its exec when the first /proc scan runs.
  EXPECT_TRUE(testdestek::bekleKadar([] { return oyunCalisiyor("wineoyunu.exe"); }, 5s));
  // The comparison is on the whole last path element, lowercased, so the name without ".exe" must
  // not match.
  EXPECT_FALSE(oyunCalisiyor("wineoyunu"));
  // Killed and reaped here so the test leaves no running process or zombie behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class YolTest : public ::testing::Test {
 protected:
  GeciciDizin dizin;
  std::string kayit = dizin.altYol("kayit.txt");
  // Only the stand-ins are on the search path.
  OrtamDegiskeni yol{"PATH", dizin.altYol("bin")};


};

// exeMi looks at the last four characters without regard to case. "Oyun.EXE" goes to wine,
// "oyun.sh" goes to xdg-open even when wine exists, and "Oyun.exe" falls back to xdg-open when
// wine is not on the path.
TEST_F(YolTest, OyunuAcExeIcinWineDigerIcinXdgOpen) {
  // The record file's name carries which stand-in was started.
  struct Durum {
    bool wineVar;
    std::string program, beklenen;
  } durumlar[] = {
      {true, "Oyun.EXE", "wine"},
      {true, "oyun.sh", "xdg-open"},
      {false, "Oyun.exe", "xdg-open"},
  };
  for (const Durum& d : durumlar) {
    // Each case gets its own folder and PATH, so a record from one case cannot satisfy the wait of
    // the next.
    GeciciDizin yerel;
    OrtamDegiskeni yolu{"PATH", yerel.altYol("bin")};
    std::string k = yerel.altYol("kayit");
    if (d.wineVar) testdestek::sahteProgramKur(yerel, "bin/wine", {"*|kayit:" + k + ".wine"});
    testdestek::sahteProgramKur(yerel, "bin/xdg-open", {"*|kayit:" + k + ".xdg-open"});
    std::string oyun = yerel.altYol("oyun dizini/" + d.program);
    yerel.yaz("oyun dizini/" + d.program, "");
    HATA_YOK(oyunuAc(yerel.altYol("oyun dizini"), oyun));
    // oyunuAc returns without waiting for the child, so the record file is polled for.
    ASSERT_TRUE(testdestek::bekleKadar([&] { return kayitlariOku(k + "." + d.beklenen).size() == 1; }, 10s))
        << d.program;
    auto r = kayitlariOku(k + "." + d.beklenen)[0];
    EXPECT_EQ(r.argumanlar, std::vector<std::string>{oyun});
    // The child runs in the game's folder because oyunuAc passes klasor through to ayriBaslat.
    EXPECT_EQ(r.dizin, yerel.altYol("oyun dizini"));
  }
}

TEST_F(YolTest, TarayiciAcIlkBulunanTarayiciyiYediArgumanlaBaslatir) {
  // temp_directory_path follows TMPDIR, so the profile folder lands under a folder whose name has
  // a blank.
  OrtamDegiskeni gecici{"TMPDIR", dizin.altYol("gecici klasor")};
  ASSERT_TRUE(ortak::KlasorOlustur(dizin.altYol("gecici klasor")).ok());
  // Both programs are present, but the candidate list tries google-chrome before chromium, so only
  // the former may be started.
  testdestek::sahteProgramKur(dizin, "bin/chromium", {"*|kayit:" + kayit + ".chromium"});
  testdestek::sahteProgramKur(dizin, "bin/google-chrome", {"*|kayit:" + kayit + ".chrome"});
  std::unique_ptr<BeklenenSurec> surec;
  HATA_YOK(tarayiciAc("http://127.0.0.1:5555/?t=abc", &surec));
  ASSERT_TRUE(surec);
  // bekle reaps the started browser, so its record is complete before it is read.
  surec->bekle();
  EXPECT_TRUE(kayitlariOku(kayit + ".chromium").empty());
  auto k = kayitlariOku(kayit + ".chrome");
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0].argumanlar,
            (std::vector<std::string>{"--app=http://127.0.0.1:5555/?t=abc", "--window-size=820,570",
                                      "--user-data-dir=" + dizin.altYol("gecici klasor/dorvanix_baslatici_profil"),
                                      "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                                      "--disable-sync"}));
}

// No browser candidate is on PATH, so the address goes to xdg-open. The call then returns a non-ok
// Hata with a fixed text and no process to wait on.
TEST_F(YolTest, TarayiciYoksaXdgOpenAdresiAlir) {
  testdestek::sahteProgramKur(dizin, "bin/xdg-open", {"*|kayit:" + kayit});
  std::unique_ptr<BeklenenSurec> surec;
  Hata h = tarayiciAc("http://127.0.0.1:5555/?t=abc", &surec);
  EXPECT_FALSE(surec);
  EXPECT_EQ(h.metin(), "varsayilan tarayici acildi");
  ASSERT_TRUE(testdestek::bekleKadar([&] { return kayitlariOku(kayit).size() == 1; }, 10s));
  EXPECT_EQ(kayitlariOku(kayit)[0].argumanlar, std::vector<std::string>{"http://127.0.0.1:5555/?t=abc"});
}

// With an empty bin folder even xdg-open is missing, so the error from starting it is returned,
// not the fixed text.
TEST_F(YolTest, HicbirSeyYoksaHataDoner) {
  std::unique_ptr<BeklenenSurec> surec;
  Hata h = tarayiciAc("http://127.0.0.1:5555/", &surec);
  EXPECT_FALSE(surec);
  EXPECT_FALSE(h.ok());
  EXPECT_NE(h.metin(), "varsayilan tarayici acildi");
}

}  // namespace
}  // namespace baslatici
