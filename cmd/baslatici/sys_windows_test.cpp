// Windows-only behaviour of the process helpers, run under Wine: the browser
// candidates and the default-browser fallback, the shell's result codes and a
// task list that cannot run.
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

const char* kEdge = "Microsoft/Edge/Application/msedge";
const char* kChrome = "Google/Chrome/Application/chrome";

// Each case installs fake browsers in some of the program folders and names the copy that must
// start. Edge wins over Chrome in any folder: in "ikisi de" Edge in x86 beats Chrome in pf. Chrome
// in ProgramFiles wins over the per-user copy.
TEST(TarayiciAcWindows, AdaylarSirayla) {
  // Which program folders hold which browser, and which one must start.
  struct Durum {
    const char* ad;
    std::vector<std::pair<std::string, std::string>> kurulu;  // (folder variable, browser)
    bool x86Var;
    std::string beklenen;  // "<folder>.<browser>"
  } durumlar[] = {
      {"edge 64, chrome 32", {{"pf", kEdge}, {"x86", kChrome}}, true, "pf.msedge"},
      {"ikisi de", {{"x86", kEdge}, {"pf", kChrome}}, true, "x86.msedge"},
      {"yalniz kullanici chrome", {{"yerel", kChrome}}, true, "yerel.chrome"},
      {"chrome 64 ve kullanici", {{"yerel", kChrome}, {"pf", kChrome}}, true, "pf.chrome"},
      {"32 bit sistem", {{"pf", kChrome}}, false, "pf.chrome"},
  };
  for (const Durum& d : durumlar) {
    GeciciDizin dizin;
    std::string kayit = dizin.altYol("kayit");
    OrtamDegiskeni pf{"ProgramFiles", dizin.altYol("pf")};
    // For the 32-bit case the variable is given no folder, so only ProgramFiles and LocalAppData
    // can hold a candidate.
    OrtamDegiskeni x86{"ProgramFiles(x86)", d.x86Var ? std::optional<std::string>(dizin.altYol("x86")) : std::nullopt};
    OrtamDegiskeni yerel{"LocalAppData", dizin.altYol("yerel")};
    // TMP and TEMP both name a folder with a space in it; the expected --user-data-dir is built
    // under it, so the profile path must reach the browser whole.
    OrtamDegiskeni tmp{"TMP", dizin.altYol("gecici klasor")};
    OrtamDegiskeni temp{"TEMP", dizin.altYol("gecici klasor")};
    ASSERT_TRUE(ortak::KlasorOlustur(dizin.altYol("gecici klasor")).ok());
    for (const auto& [klasor, tarayici] : d.kurulu) {
      // Each fake writes to "kayit.<folder>.<name after the last '/'>". For example, "pf" with
      // kEdge gives "kayit.pf.msedge", so the record's file name shows which copy ran.
      testdestek::sahteProgramKur(dizin, klasor + "/" + tarayici,
                                  {"*|kayit:" + kayit + "." + klasor + "." + tarayici.substr(tarayici.rfind('/') + 1)});
    }
    std::unique_ptr<BeklenenSurec> surec;
    HATA_YOK(tarayiciAc("http://127.0.0.1:5555/?t=abc", &surec));
    ASSERT_TRUE(surec) << d.ad;
    // The record is read only after the started browser has ended, so it is complete.
    surec->bekle();
    auto k = kayitlariOku(kayit + "." + d.beklenen);
    // Exactly one record under the expected name means the right candidate ran, and ran once.
    ASSERT_EQ(k.size(), 1u) << d.ad;
    EXPECT_EQ(k[0].argumanlar,
              (std::vector<std::string>{"--app=http://127.0.0.1:5555/?t=abc", "--window-size=820,570",
                                        "--user-data-dir=" + dizin.altYol("gecici klasor/dorvanix_baslatici_profil"),
                                        "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                                        "--disable-sync"}))
        << d.ad;
  }
}

// With no x86 folder and nothing installed under pf or yerel, no candidate exists. tarayiciAc then
// gives no process, and its returned value reads "varsayilan tarayici acildi". The address goes to
// the rundll32 found on PATH.
TEST(TarayiciAcWindows, TarayiciYoksaRundll32AdresiAlir) {
  GeciciDizin dizin;
  std::string kayit = dizin.altYol("kayit");
  OrtamDegiskeni pf{"ProgramFiles", dizin.altYol("pf")};
  OrtamDegiskeni x86{"ProgramFiles(x86)", std::nullopt};
  OrtamDegiskeni yerel{"LocalAppData", dizin.altYol("yerel")};
  OrtamDegiskeni yol{"PATH", dizin.altYol("bin")};
  testdestek::sahteProgramKur(dizin, "bin/rundll32", {"*|kayit:" + kayit});
  std::unique_ptr<BeklenenSurec> surec;
  Hata h = tarayiciAc("http://127.0.0.1:5555/?t=abc", &surec);
  EXPECT_FALSE(surec);
  EXPECT_EQ(h.metin(), "varsayilan tarayici acildi");
  // The fallback leaves nothing to wait on, so the test polls for up to 20 seconds until the one
  // record appears.
  ASSERT_TRUE(testdestek::bekleKadar([&] { return kayitlariOku(kayit).size() == 1; }, 20s));
  EXPECT_EQ(kayitlariOku(kayit)[0].argumanlar,
            (std::vector<std::string>{"url.dll,FileProtocolHandler", "http://127.0.0.1:5555/?t=abc"}));
}

// For a program that does not exist, both korumaliBaslat and oyunuAc carry the shell's code 2 in
// the same message.
TEST(KabukWindows, EksikDosyaKod2) {
  GeciciDizin dizin;
  std::string yok = dizin.altYol("yok.exe");
  EXPECT_EQ(korumaliBaslat(dizin.yol(), dizin.altYol("oyun.exe"), yok).metin(), "Windows oyunu açamadı (kod 2)");
  EXPECT_EQ(oyunuAc(dizin.yol(), yok).metin(), "Windows oyunu açamadı (kod 2)");
}

TEST(KabukWindows, NulIcerenMetinKabugaGitmez) {
  GeciciDizin dizin;
  // Seven bytes with a NUL at index 1. The error must come before the shell is asked, so its text
  // lacks the "Windows oyunu" shell message.
  std::string bozuk("a\0b.exe", 7);
  Hata h = oyunuAc(dizin.yol(), bozuk);
  EXPECT_FALSE(h.ok());
  EXPECT_EQ(h.metin().find("Windows oyunu"), std::string::npos) << h.metin();
}

TEST(KabukWindows, OyunuAcOyunuKlasorundeBaslatir) {
  GeciciDizin dizin;
  std::string kayit = dizin.altYol("kayit");
  // The folder name holds a space; the record must still show that folder as the working
  // directory.
  std::string oyun = testdestek::sahteProgramKur(dizin, "Oyun Klasoru/Metin2Distribute", {"*|kayit:" + kayit});
  HATA_YOK(oyunuAc(dizin.altYol("Oyun Klasoru"), oyun));
  ASSERT_TRUE(testdestek::bekleKadar([&] { return kayitlariOku(kayit).size() == 1; }, 20s));
  auto k = kayitlariOku(kayit)[0];
  EXPECT_EQ(k.dizin, dizin.altYol("Oyun Klasoru"));
  // The game is started with no arguments of its own.
  EXPECT_TRUE(k.argumanlar.empty());
}

// Each case is one output of the fake tasklist. Only a matching line with a zero exit counts as
// running. The fake prints "Metin2Distribute.exe" while the query is "metin2distribute.EXE", so
// the match ignores case. A line on stderr only, the INFO text, or exit 1 all give false.
TEST(OyunCalisiyorWindows, TasklistUcArgumanVeHarfDuyarsizArama) {
  // A stand-in task list first on the search path.
  struct Durum {
    const char* ad;
    std::string adimlar;
    bool calisiyor;
  } durumlar[] = {
      {"listede", "yaz:Metin2Distribute.exe   4242 Console  1  120.000 K", true},
      {"bilgi satiri", "yaz:INFO: No tasks are running which match the specified criteria.", false},
      {"hata kodu", "yaz:Metin2Distribute.exe 1 Console|cik:1", false},
      {"yalniz hata akisinda", "hata:Metin2Distribute.exe", false},
  };
  for (const Durum& d : durumlar) {
    GeciciDizin dizin;
    std::string kayit = dizin.altYol("kayit");
    OrtamDegiskeni yol{"PATH", dizin.altYol("bin")};
    // The record step comes first, then the case's own steps joined by '|'.
    testdestek::sahteProgramKur(dizin, "bin/tasklist", {"*|kayit:" + kayit + "|" + d.adimlar});
    EXPECT_EQ(oyunCalisiyor("metin2distribute.EXE"), d.calisiyor) << d.ad;
    auto k = kayitlariOku(kayit);
    ASSERT_EQ(k.size(), 1u) << d.ad;
    EXPECT_EQ(k[0].argumanlar, (std::vector<std::string>{"/FI", "IMAGENAME eq metin2distribute.EXE", "/NH"}));
  }
}

TEST(OyunCalisiyorWindows, TasklistCalismazsaYanlis) {
  GeciciDizin dizin;
  // PATH names an empty folder, so tasklist cannot start; the answer is then false.
  OrtamDegiskeni yol{"PATH", dizin.yol()};
  EXPECT_FALSE(oyunCalisiyor("explorer.exe"));
}

}  // namespace
}  // namespace baslatici
