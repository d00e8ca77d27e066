// The watch, led through its cases by the fake Sistem with short timings.
#include <gtest/gtest.h>

#include <mutex>

#include "internal/koruma/izle.h"
#include "testdestek/sahte_sistem.h"

namespace koruma {
namespace {

using namespace std::chrono_literals;
using testdestek::SahteSistem;
using V = std::vector<std::string>;

// Both game processes share one name under different PIDs, so one cycle can hold several games to
// end. Their names are lower case while the settings use mixed case; the watch matches them
// because it applies kucult to both sides.
const Surec kOyun1{10, "metin2distribute.exe", "C:\\Oyun\\Metin2Distribute.exe"};
const Surec kOyun2{11, "metin2distribute.exe", "C:\\Oyun\\Metin2Distribute.exe"};
const Surec kHile{50, "cheatengine.exe", "C:\\CE\\cheatengine.exe"};
const Surec kSiradan{60, "notepad.exe", "C:\\Windows\\notepad.exe"};

class IzleTest : public ::testing::Test {
 protected:
  // Millisecond timings keep every test short: modules are checked in each cycle, the game gets 30
  // ms to appear and may vanish for 5 ms. Log lines are stored fully formatted and reports as the
  // four fields joined by blanks, both under mu.
  IzleAyar ayar() {
    IzleAyar a;
    a.OyunDizin = "C:\\Oyun";
    a.OyunAdlari = {"Metin2Distribute.exe", "Quelsarn2.exe"};
    a.Kurallar.Surec = {"cheatengine"};
    a.Kurallar.Modul = {"speedhack-x86_64.dll"};
    a.KendiPID = 1;
    a.Aralik = 1ms;
    a.ModulHer = 1;
    a.OyunBekleme = 30ms;
    a.KayipSure = 5ms;
    a.Gunluk = [this](std::string_view kalip, const std::vector<ortak::BicimArg>& arg) {
      std::lock_guard<std::mutex> k(mu);
      satirlar.push_back(ortak::bicimUygula(kalip, arg));
    };
    a.RaporEt = [this](const std::string& tur, const std::string& ad, uint32_t pid, const std::string& neden) {
      std::lock_guard<std::mutex> k(mu);
      raporlar.push_back(tur + " " + ad + " " + std::to_string(pid) + " " + neden);
    };
    return a;
  }
  // Counts log lines containing a text, so a test can check that a line appears once without
  // fixing the whole log.
  int say(const std::string& parca) {
    int n = 0;
    for (const std::string& s : satirlar) n += s.find(parca) != std::string::npos;
    return n;
  }

  SahteSistem s;
  std::mutex mu;
  V satirlar, raporlar;
};

TEST_F(IzleTest, OyunHicAcilmadi) {
  // Process 70 has an empty name and could be taken for the game if the blank setting were kept.
  // The game never shows, so only the start timeout ends the watch.
  s.surecler({kSiradan, {70, "", ""}});
  IzleAyar a = ayar();
  a.OyunAdlari.push_back("  ");  // an empty setting names no process
  EXPECT_FALSE(Izle(s, a).has_value());
  EXPECT_EQ(satirlar, (V{"oyun hic acilmadi, izleme bitti"}));
  EXPECT_TRUE(s.sonlandirilanlar().empty());
  EXPECT_TRUE(raporlar.empty());
}

TEST_F(IzleTest, OyunKapandi) {
  // The game appears in the second listing and is gone from the fourth, so the loss timer, not the
  // start timer, ends the watch.
  s.surecAkisi({{kSiradan}, {kSiradan, kOyun1}, {kOyun1}, {kSiradan}});
  EXPECT_FALSE(Izle(s, ayar()).has_value());
  EXPECT_EQ(satirlar, (V{"oyun kapandi, izleme bitti"}));
  EXPECT_TRUE(raporlar.empty());
  EXPECT_TRUE(s.sonlandirilanlar().empty());
}

TEST_F(IzleTest, KisaKayipIzlemeyiBitirmez) {
  // The game is gone for one cycle and back: the watch goes on until the
  // finding in the last step.
  IzleAyar a = ayar();
  // With a 10 s limit the single empty cycle only starts the loss timer, and the game's return
  // clears it, so the finding ends this test.
  a.KayipSure = 10s;
  s.surecAkisi({{kOyun1}, {}, {kOyun1}, {kOyun1, kHile}});
  std::optional<Bulgu> b = Izle(s, a);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Ad, "cheatengine.exe");
}

TEST_F(IzleTest, OyunlaBirlikteBulgu) {
  // Both game PIDs are ended in listing order, while the report carries the forbidden program's
  // PID 50.
  s.surecAkisi({{kOyun1, kOyun2}, {kOyun1, kSiradan, kHile, kOyun2}});
  std::optional<Bulgu> b = Izle(s, ayar());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Tur, "surec");
  EXPECT_EQ(b->PID, 50u);
  EXPECT_EQ(satirlar, (V{"TESPIT: " + b->String()}));
  EXPECT_EQ(b->String(), "surec: cheatengine.exe (" + b->Neden + ")");
  EXPECT_EQ(s.sonlandirilanlar(), (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(raporlar, (V{"surec cheatengine.exe 50 " + b->Neden}));
}

TEST_F(IzleTest, OyunYokkenBulgu) {
  // No game is listed, so the finding comes before any game appears and there is no process to
  // end.
  s.surecler({kSiradan, kHile});
  IzleAyar a = ayar();
  a.RaporEt = nullptr;  // no report function: nothing is called
  std::optional<Bulgu> b = Izle(s, a);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->PID, 50u);
  EXPECT_TRUE(s.sonlandirilanlar().empty());
  EXPECT_EQ(say("TESPIT: surec: cheatengine.exe"), 1);

  // With a report function the finding is reported all the same.
  std::optional<Bulgu> b2 = Izle(s, ayar());
  ASSERT_TRUE(b2.has_value());
  EXPECT_EQ(raporlar.size(), 1u);
}

TEST_F(IzleTest, KapatilamayanOyunYazilirDigerleriKapatilir) {
  s.surecler({kOyun1, kOyun2, kHile});
  // The injected error hits only the first end call (PID 10). The watch still tries PID 11, the
  // fake records both attempts, and one failure line is logged.
  s.hataVer(SahteSistem::Islem::Sonlandir, ortak::Hata::Yeni("erisim engellendi"));
  ASSERT_TRUE(Izle(s, ayar()).has_value());
  EXPECT_EQ(s.sonlandirilanlar(), (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(say("oyun kapatilamadi (pid 10): erisim engellendi"), 1);
  EXPECT_EQ(say("oyun kapatilamadi"), 1);
}

TEST_F(IzleTest, ModulBulgusuSurecBulgusundenSonraGelir) {
  // In a cycle, process findings are gathered before module findings and only the first is
  // returned, so the forbidden program wins. The second run has no forbidden program, so it
  // returns the module finding of PID 10.
  s.surecler({kOyun1, kHile});
  s.moduller(10, {{"speedhack-x86_64.dll", "C:\\Temp\\speedhack-x86_64.dll"}});
  std::optional<Bulgu> b = Izle(s, ayar());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Tur, "surec");

  s.surecler({kOyun1});
  b = Izle(s, ayar());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->Tur, "modul");
  EXPECT_EQ(b->PID, 10u);
  EXPECT_EQ(s.sonlandirilanlar().back(), 10u);
}

TEST_F(IzleTest, ModulHatasiYalnizIlkDonguYazilir) {
  s.surecAkisi({{kOyun1}, {kOyun1}, {kOyun1}, {kOyun1}, {}});
  // -1 makes every module listing fail. Four cycles see the game and try a listing, but only the
  // failure in cycle 0 is logged.
  s.hataVer(SahteSistem::Islem::Moduller, ortak::Hata::Yeni("erisim engellendi"), -1);
  EXPECT_FALSE(Izle(s, ayar()).has_value());
  EXPECT_EQ(s.cagriSayisi(SahteSistem::Islem::Moduller), 4);
  EXPECT_EQ(satirlar, (V{"modul listesi alinamadi (pid 10): erisim engellendi", "oyun kapandi, izleme bitti"}));
}

TEST_F(IzleTest, ModulDenetimiHerNinciDongude) {
  // Cycles 0 to 6 see the game; with every third cycle the modules are listed
  // in cycles 0, 3 and 6.
  s.surecAkisi({{kOyun1}, {kOyun1}, {kOyun1}, {kOyun1}, {kOyun1}, {kOyun1}, {kOyun1}, {}});
  IzleAyar a = ayar();
  a.ModulHer = 3;
  // The 1 ms loss limit ends the watch right after the game drops, so no later cycle adds a
  // listing.
  a.KayipSure = 1ms;
  EXPECT_FALSE(Izle(s, a).has_value());
  EXPECT_EQ(s.cagriSayisi(SahteSistem::Islem::Moduller), 3);
}

TEST_F(IzleTest, SurecListesiHatasi) {
  // A listing that keeps failing sees no game; the watch still ends.
  s.hataVer(SahteSistem::Islem::Surecler, ortak::Hata::Yeni("snapshot yok"), -1);
  EXPECT_FALSE(Izle(s, ayar()).has_value());
  // Only the first of the failed listings in a row is logged. A failed listing counts as no game,
  // so the 30 ms start timeout still ends the watch.
  EXPECT_EQ(satirlar, (V{"surec listesi alinamadi: snapshot yok", "oyun hic acilmadi, izleme bitti"}));
}

}  // namespace
}  // namespace koruma
