// The guard process with a fake Sistem, fake starters and a recording report
// server; the request check, the game names and the security log.
#include "cmd/baslatici/guvenlik.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cmd/baslatici/guvenlik_liste.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/oyun.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"
#include "testdestek/kayit_sunucu.h"
#include "testdestek/sahte_sistem.h"
#include "testdestek/surec.h"

namespace baslatici {
namespace {

using namespace std::chrono_literals;
using testdestek::SahteSistem;
using V = std::vector<std::string>;

// The title every guard message box carries; the start failure in IkiBaslatmaDaBasarisiz uses
// "Dorvanix" instead.
const std::string kKorumaBaslik = "Dorvanix Hile Koruması";

// The messages of guvenlik.log without their date and time.
V satirlar(const std::string& metin) {
  // Splits on line feeds and drops each line's first 20 characters, the 19-character date and time
  // plus the blank after them.
  V v;
  size_t i = 0;
  while (i < metin.size()) {
    size_t n = metin.find('\n', i);
    std::string s = metin.substr(i, n == std::string::npos ? std::string::npos : n - i);
    // Lines of 20 characters or fewer are kept whole, not cut to nothing.
    v.push_back(s.size() > 20 ? s.substr(20) : s);
    if (n == std::string::npos) break;
    // A text ending in a line feed leaves i at its end, so no empty last line is added.
    i = n + 1;
  }
  return v;
}

TEST(OyunAdlari, Sira) {
  Ayar a;
  a.OyunExe = "Oyunum.exe";
  // The configured exe comes first, then the two built-in names, in that order.
  EXPECT_EQ(oyunAdlari(a), (V{"Oyunum.exe", "Metin2Distribute.exe", "Quelsarn2.exe"}));
}

// Under Windows rules a path needs a drive letter with a separator or a UNC start, either slash
// counts, and the name matches without regard to case; under POSIX rules only "/" starts and
// separates.
TEST(KorumaIstegi, WindowsVePosixKurallari) {
  const V adlar{"Oyunum.exe", "Metin2Distribute.exe", "Quelsarn2.exe"};
  struct Durum {
    std::string oyun, dizin;
    bool windows, gecerli;
  } durumlar[] = {
      {"C:\\Oyun\\Metin2Distribute.exe", "C:\\Oyun", true, true},
      {"c:/Oyun/METIN2DISTRIBUTE.EXE", "C:\\Oyun", true, true},
      {"\\\\sunucu\\pay\\Quelsarn2.exe", "\\\\sunucu\\pay", true, true},
      {"//sunucu/pay/oyunum.EXE", "x", true, true},
      {"Oyun\\Metin2Distribute.exe", "C:\\Oyun", true, false},     // relative
      {"\\Oyun\\Metin2Distribute.exe", "C:\\Oyun", true, false},   // no drive
      {"C:Metin2Distribute.exe", "C:\\Oyun", true, false},         // drive-relative
      {"C:\\Oyun\\Baska.exe", "C:\\Oyun", true, false},            // unknown name
      {"C:\\Oyun\\Metin2Distribute.exe", "", true, false},         // no folder
      {"C:\\Oyun\\", "C:\\Oyun", true, false},
      {"/oyun/Metin2Distribute.exe", "/oyun", false, true},
      {"/oyun/oyunum.exe", "/oyun", false, true},
      {"oyun/Metin2Distribute.exe", "/oyun", false, false},
      {"C:\\Oyun\\Metin2Distribute.exe", "/oyun", false, false},  // a Windows path is relative here
      {"/oyun/a\\Metin2Distribute.exe", "/oyun", false, false},   // "\" is no separator here
  };
  for (const Durum& d : durumlar) {
    EXPECT_EQ(korumaIstegiGecerli(d.oyun, d.dizin, adlar, d.windows), d.gecerli) << d.oyun << " " << d.windows;
  }
}

TEST(GuvenlikGunluk, BoyutKuraliVeSatirBicimi) {
  testdestek::GeciciDizin d;
  // One byte over the limit: the existing file is deleted as soon as the function is made, before
  // anything is logged.
  d.yaz("guvenlik.log", std::string(kGuvenlikGunlukSiniri + 1, 'x'));
  {
    ortak::GunlukYakalayici yakala;
    koruma::GunlukFn f = guvenlikGunluk(d.yol());
    EXPECT_FALSE(ortak::VarMi(d.altYol("guvenlik.log")));  // deleted when the function is made
    // Each line is the date and time, one blank, the message and a line feed.
    koruma::logf(f, "koruma basladi (pid %d), oyun: %s", 42, "C:\\Oyun\\M2.exe");
    std::string icerik = d.oku("guvenlik.log");
    EXPECT_TRUE(std::regex_match(icerik, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} koruma basladi \(pid 42\), oyun: C:\\Oyun\\M2\.exe\n)")))
        << icerik;
    // The launcher's log gets the line without its line feed.
    EXPECT_EQ(yakala.satirlar(), (V{icerik.substr(0, icerik.size() - 1)}));
  }

  // A file of exactly the limit is kept and appended to: limit + 20 for the stamp + 10 for "
  // ikinci  " + 1 line feed.
  d.yaz("guvenlik.log", std::string(kGuvenlikGunlukSiniri, 'x'));
  koruma::GunlukFn f = guvenlikGunluk(d.yol());
  koruma::logf(f, "%s", "  ikinci  ");
  std::string icerik = d.oku("guvenlik.log");
  EXPECT_EQ(icerik.size(), static_cast<size_t>(kGuvenlikGunlukSiniri) + 20 + 10 + 1);
  // Starting one byte early takes in the blank after the stamp, which shows that the message's own
  // leading and trailing blanks are kept.
  EXPECT_EQ(icerik.substr(kGuvenlikGunlukSiniri + 19), "   ikinci  \n");

  // An unopenable file: the line still reaches the launcher's log.
  ortak::GunlukYakalayici yakala;
  // The file cannot be opened, and the line still reaches the launcher's own log.
  koruma::GunlukFn yok = guvenlikGunluk(d.altYol("olmayan/klasor"));
  koruma::logf(yok, "satir");
  EXPECT_TRUE(yakala.iceriyor(" satir"));
}

class Koruma : public ::testing::Test {
 protected:
  // The fake Sistem stands behind every process query; tiny intervals keep each run short; the
  // starters and the message box only record what they get.
  void SetUp() override {
    baslatici = d.altYol("Dorvanix-Patcher.exe");
    s = std::make_shared<SahteSistem>();
    ortam.sistem = s;
    // The start line's "pid 1" comes from this value.
    ortam.kendiPID = 1;
    ortam.aralik = 1ms;
    ortam.modulHer = 1;
    ortam.oyunBekleme = 50ms;
    ortam.kayipSure = 5ms;
    // The two starters take their arguments in opposite order, but both record "program @ folder";
    // each returns the error that the test sets, and a default Hata counts as success.
    ortam.dogrudanBaslat = [this](const std::string& program, const std::string& klasor) {
      baslatilan.push_back(program + " @ " + klasor);
      return dogrudanHata;
    };
    ortam.kabuklaAc = [this](const std::string& klasor, const std::string& program) {
      kabukla.push_back(program + " @ " + klasor);
      return kabukHata;
    };
    ortam.mesajKutusu = [this](const std::string& baslik, const std::string& metin) {
      kutular.push_back(baslik + " | " + metin);
    };
    // Reports go over real HTTP to the recording server, with kRaporSuresi as the time limit.
    ortam.postaci = koruma::YeniHttpPostaci(kRaporSuresi);
  }
  // Writes the list file into the launcher's folder, which the guard reads for the address and the
  // lists; izinliDll is always null.
  void liste(const std::string& taban, const MetinListe& yasak, const MetinListe& makine) {
    HATA_YOK(listeYaz(d.yol(), taban, yasak, std::nullopt, makine));
  }
  V gunluk() { return satirlar(d.oku("guvenlik.log")); }
  void calistir(const std::string& oyun, const std::string& oyunDizin) {
    // Runs the guard to its end; the tests read the log and the records after it returns.
    korumaCalistir(ortam, baslatici, oyun, oyunDizin);
  }
  std::string oyunYolu(const std::string& ad) {
    // The path style follows the platform's path rules, so the same test passes on both.
    return windowsYolKurali() ? "C:\\Oyun\\" + ad : "/oyun/" + ad;
  }
  std::string oyunDizin() { return windowsYolKurali() ? "C:\\Oyun" : "/oyun"; }

  testdestek::GeciciDizin d;
  std::string baslatici;
  std::shared_ptr<SahteSistem> s;
  korumaOrtam ortam;
  // Both default to success until a test sets them.
  ortak::Hata dogrudanHata, kabukHata;
  V baslatilan, kabukla, kutular;
};

// A refused request writes one log line with the path quoted, and starts nothing, shows nothing
// and makes no call on the fake system.
TEST_F(Koruma, GecersizIstekReddedilir) {
  const std::string goreli = windowsYolKurali() ? "Oyun\\Metin2Distribute.exe" : "oyun/Metin2Distribute.exe";
  struct Durum {
    std::string oyun, dizin, tirnakli;
  } durumlar[] = {
      {"C:\\Oyun\\Metin2Distribute.exe", "", "\"C:\\\\Oyun\\\\Metin2Distribute.exe\""},
      {goreli, oyunDizin(), ortak::tirnakla(goreli)},
      {oyunYolu("hile.exe"), oyunDizin(), ortak::tirnakla(oyunYolu("hile.exe"))},
  };
  for (const Durum& c : durumlar) {
    (void)ortak::Sil(d.altYol("guvenlik.log"));
    calistir(c.oyun, c.dizin);
    EXPECT_EQ(gunluk(), (V{"gecersiz koruma istegi reddedildi: " + c.tirnakli})) << c.oyun;
  }
  EXPECT_TRUE(baslatilan.empty());
  EXPECT_TRUE(kabukla.empty());
  EXPECT_TRUE(kutular.empty());
  EXPECT_TRUE(s->cagrilar().empty());
}

TEST_F(Koruma, AyardakiOyunAdiHarfDuyarsizKabulEdilir) {
  // The guard takes the configured name from launcher.ini in its own folder.
  d.yaz("launcher.ini", "oyun_exe=Benim Oyunum.exe\n");
  for (const std::string& ad : {std::string("bENIM oYUNUM.EXE"), std::string("METIN2DISTRIBUTE.EXE")}) {
    baslatilan.clear();
    calistir(oyunYolu(ad), oyunDizin());
    EXPECT_EQ(baslatilan, (V{oyunYolu(ad) + " @ " + oyunDizin()}));
  }
  V g = gunluk();
  // Two runs, three lines each: the start, the game never seen and the end.
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0], "koruma basladi (pid 1), oyun: " + oyunYolu("bENIM oYUNUM.EXE"));
  // The fake system never lists the game, so the watch gives up after waiting for the game.
  EXPECT_EQ(g[1], "oyun hic acilmadi, izleme bitti");
  EXPECT_EQ(g[2], "koruma bitti");
  EXPECT_TRUE(kutular.empty());
}

TEST_F(Koruma, YasakliMakineEngellenir) {
  testdestek::KayitSunucu sunucu;
  // The banned identifier is stored in upper case and still matches the fake machine's lowercase
  // one.
  liste(sunucu.adres(), std::nullopt, V{"0123456789ABCDEF"});
  // A banned program is also running, yet only the machine finding is logged and shown: the
  // machine ban comes on its own.
  s->surecler({{50, "cheatengine.exe", ""}});
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  V g = gunluk();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1], "OYUN ENGELLENDI (makine 0123456789abcdef): [makine: 0123456789abcdef (bu bilgisayar yasakli)]");
  EXPECT_EQ(kutular, (V{kKorumaBaslik + " | Bu bilgisayarın Dorvanix'ye girişi kapatıldı. Yanlışlık olduğunu "
                                        "düşünüyorsan yönetici ile görüş."}));
  EXPECT_TRUE(baslatilan.empty());
  // A finding before the start sends no report to the server.
  EXPECT_TRUE(sunucu.istekler().empty());
}

TEST_F(Koruma, OnKontrolBulgusuOyunuAcmaz) {
  testdestek::KayitSunucu sunucu;
  liste(sunucu.adres(), V{"surec|hilearaci"}, std::nullopt);
  // The listed "hilearaci" and the built-in "cheatengine.exe" are both found and named in one box,
  // in the same order as in the log line.
  s->surecler({{50, "hilearaci", "/usr/bin/hilearaci"}, {51, "cheatengine.exe", ""}});
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  V g = gunluk();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].rfind("OYUN ENGELLENDI (makine 0123456789abcdef): [surec: hilearaci (", 0), 0u) << g[1];
  EXPECT_NE(g[1].find(") surec: cheatengine.exe ("), std::string::npos) << g[1];
  EXPECT_EQ(kutular, (V{kKorumaBaslik + " | Hile / yasaklı program tespit edildi: hilearaci, cheatengine.exe. "
                                        "Programı kapatıp tekrar dene. Dorvanix'de hile yasaktır."}));
  EXPECT_TRUE(baslatilan.empty());
  EXPECT_TRUE(sunucu.istekler().empty());
}

TEST_F(Koruma, IkiBaslatmaDaBasarisiz) {
  // The direct start fails, then the shell start is tried with the same program and folder.
  dogrudanHata = ortak::Hata::Yeni("dogrudan yok");
  kabukHata = ortak::Hata::Yeni("Oyun açılamadı.");
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  EXPECT_EQ(kabukla, (V{oyunYolu("Metin2Distribute.exe") + " @ " + oyunDizin()}));
  V g = gunluk();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1], "oyun dogrudan acilamadi (dogrudan yok), Windows ile aciliyor");
  // When both starts fail, the box shows the shell start's error text under the plain title.
  EXPECT_EQ(kutular, (V{"Dorvanix | Oyun başlatılamadı: Oyun açılamadı."}));

  // The shell start alone is enough to go on to the watch.
  kabukHata = ortak::Hata();
  kutular.clear();
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  EXPECT_EQ(gunluk().back(), "koruma bitti");
  EXPECT_TRUE(kutular.empty());
}

TEST_F(Koruma, OyunKapaninca) {
  const koruma::Surec oyun{10, "metin2distribute.exe", ""};
  // Snapshots in turn: nothing, the game twice, then nothing, so the game is seen and then gone.
  s->surecAkisi({{}, {oyun}, {oyun}, {}});
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  V g = gunluk();
  // The start line is skipped; the rest shows that the close was noticed.
  EXPECT_EQ(V(g.begin() + 1, g.end()), (V{"oyun kapandi, izleme bitti", "koruma bitti"}));
  EXPECT_TRUE(kutular.empty());
}

// The same detection, run for each status code the report server answers with.
class KorumaRapor : public Koruma, public ::testing::WithParamInterface<int> {};

TEST_P(KorumaRapor, BulgudaOyunKapanirRaporGider) {
  const int kod = GetParam();
  testdestek::KayitSunucu sunucu(kod);
  // The trailing slash on the address still gives the target "/rapor", with no double slash.
  liste(sunucu.adres() + "/", V{"surec|hilearaci"}, std::nullopt);
  const koruma::Surec oyun{10, "metin2distribute.exe", ""};
  const koruma::Surec hile{50, "hilearaci", "/usr/bin/hilearaci"};
  // The game is seen first and the tool shows up later, so this is a finding during the watch, not
  // at the pre-check.
  s->surecAkisi({{}, {oyun}, {oyun, hile}});
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());

  V g = gunluk();
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[1].rfind("TESPIT: surec: hilearaci (", 0), 0u) << g[1];
  // Only 200 logs as no error; 204 is logged as an error just like 500.
  EXPECT_EQ(g[2], kod == 200 ? "rapor sunucuya gonderildi: hata=<nil>"
                             : "rapor sunucuya gonderildi: hata=sunucu cevabi " + std::to_string(kod));
  EXPECT_EQ(g[3], "koruma bitti");
  // The game's PID 10 is ended, and the tool's PID 50 is not.
  EXPECT_EQ(s->sonlandirilanlar(), (std::vector<uint32_t>{10}));
  EXPECT_EQ(kutular, (V{kKorumaBaslik + " | Hile / yasaklı program tespit edildi: hilearaci. Programı kapatıp "
                                        "tekrar dene. Dorvanix'de hile yasaktır.\n\nOyun kapatıldı."}));
  auto istekler = sunucu.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  EXPECT_EQ(istekler[0].hedef, "/rapor");
  // The body holds the machine identifier, the finding's kind and name, and a fixed "sv" value.
  EXPECT_EQ(istekler[0].govde, R"({"id":"0123456789abcdef","tur":"surec","ad":"hilearaci","sv":"1.0"})");
}

INSTANTIATE_TEST_SUITE_P(Kodlar, KorumaRapor, ::testing::Values(200, 204, 500));

TEST_F(Koruma, AdresVeyaKimlikYoksaRaporYok) {
  const koruma::Surec hile{50, "cheatengine.exe", ""};
  // No list file: no address.
  s->surecAkisi({{}, {hile}});
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  V g = gunluk();
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[1].rfind("TESPIT: ", 0), 0u);
  EXPECT_EQ(g[2], "koruma bitti");
  EXPECT_EQ(kutular.size(), 1u);

  // An address but no machine identifier.
  testdestek::KayitSunucu sunucu;
  liste(sunucu.adres(), std::nullopt, std::nullopt);
  (void)ortak::Sil(d.altYol("guvenlik.log"));
  s->surecAkisi({{}, {hile}});
  // Reading the machine identifier fails, so there is no id for the report.
  s->hataVer(SahteSistem::Islem::MakineID, ortak::Hata::Yeni("makine kimligi okunamadi"), -1);
  calistir(oyunYolu("Metin2Distribute.exe"), oyunDizin());
  g = gunluk();
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[1].rfind("TESPIT: ", 0), 0u);
  EXPECT_TRUE(sunucu.istekler().empty());
}

// The built launcher in guard mode with a request it must refuse: one line in
// "guvenlik.log", the path quoted with its backslashes doubled, exit code 0.
TEST(KorumaProgrami, GecersizIstekSatiri) {
  testdestek::GeciciDizin d;
  // The ".exe" suffix is added only under Windows path rules.
  std::string exe = d.altYol(std::string("Dorvanix-Patcher") + (windowsYolKurali() ? ".exe" : ""));
  // A copy in the temporary folder, so its "guvenlik.log" is written there.
  std::filesystem::copy_file(ortak::YolDan(testdestek::programYolu("Dorvanix-Patcher")), ortak::YolDan(exe));
  // A backslash path is relative under both rule sets, so the request is refused everywhere.
  auto sonuc = testdestek::Calistir(exe, {"-koruma", "-oyun", "oyun\\Metin2Distribute.exe", "-oyundizin", d.yol()},
                                    d.yol(), std::chrono::milliseconds(60000));
  EXPECT_EQ(sonuc.cikisKodu, 0) << sonuc.hata;
  std::string g = d.oku("guvenlik.log");
  EXPECT_TRUE(std::regex_match(
      g, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} gecersiz koruma istegi reddedildi: "oyun\\\\Metin2Distribute\.exe"\n)")))
      << g;
}

TEST(MotorOnKontrol, BulguVeMesaj) {
  testdestek::GeciciDizin d;
  // Clean fake system, no findings: the pre-check gives an empty message.
  Motor m(d.yol(), d.altYol("Dorvanix-Patcher.exe"), std::vector<uint8_t>(32, 7), false);
  auto s = std::make_shared<SahteSistem>();
  m.sistemAyarla(s);
  std::vector<koruma::Bulgu> b;
  // An empty text means the launcher may go on.
  EXPECT_EQ(m.korumaOnKontrol(&b), "");
  EXPECT_TRUE(b.empty());

  s->surecler({{50, "cheatengine.exe", ""}});
  EXPECT_EQ(m.korumaOnKontrol(&b),
            "Hile / yasaklı program tespit edildi: cheatengine.exe. Programı kapatıp tekrar dene. Dorvanix'de hile "
            "yasaktır.");
  ASSERT_EQ(b.size(), 1u);
  // Its Tur names the finding's kind: "surec" for a running program.
  EXPECT_EQ(b[0].Tur, "surec");

  koruma::Liste l = koruma::Varsayilan();
  // Banning this machine in a list set straight on the engine, without the file.
  l.YasakliMakine["0123456789abcdef"] = true;
  m.korumaListesiAyarla(l);
  ortak::GunlukYakalayici yakala;
  EXPECT_EQ(m.korumaOnKontrol(&b).rfind("Bu bilgisayarın Dorvanix'ye girişi kapatıldı.", 0), 0u);
  // The findings are replaced on each call, not appended, and the machine ban leaves the
  // still-running program out.
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].Tur, "makine");
  // The pre-check writes neither the security log nor the launcher's log.
  EXPECT_FALSE(ortak::VarMi(d.altYol("guvenlik.log")));  // the launcher's check writes no security log
  EXPECT_TRUE(yakala.satirlar().empty());
}

}  // namespace
}  // namespace baslatici
