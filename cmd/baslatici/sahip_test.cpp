// Owner mode against real loopback listeners, a temporary patch server folder
// and stand-ins for the patch server and VirtualBox's tool.
#include "cmd/baslatici/sahip.h"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "cmd/baslatici/ayar.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"
#include "testdestek/sahte.h"
#include "testdestek/test_dinleyici.h"

namespace baslatici {
namespace {

using namespace std::chrono_literals;
using testdestek::bosPort;
using testdestek::GeciciDizin;
using testdestek::kayitlariOku;
using testdestek::TestDinleyici;

TEST(OyunPortuHazir, DinleyiciTurleri) {
  struct Durum {
    const char* ad;
    TestDinleyici::Tur tur;
    bool hazir;
  } durumlar[] = {
      {"bayt gonderen", TestDinleyici::Tur::Bayt, true},
      {"sessiz", TestDinleyici::Tur::Sessiz, true},
      {"kabul edip kapatan", TestDinleyici::Tur::Kapat, false},
      {"sifirlayan", TestDinleyici::Tur::Sifirla, false},
  };
  for (const Durum& d : durumlar) {
    TestDinleyici dinleyici(d.tur);
    // Only the silent listener waits out the deadline; the others answer at
    // once, so a long deadline costs nothing and keeps a slow machine honest.
    auto okuma = d.tur == TestDinleyici::Tur::Sessiz ? 400ms : 5000ms;
    EXPECT_EQ(oyunPortuHazir(dinleyici.adres(), 2s, okuma), d.hazir) << d.ad;
  }
  TestDinleyici sessiz(TestDinleyici::Tur::Sessiz);
  EXPECT_TRUE(portAcik(sessiz.adres(), 1s));
  std::string yok = "127.0.0.1:" + bosPort();
  EXPECT_FALSE(oyunPortuHazir(yok, 2s, 400ms));
  EXPECT_FALSE(portAcik(yok, 1s));
}

TEST(FileVar, DosyaKlasorYok) {
  GeciciDizin d;
  d.yaz("dosya", "x");
  EXPECT_TRUE(fileVar(d.altYol("dosya")));
  EXPECT_FALSE(fileVar(d.yol()));
  EXPECT_FALSE(fileVar(d.altYol("yok")));
}

TEST(YamaKlasoru, GoreliBaslaticiKlasorunden) {
  GeciciDizin d;
  EXPECT_EQ(yamaKlasoru(d.yol(), "sunucu/./yama/../yama"), d.altYol("sunucu/yama"));
  EXPECT_EQ(yamaKlasoru(d.yol(), d.altYol("baska")), d.altYol("baska"));
}

// An engine over a temporary launcher folder with owner settings; the waits are
// short.
class SahipTest : public ::testing::Test {
 protected:
  GeciciDizin dizin;
  std::string yamaAd = "Yama Sunucu";
  // The in-class initializer of yamaDizin reads dizin, so dizin must stay declared above it to be
  // constructed first.
  std::string yamaDizin = dizin.altYol(yamaAd);
  std::string kayit = dizin.altYol("kayit.txt");
  // The platform's program suffix, which every test appends to the program names the owner step
  // looks for.
  std::string uz = programUzantisi();
  ortak::GunlukYakalayici gunluk;
  // Rebuilt by each kur call and reset between table cases, so each case starts with a fresh
  // engine and status.
  std::unique_ptr<Motor> m;

  // Settings are written first and the engine is then built over the same folder. An empty vm,
  // yama or port, as in SahipDegilseHicbirSeyDegismez, leaves that owner step unset.
  void kur(const std::string& vm, const std::string& yama, const std::string& yamaPort, const std::string& oyunPort) {
    Ayar a;
    a.Adres = "127.0.0.1:1";
    a.SahipVM = vm;
    a.SahipYama = yama;
    a.SahipYamaPort = yamaPort;
    a.SahipOyunPort = oyunPort;
    HATA_YOK(ayarYaz(dizin.yol(), a));
    // An empty yama keeps the previous folder name, which is the default "Yama Sunucu" unless an
    // earlier kur call changed it; the folder is created either way.
    if (!yama.empty()) {
      yamaAd = yama;
      yamaDizin = dizin.altYol(yamaAd);
    }
    ASSERT_TRUE(ortak::KlasorOlustur(yamaDizin).ok());
    m = std::make_unique<Motor>(dizin.yol(), dizin.altYol("Dorvanix-Patcher" + uz), std::vector<uint8_t>(32), false);
    // Poll delays are short to keep the waits fast, but the log texts below still name fixed
    // limits such as "15 sn" and "5 dk".
    m->zaman.yamaIlkYoklama = 300ms;
    m->zaman.yamaYoklama = 200ms;
    m->zaman.yamaYoklamaAralik = 100ms;
    m->zaman.yamaYoklamaSayisi = 50;  // up to about 15 s under Wine
    m->zaman.sunucuAralik = 100ms;
    m->zaman.sunucuBekleme = 20s;
    // A short read deadline lets a silent game port count as ready after 300 ms instead of waiting
    // longer.
    m->zaman.oyunOkuma = 300ms;
    m->zaman.vmListeSiniri = 20s;
    m->zaman.vmBaslatSiniri = 20s;
  }
  // The stand-in patch server under its final name "YamaSunucu" (steps: what
  // it does, e.g. listen on its "-port" after a moment).
  void yamaSunucusuKur(const std::string& adimlar) {
    // The "*" entry applies to any arguments: each start is recorded in kayit with its folder and
    // arguments, and then the steps run.
    testdestek::sahteProgramKur(dizin, yamaAd + "/YamaSunucu", {"*|kayit:" + kayit + "|" + adimlar});
  }
  // The same program waiting as "YamaSunucu.yeni"; it reads the steps of the
  // name it will run under.
  void yeniSurumKur(const std::string& adimlar) {
    testdestek::sahteProgramKur(dizin, yamaAd + "/YamaSunucu.yeni", {});
    dizin.yaz(yamaAd + "/YamaSunucu.ayar", "*|kayit:" + kayit + "|" + adimlar + "\n");
  }
  std::string yol(const std::string& goreli) { return ortak::YolBirlestir(yamaDizin, goreli); }
  // Both status fields joined, e.g. "aciliyor / Sunucu hazırlanıyor…"; with both empty this gives
  // " / ".
  std::string sunucu() { return m->durum().Sunucu + " / " + m->durum().SunucuMesaj; }
};

// A listener already holds the patch port, so sahipYama treats the server as running and neither
// swaps files nor starts anything.
TEST_F(SahipTest, ZatenDinleyenYamaSunucusunaDokunulmaz) {
  TestDinleyici dinleyici(TestDinleyici::Tur::Sessiz);
  kur("", "Yama Sunucu", std::to_string(dinleyici.port()), "1");
  dizin.yaz("Yama Sunucu/YamaSunucu" + uz, "eski");
  dizin.yaz("Yama Sunucu/YamaSunucu.yeni" + uz, "yeni");
  // A known status is set first so the test can show that sahipYama left it as it was.
  m->sunucuAyarla("aciliyor", "Sunucu hazırlanıyor…");
  m->sahipYama();
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu zaten acik"));
  EXPECT_EQ(dizin.oku("Yama Sunucu/YamaSunucu" + uz), "eski");
  EXPECT_EQ(dizin.oku("Yama Sunucu/YamaSunucu.yeni" + uz), "yeni");
  EXPECT_EQ(sunucu(), "aciliyor / Sunucu hazırlanıyor…");
}

TEST_F(SahipTest, YeniSurumYerineGecerBaslarEskiSilinir) {
  std::string port = bosPort();
  kur("", "Yama Sunucu", port, "1");
  dizin.yaz("Yama Sunucu/YamaSunucu" + uz, "eski");
  // The new program sleeps 300 ms and then listens on the port it was given with "-port", so the
  // engine has to poll more than once.
  yeniSurumKur("uyu:300|dinle:@port:8000");
  // The current launcher name stays in the patch folder, while the two older names beside it must
  // be removed after a successful swap.
  dizin.yaz("Yama Sunucu/YAMA/baslatici/Dorvanix-Patcher.exe", "b");
  dizin.yaz("Yama Sunucu/YAMA/baslatici/Quelsarn-Patcher.exe", "q1");
  dizin.yaz("Yama Sunucu/YAMA/baslatici/Quelsarn_Baslat.exe", "q2");
  m->sahipYama();
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu yeni surume gecirildi"));
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu baslatildi")) << testing::PrintToString(gunluk.satirlar());
  EXPECT_FALSE(ortak::VarMi(yol("YamaSunucu.yeni" + uz)));
  EXPECT_FALSE(ortak::VarMi(yol("YamaSunucu.eski" + uz)));
  EXPECT_FALSE(ortak::VarMi(yol("YAMA/baslatici/Quelsarn-Patcher.exe")));
  EXPECT_FALSE(ortak::VarMi(yol("YAMA/baslatici/Quelsarn_Baslat.exe")));
  EXPECT_TRUE(ortak::VarMi(yol("YAMA/baslatici/Dorvanix-Patcher.exe")));
  auto k = kayitlariOku(kayit);
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0].dizin, yamaDizin);
  // One start only, run in the patch server folder with the patch subfolder and port as arguments.
  EXPECT_EQ(k[0].argumanlar, (std::vector<std::string>{"-klasor", "YAMA", "-port", port}));
  EXPECT_EQ(m->durum().Sunucu, "");  // the step itself reports no success
}

// With no current program, the waiting .yeni still moves into place, but because YAMA/baslatici
// holds no current launcher file, the older launcher names stay.
TEST_F(SahipTest, EskiProgramYoksaYeniYerineGecerBaslaticiYoksaEskiAdlarKalir) {
  kur("", "Yama Sunucu", bosPort(), "1");
  yeniSurumKur("dinle:@port:8000");
  dizin.yaz("Yama Sunucu/YAMA/baslatici/Quelsarn-Patcher.exe", "q1");
  m->sahipYama();
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu yeni surume gecirildi"));
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu baslatildi"));
  // fileVar rather than VarMi, so a folder left under the program name would fail this check.
  EXPECT_TRUE(fileVar(yol("YamaSunucu" + uz)));
  EXPECT_TRUE(ortak::VarMi(yol("YAMA/baslatici/Quelsarn-Patcher.exe")));
  EXPECT_EQ(kayitlariOku(kayit).size(), 1u);
}

TEST_F(SahipTest, EskiyeTasinamazsaGuncellemeAtlanirEskiProgramBaslar) {
  // A non-empty folder under the backup name: neither deleted nor replaced.
  kur("", "Yama Sunucu", bosPort(), "1");
  yamaSunucusuKur("dinle:@port:8000");
  dizin.yaz("Yama Sunucu/YamaSunucu.yeni" + uz, "yeni");
  dizin.yaz("Yama Sunucu/YamaSunucu.eski" + uz + "/icerik", "x");
  m->sahipYama();
  // The skip is logged and .yeni stays untouched; the existing program is then started once.
  EXPECT_TRUE(gunluk.iceriyor("sahip: sunucu guncellemesi atlandi: "));
  EXPECT_FALSE(gunluk.iceriyor("yeni surume gecirildi"));
  EXPECT_EQ(dizin.oku("Yama Sunucu/YamaSunucu.yeni" + uz), "yeni");
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu baslatildi"));
  EXPECT_EQ(kayitlariOku(kayit).size(), 1u);
}

TEST_F(SahipTest, YeniYerineKonamazsaBasarisizVeEskiGeriGelir) {
  // The program name is taken by a non-empty folder: the new file cannot move
  // there, and with no program to start the status says so.
  kur("", "Yama Sunucu", bosPort(), "1");
  dizin.yaz("Yama Sunucu/YamaSunucu.yeni" + uz, "yeni");
  dizin.yaz("Yama Sunucu/YamaSunucu" + uz + "/icerik", "x");
  m->sahipYama();
  EXPECT_TRUE(gunluk.iceriyor("sahip: sunucu guncellemesi basarisiz: "));
  EXPECT_EQ(dizin.oku("Yama Sunucu/YamaSunucu.yeni" + uz), "yeni");
  // The status names the full expected program path, suffix included.
  EXPECT_EQ(sunucu(), "yok / Yama sunucusu bulunamadı: " + yol("YamaSunucu" + uz));
}

TEST_F(SahipTest, HicDinlemeyenSunucuDurumuDegistirmezEskiKalir) {
  kur("", "Yama Sunucu", bosPort(), "1");
  // Five polls keep this failing case short; the new program only sleeps and never listens.
  m->zaman.yamaYoklamaSayisi = 5;
  dizin.yaz("Yama Sunucu/YamaSunucu" + uz, "eski");
  yeniSurumKur("uyu:3000");
  m->sunucuAyarla("aciliyor", "Sunucu hazırlanıyor…");
  m->sahipYama();
  // The log still says 15 s even though the polls here are shorter.
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu 15 sn icinde acilmadi"));
  EXPECT_FALSE(gunluk.iceriyor("sahip: yama sunucusu baslatildi"));
  // After the failed start the old program stays under its backup name, and the earlier status is
  // kept.
  EXPECT_EQ(dizin.oku("Yama Sunucu/YamaSunucu.eski" + uz), "eski");
  EXPECT_EQ(sunucu(), "aciliyor / Sunucu hazırlanıyor…");
}

TEST_F(SahipTest, EksikVeBaslamayanProgram) {
  kur("", "Yama Sunucu", bosPort(), "1");
  m->sahipYama();
  std::string exe = yol("YamaSunucu" + uz);
  // The log line is ASCII while the status text is Turkish; both end with the full path.
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu bulunamadi: " + exe));
  EXPECT_EQ(sunucu(), "yok / Yama sunucusu bulunamadı: " + exe);

  // A file that is no program at all.
  dizin.yaz("Yama Sunucu/YamaSunucu" + uz, "bu bir program degil");
  m->sahipYama();
  EXPECT_TRUE(gunluk.iceriyor("sahip: yama sunucusu baslatilamadi: "));
  // A file that cannot be run sets the status to "yok". Only the message prefix is checked because
  // the appended error text comes from the platform.
  EXPECT_EQ(m->durum().Sunucu, "yok");
  EXPECT_EQ(m->durum().SunucuMesaj.rfind("Yama sunucusu başlatılamadı: ", 0), 0u) << m->durum().SunucuMesaj;
}

class SahipVMTest : public SahipTest {
 protected:
  std::string vbox;
  // The stand-in tool: the listing runs listeAdimlari, startvm only records.
  void aracKur(const std::string& listeAdimlari) {
    vbox = testdestek::sahteProgramKur(dizin, "VirtualBox/VBoxManage",
                                      {"list|kayit:" + kayit + "|" + listeAdimlari, "startvm|kayit:" + kayit});
    // The lambda reads vbox when it is called, so a later aracKur call changes the path it
    // returns.
    m->kanca.vboxYolu = [this] { return vbox; };
  }
  // Only the argument lists of the recorded calls, in order. Patch server starts write to the same
  // kayit file and are counted too, as at the three-call wait below.
  std::vector<std::vector<std::string>> cagrilar() {
    std::vector<std::vector<std::string>> c;
    for (const auto& k : kayitlariOku(kayit)) c.push_back(k.argumanlar);
    return c;
  }
};

// startvm is skipped only when the listing has the exact quoted name. "Sunucu Yedek", "Eski
// Sunucu" and a difference in letter case do not match, and an empty or failed listing also leads
// to startvm.
TEST_F(SahipVMTest, ListedekiTamAdaGoreBaslatir) {
  const std::vector<std::string> liste{"list", "runningvms"};
  const std::vector<std::string> baslat{"startvm", "Sunucu", "--type", "headless"};
  struct Durum {
    const char* ad;
    std::string adimlar;
    bool baslatilir;
  } durumlar[] = {
      {"zaten acik", "yaz:\"Baska\" {1}|yaz:\"Sunucu\" {2}", false},
      {"adi yalniz iceren", "yaz:\"Sunucu Yedek\" {1}|yaz:\"Eski Sunucu\" {2}", true},
      {"harf farki", "yaz:\"sunucu\" {1}", true},
      {"bos liste", "cik:0", true},
      {"liste hata verir", "hata:kilitli|cik:1", true},
  };
  for (const Durum& d : durumlar) {
    (void)ortak::Sil(kayit);
    kur("Sunucu", "", "1", "1");
    aracKur(d.adimlar);
    // A preset status shows whether sahipVM touched it: it changes only when startvm is issued.
    m->sunucuAyarla("hazir", "onceki");
    m->sahipVM();
    auto c = cagrilar();
    if (d.baslatilir) {
      EXPECT_EQ(c, (std::vector<std::vector<std::string>>{liste, baslat})) << d.ad;
      EXPECT_EQ(sunucu(), "aciliyor / Sanal makine başlatılıyor…") << d.ad;
      EXPECT_TRUE(gunluk.iceriyor("sahip: startvm: err=<nil> cikti=")) << d.ad;
    } else {
      EXPECT_EQ(c, (std::vector<std::vector<std::string>>{liste})) << d.ad;
      EXPECT_EQ(sunucu(), "hazir / onceki") << d.ad;
      EXPECT_TRUE(gunluk.iceriyor("sahip: sanal makine zaten acik")) << d.ad;
    }
    m.reset();
  }
  // After the loop: the failed listing was logged with the tool's error text in parentheses.
  EXPECT_TRUE(gunluk.iceriyor("sahip: runningvms hatasi: "));
  EXPECT_TRUE(gunluk.iceriyor("(kilitli)"));
}

// The listing limit of 1.5 s ends the tool during its 6 s sleep. The output read so far lacks
// "Sunucu", so startvm still follows.
TEST_F(SahipVMTest, SuresiDolanListeOldurulurSonraBaslatilir) {
  kur("Sunucu", "", "1", "1");
  m->zaman.vmListeSiniri = 1500ms;
  aracKur("yaz:\"Baska\" {1}|uyu:6000|yaz:\"Sunucu\" {2}");
  auto bas = std::chrono::steady_clock::now();
  m->sahipVM();
  // Finishing well before the 6 s sleep could end shows that the listing was ended and not waited
  // for.
  EXPECT_LT(std::chrono::steady_clock::now() - bas, 5500ms);
  EXPECT_TRUE(gunluk.iceriyor("sahip: runningvms hatasi: ")) << testing::PrintToString(gunluk.satirlar());
  // The partial listing output appears in parentheses in the error line.
  EXPECT_TRUE(gunluk.iceriyor("(\"Baska\" {1})"));
  ASSERT_EQ(cagrilar().size(), 2u);
  EXPECT_EQ(cagrilar()[1][0], "startvm");
}

// Same timeout, but the exact name arrived before the kill, so the machine counts as running and
// only the listing is recorded.
TEST_F(SahipVMTest, SuresiDolanListeAdiZatenVerdiyseBaslatilmaz) {
  kur("Sunucu", "", "1", "1");
  m->zaman.vmListeSiniri = 1500ms;
  aracKur("yaz:\"Sunucu\" {1}|uyu:6000");
  m->sahipVM();
  EXPECT_TRUE(gunluk.iceriyor("sahip: runningvms hatasi: "));
  EXPECT_TRUE(gunluk.iceriyor("sahip: sanal makine zaten acik"));
  EXPECT_EQ(cagrilar().size(), 1u);
}

TEST_F(SahipVMTest, AracYoksaVirtualBoxBulunamadi) {
  kur("Sunucu", "", "1", "1");
  // A hook that returns an empty path stands for a missing tool.
  m->kanca.vboxYolu = [] { return std::string(); };
  m->sahipVM();
  EXPECT_TRUE(gunluk.iceriyor("sahip: VBoxManage bulunamadi"));
  EXPECT_EQ(sunucu(), "yok / VirtualBox bulunamadı.");
}

// The owner start-up as start-up runs it: the patch server step on the calling
// task, the game server task beside.
TEST_F(SahipVMTest, SahipBaslatYamaSonraSanalMakineVeOyunPortu) {
  std::string yamaPort = bosPort();
  std::string oyunPort = bosPort();
  kur("Sunucu", "Yama Sunucu", yamaPort, oyunPort);
  yamaSunucusuKur("uyu:300|dinle:@port:20000");
  aracKur("cik:0");
  // sahipBaslat returns once the patch server step is done; the machine and game port steps
  // continue on a task that sahipBekle waits for.
  m->sahipBaslat();
  // The update run that follows finds the patch server listening.
  EXPECT_TRUE(portAcik("127.0.0.1:" + yamaPort, 1s));
  EXPECT_EQ(m->durum().Sunucu, "aciliyor");
  EXPECT_TRUE(testdestek::bekleKadar([&] { return cagrilar().size() == 3; }, 20s));  // patch server, list, startvm
  EXPECT_TRUE(testdestek::bekleKadar(
      [&] { return m->durum().SunucuMesaj.rfind("Oyun sunucusu açılıyor… ", 0) == 0; }, 20s))
      << sunucu();
  // The status stays "aciliyor" while nothing listens on the game port.
  EXPECT_EQ(m->durum().Sunucu, "aciliyor");
  // The game port opens only now, so readiness can come only after this point.
  TestDinleyici oyun(TestDinleyici::Tur::Bayt, static_cast<unsigned short>(std::stoi(oyunPort)));
  m->sahipBekle();
  EXPECT_EQ(sunucu(), "hazir / Oyun sunucusu çalışıyor");
  EXPECT_TRUE(gunluk.iceriyor("sahip: oyun sunucusu hazir ("));
}

TEST_F(SahipVMTest, IlkYoklamadaHazirSifirSaniye) {
  TestDinleyici oyun(TestDinleyici::Tur::Sessiz);
  kur("Sunucu", "", "1", std::to_string(oyun.port()));
  aracKur("yaz:\"Sunucu\" {1}");
  m->sahipBaslat();
  m->sahipBekle();
  // A listener that is up at the first poll is reported as ready after 0 seconds.
  EXPECT_TRUE(gunluk.iceriyor("sahip: oyun sunucusu hazir (0 sn)"));
  EXPECT_EQ(sunucu(), "hazir / Oyun sunucusu çalışıyor");
}

TEST_F(SahipVMTest, KabulEdipKapatanPortSureSonundaYok) {
  TestDinleyici oyun(TestDinleyici::Tur::Kapat);
  kur("Sunucu", "", "1", std::to_string(oyun.port()));
  m->zaman.sunucuBekleme = 1500ms;
  m->zaman.oyunOkuma = 5000ms;  // a close comes at once; only a slow machine would wait
  aracKur("yaz:\"Sunucu\" {1}");
  m->sahipBaslat();
  // Waits for at least one probe to reach the listener before checking that the status is still
  // starting.
  EXPECT_TRUE(testdestek::bekleKadar([&] { return oyun.baglantilar() > 0; }, 20s));
  EXPECT_EQ(m->durum().Sunucu, "aciliyor");
  m->sahipBekle();
  // The "5 dk" in the log is fixed text; the actual wait here is 1.5 s.
  EXPECT_TRUE(gunluk.iceriyor("sahip: oyun sunucusu 5 dk icinde yanit vermedi"));
  EXPECT_EQ(sunucu(), "yok / Oyun sunucusu yanıt vermiyor. Sanal makine açık mı?");
  // More than three connections within 1.5 s shows that the probe repeats at the 100 ms interval.
  EXPECT_GT(oyun.baglantilar(), 3);
}

TEST_F(SahipVMTest, BeklenmeyenHataDurumuYokYapar) {
  kur("Sunucu", "", "1", "1");
  // The exception thrown from the hook is caught by the owner start-up and turned into a "yok"
  // status with a log line.
  m->kanca.vboxYolu = []() -> std::string { throw std::runtime_error("patladi"); };
  m->sahipBaslat();
  m->sahipBekle();
  EXPECT_TRUE(gunluk.iceriyor("sahip: beklenmeyen hata: patladi"));
  EXPECT_EQ(sunucu(), "yok / Sunucu başlatılırken hata oluştu.");
}

// With no machine configured, the status follows the patch server alone: "hazir" once its program
// has started, even if it never listens, and "yok" when the program is missing.
TEST_F(SahipTest, YalnizYamaSunucusuVarsaHazirEksikseYok) {
  struct Durum {
    const char* ad;
    std::string adimlar;  // "" = no program at all
    std::string beklenen;
  } durumlar[] = {
      {"dinliyor", "dinle:@port:8000", "hazir / Yama sunucusu çalışıyor"},
      {"hic dinlemiyor", "uyu:2000", "hazir / Yama sunucusu çalışıyor"},
      {"program yok", "", "yok / Yama sunucusu bulunamadı: "},
  };
  for (const Durum& d : durumlar) {
    // A folder per case: a running stand-in cannot be replaced on Windows.
    kur("", std::string("Yama ") + d.ad, bosPort(), "1");
    m->zaman.yamaYoklamaSayisi = 5;
    if (!d.adimlar.empty()) yamaSunucusuKur(d.adimlar);
    m->sahipBaslat();
    // Prefix comparison, because the "program yok" message ends with the program path.
    EXPECT_EQ(sunucu().substr(0, d.beklenen.size()), d.beklenen) << d.ad;
    m.reset();
  }
}

// With no owner settings, start-up changes no status and writes no "sahip:" log line.
TEST_F(SahipTest, SahipDegilseHicbirSeyDegismez) {
  kur("", "", "1", "1");
  m->sahipBaslat();
  EXPECT_EQ(m->durum().Sunucu, "");
  EXPECT_FALSE(gunluk.iceriyor("sahip:"));
}

}  // namespace
}  // namespace baslatici
