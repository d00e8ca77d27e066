// The update run with real processes: a running game found by its process
// name, the built launcher killed in the middle of a download and of a swap,
// and the self-update of the built launcher to a second build of itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "testdestek/guncelle_ortami.h"
#include "testdestek/klasor_izleyici_linux.h"
#include "testdestek/sahte_yama_sunucu.h"
#include "testdestek/surec.h"
#include "testdestek/surecler_linux.h"

namespace baslatici {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

// A program in PATH, or "".
std::string programBul(const std::string& ad) {
  // Looks only in /usr/bin and then /bin, and returns the first executable found.
  for (const char* d : {"/usr/bin/", "/bin/"}) {
    if (access((std::string(d) + ad).c_str(), X_OK) == 0) return std::string(d) + ad;
  }
  return "";
}

// Overwrites any existing file and sets mode 0755 so the copy can be run; any filesystem error
// gives false.
bool dosyaKopyala(const std::string& kaynak, const std::string& hedef) {
  std::error_code ec;
  fs::copy_file(kaynak, hedef, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(hedef, fs::perms(0755), ec);
  return !ec;
}

// A copy of the built launcher in a folder of its own, with its settings, and
// a game folder next to it.
class BaslaticiKopyasi {
 public:
  // Everything lives under one temporary root. The settings file written next to the executable
  // points the copy at the fake server and at the game folder, and the log ends up in that game
  // folder.
  explicit BaslaticiKopyasi(const std::string& taban) {
    baslaticiDizin = kok.altYol("baslatici");
    oyunDizin = kok.altYol("oyun");
    EXPECT_TRUE(ortak::KlasorOlustur(baslaticiDizin).ok());
    EXPECT_TRUE(ortak::KlasorOlustur(oyunDizin).ok());
    exe = ortak::YolBirlestir(baslaticiDizin, "Dorvanix-Patcher");
    EXPECT_TRUE(dosyaKopyala(testdestek::programYolu("Dorvanix-Patcher"), exe));
    kok.yaz("baslatici/launcher.ini",
            "yama_adresi=" + taban + "\noyun_klasoru=" + oyunDizin + "\notomatik_baslat=0\n");
  }
  // SIGKILLs every process whose program lies in the launcher folder, which also covers an
  // instance started by a self-update that the test holds no handle for.
  ~BaslaticiKopyasi() {
    for (pid_t p : testdestek::klasordekiSurecler(baslaticiDizin, testdestek::SurecBagi::Program)) kill(p, SIGKILL);
  }

  // Started in its own folder, so it reads the settings file written there.
  std::unique_ptr<testdestek::ArkaPlan> baslat() {
    return std::make_unique<testdestek::ArkaPlan>(exe, std::vector<std::string>{"-pencere=false"}, baslaticiDizin);
  }

  std::string gunluk() const { return kok.oku("oyun/launcher.log"); }

  // Waits until the log holds the text at least `kez` times.
  bool gunlukBekle(const std::string& parca, std::chrono::milliseconds sinir, int kez = 1) {
    auto son = Saat::now() + sinir;
    while (Saat::now() < son) {
      std::string g = gunluk();
      int n = 0;
      // The search resumes one character past each match, so overlapping occurrences are counted
      // too.
      for (size_t i = g.find(parca); i != std::string::npos; i = g.find(parca, i + 1)) ++n;
      if (n >= kez) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  testdestek::GeciciDizin kok;
  std::string baslaticiDizin, oyunDizin, exe;
};

// Content that differs in every block, so a wrong offset shows in the digest.
std::string desen(size_t n, int tohum) {
  // A 32-bit xorshift with shifts 13, 17 and 5, seeded from tohum; each byte is the low 8 bits of
  // the state.
  std::string s(n, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(tohum);
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x);
  }
  return s;
}

class GercekOyunTest : public GuncelleOrtami {};

// The fake game is a copy of sleep under a game executable name, kept running for 30 seconds.
TEST_F(GercekOyunTest, OyunAdindaCalisanSurecIndirmeyiDurdurur) {
  std::string uyku = programBul("sleep");
  ASSERT_FALSE(uyku.empty());
  testdestek::GeciciDizin oyunKlasoru;
  std::string sahteOyun = oyunKlasoru.altYol("Metin2Distribute.exe");
  ASSERT_TRUE(dosyaKopyala(uyku, sahteOyun));
  yayinla({{"a.txt", "yeni"}}, {}, "v1");
  // Swaps the test hook for the real process query, so the running copy is found by its name.
  m->kanca.oyunCalisiyor = oyunCalisiyor;  // the real process query
  {
    testdestek::ArkaPlan oyunSureci(sahteOyun, {"30"}, oyunKlasoru.yol());
    ASSERT_TRUE(oyunSureci.basladi());
    // Wait until the copy runs under its name.
    for (int i = 0; i < 200 && !oyunCalisiyor("metin2distribute.EXE"); ++i) std::this_thread::sleep_for(10ms);
    calistir();
    Durum d = m->durum();
    EXPECT_EQ(d.Asama, "hata");
    EXPECT_EQ(d.HataTuru, "oyun_acik");
    // The running game is detected before any download starts, so the server receives no file
    // request.
    EXPECT_EQ(dosyaIstekleri(), std::vector<std::string>{});
  }  // the game ends
  // Same published manifest, now with the game process gone.
  calistir();
  EXPECT_EQ(m->durum().Asama, "hazir");
  EXPECT_EQ(oyun->oku("a.txt"), "yeni");
}

TEST(GuncelleSureci, IndirmeOrtasindaOldurulenSonrakiCalismadaTamamlanir) {
  testdestek::SahteYamaSunucu sunucu;
  // 16 << 20 bytes = 16 MiB, enough for the kill to land while the download is still running.
  const std::string buyuk = desen(16 << 20, 1);
  sunucu.dosyaEkle("k/kucuk.txt", "kucuk");
  sunucu.dosyaEkle("buyuk.bin", buyuk);
  ortak::Manifest man;
  man.Surum = "v1";
  man.Dosyalar = {GuncelleOrtami::giris("k/kucuk.txt", "kucuk"), GuncelleOrtami::giris("buyuk.bin", buyuk)};
  sunucu.manifestAyarla(man);
  BaslaticiKopyasi b(sunucu.taban());
  const std::string part = ortak::YolBirlestir(b.oyunDizin, "buyuk.bin.yama_part");
  {
    // IN_MODIFY reports the first write to the part file, and the kill follows right after it.
    testdestek::KlasorIzleyici izle(b.oyunDizin, IN_MODIFY);
    auto p = b.baslat();
    ASSERT_TRUE(p->basladi());
    ASSERT_TRUE(izle.bekle([](const std::string& ad) { return ad == "buyuk.bin.yama_part"; }, 20s));
    kill(static_cast<pid_t>(p->pid()), SIGKILL);
    int kod = 0;
    ASSERT_TRUE(p->bekle(5s, &kod));
  }
  ortak::DosyaBilgisi bilgi;
  ASSERT_TRUE(ortak::DosyaBilgiAl(part, &bilgi).ok());
  ASSERT_TRUE(bilgi.var);
  // A part file already at full size means the kill came too late to test resuming.
  ASSERT_LT(bilgi.boyut, static_cast<int64_t>(buyuk.size())) << "killed after the download had finished";
  // Nothing is swapped until every download has finished, so the destination must not exist yet.
  EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(b.oyunDizin, "buyuk.bin")));

  auto p = b.baslat();
  ASSERT_TRUE(b.gunlukBekle("dosya guncellendi (surum v1)", 60s)) << b.gunluk();
  p->oldur();
  EXPECT_EQ(b.kok.oku("oyun/k/kucuk.txt"), "kucuk");
  EXPECT_TRUE(b.kok.oku("oyun/buyuk.bin") == buyuk);
  EXPECT_FALSE(ortak::VarMi(part));
  std::vector<std::string> araliklar;
  for (const auto& k : sunucu.istekler()) {
    if (k.hedef == "/dosya/buyuk.bin") araliklar.push_back(k.aralik);
  }
  // One request per run. The second carries a Range header starting with "bytes=", so it continues
  // the partial file.
  ASSERT_EQ(araliklar.size(), 2u);
  EXPECT_EQ(araliklar[1].rfind("bytes=", 0), 0u) << "the second run resumes";
}

TEST(GuncelleSureci, YerlestirmeOrtasindaOldurulenSonrakiCalismadaTamamlanir) {
  // 150 moves make the swap long enough for a kill to fall between its first and last move.
  constexpr int kSayi = 150;
  testdestek::SahteYamaSunucu sunucu;
  ortak::Manifest man;
  man.Surum = "v2";
  for (int i = 0; i < kSayi; ++i) {
    std::string ad = "d" + std::to_string(i) + ".dat";
    std::string yeni = "yeni icerik " + std::to_string(i);
    sunucu.dosyaEkle(ad, yeni);
    man.Dosyalar.push_back(GuncelleOrtami::giris(ad, yeni));
  }
  sunucu.manifestAyarla(man);
  BaslaticiKopyasi b(sunucu.taban());
  auto eskiyiYaz = [&] {
    for (int i = 0; i < kSayi; ++i) b.kok.yaz("oyun/d" + std::to_string(i) + ".dat", "eski " + std::to_string(i));
  };
  auto yeniSayisi = [&] {
    int n = 0;
    for (int i = 0; i < kSayi; ++i) {
      n += b.kok.oku("oyun/d" + std::to_string(i) + ".dat") == "yeni icerik " + std::to_string(i) ? 1 : 0;
    }
    return n;
  };
  auto yedekSayisi = [&] {
    int n = 0;
    // Counts the backups left at the top level of the game folder.
    for (const auto& g : fs::directory_iterator(b.oyunDizin)) n += g.path().string().ends_with(".yama_eski") ? 1 : 0;
    return n;
  };

  // The kill must land between the first and the last move; a machine that
  // is slow to deliver it gets a few more tries.
  bool ortada = false;
  for (int deneme = 0; deneme < 4 && !ortada; ++deneme) {
    eskiyiYaz();
    testdestek::KlasorIzleyici izle(b.oyunDizin, IN_MOVED_TO);
    auto p = b.baslat();
    ASSERT_TRUE(p->basladi());
    // The first rename of a destination to its backup is the earliest sign that the swap has
    // begun.
    ASSERT_TRUE(izle.bekle(".yama_eski", 60s));
    kill(static_cast<pid_t>(p->pid()), SIGKILL);
    int kod = 0;
    ASSERT_TRUE(p->bekle(5s, &kod));
    // The kill counts as mid-swap only if some files are still old while backups remain; otherwise
    // the old content is written again and another try is made.
    ortada = yeniSayisi() < kSayi && yedekSayisi() > 0;
  }
  ASSERT_TRUE(ortada) << "the kill never landed during the swap";

  auto p = b.baslat();
  // The next run finds the files still old, downloads them, swaps them in, and deletes the backups
  // the killed run left.
  ASSERT_TRUE(b.gunlukBekle("dosya guncellendi (surum v2)", 60s)) << b.gunluk();
  p->oldur();
  EXPECT_EQ(yeniSayisi(), kSayi);
}

// A second build: the same program with a few bytes appended, so its digest
// differs while it runs the same.
TEST(KendiniGuncelleSureci, IkinciDerlemeyeGecerVeAyniAdrestenDevamEder) {
  testdestek::SahteYamaSunucu sunucu;
  std::string ikinci;
  ASSERT_TRUE(ortak::DosyaOku(testdestek::programYolu("Dorvanix-Patcher"), &ikinci).ok());
  // The appended text changes the digest while the program still runs the same.
  ikinci += "\nikinci derleme\n";
  ortak::Manifest man;
  man.Surum = "v5";
  man.Dosyalar = {GuncelleOrtami::giris("a.txt", "a")};
  man.Baslatici = GuncelleOrtami::giris("Dorvanix-Patcher.exe", ikinci);
  sunucu.manifestAyarla(man);
  sunucu.dosyaEkle("a.txt", "a");
  sunucu.baslaticiAyarla(ikinci);
  BaslaticiKopyasi b(sunucu.taban());

  auto p = b.baslat();
  std::string url;
  ASSERT_TRUE(p->satirOku(&url, 10s));
  ASSERT_EQ(url.rfind("URL: http://127.0.0.1:", 0), 0u) << url;
  std::string port = url.substr(22, url.find('/', 22) - 22);
  int kod = -1;
  // The old instance exits with code 0 after starting the new one.
  ASSERT_TRUE(p->bekle(30s, &kod)) << b.gunluk();
  EXPECT_EQ(kod, 0);

  // The new instance: same port, no window, no second self-update.
  ASSERT_TRUE(b.gunlukBekle("1 dosya guncellendi (surum v5)", 30s)) << b.gunluk();
  std::string g = b.gunluk();
  // The new instance may log its start before the old one logs that it started
  // it; only the old instance's own start comes surely first.
  size_t eskiBas = g.find("basladi (yenilendi=false) dizin=" + b.baslaticiDizin);
  // yenilendi=true marks the instance started by the self-update.
  size_t yeniBas = g.find("basladi (yenilendi=true) dizin=" + b.baslaticiDizin);
  ASSERT_NE(eskiBas, std::string::npos) << g;
  ASSERT_NE(yeniBas, std::string::npos) << g;
  EXPECT_LT(eskiBas, yeniBas);
  EXPECT_NE(g.find("baslatici guncellendi, yeni surum calistirildi"), std::string::npos) << g;
  // The search starts at the new instance's start line, so the interface line must come from it,
  // on the old port.
  EXPECT_NE(g.find("arayuz: http://127.0.0.1:" + port + "/", yeniBas), std::string::npos) << g;
  EXPECT_EQ(b.kok.oku("baslatici/Dorvanix-Patcher"), ikinci);
  EXPECT_FALSE(ortak::VarMi(b.exe + ".yeni"));
  // Waits at most 150 × 100 ms = 15 s for the new instance to delete the old executable.
  for (int i = 0; i < 150 && ortak::VarMi(b.exe + ".eski"); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(ortak::VarMi(b.exe + ".eski")) << "the new instance removes the old executable";
  EXPECT_EQ(b.kok.oku("oyun/a.txt"), "a");

  std::vector<pid_t> yeni = testdestek::klasordekiSurecler(b.baslaticiDizin, testdestek::SurecBagi::Program);
  EXPECT_EQ(yeni.size(), 1u);
  int baslaticiIstegi = 0;
  for (const auto& k : sunucu.istekler()) baslaticiIstegi += k.hedef == "/baslatici" ? 1 : 0;
  // A single download of the launcher shows that the new instance did not update itself again.
  EXPECT_EQ(baslaticiIstegi, 1);
}

TEST(KendiniGuncelleSureci, BozukIkinciDerlemeEskiyiCalisirBirakir) {
  testdestek::SahteYamaSunucu sunucu;
  std::string ikinci;
  ASSERT_TRUE(ortak::DosyaOku(testdestek::programYolu("Dorvanix-Patcher"), &ikinci).ok());
  ikinci += "\nikinci derleme\n";
  ortak::Manifest man;
  man.Surum = "v6";
  man.Baslatici = GuncelleOrtami::giris("Dorvanix-Patcher.exe", ikinci);
  sunucu.manifestAyarla(man);
  // The last byte is replaced, so the size stays the same but the digest does not match the
  // manifest.
  sunucu.baslaticiAyarla(ikinci.substr(0, ikinci.size() - 1) + "?");  // other digest
  BaslaticiKopyasi b(sunucu.taban());
  std::string ilk;
  ASSERT_TRUE(ortak::DosyaOku(b.exe, &ilk).ok());

  auto p = b.baslat();
  // The manifest lists no files, so after the failed self-update the run ends as up to date.
  ASSERT_TRUE(b.gunlukBekle("her sey guncel (surum v6)", 30s)) << b.gunluk();
  EXPECT_NE(b.gunluk().find("baslatici guncellemesi basarisiz (devam ediliyor): dosya dogrulanamadi"),
            std::string::npos);
  int kod = 0;
  // A zero wait returns false while the process is still running.
  EXPECT_FALSE(p->bekle(0ms, &kod)) << "still running";
  p->oldur();
  std::string simdi;
  ASSERT_TRUE(ortak::DosyaOku(b.exe, &simdi).ok());
  // The executable is left byte for byte as it was.
  EXPECT_TRUE(simdi == ilk);
  EXPECT_FALSE(ortak::VarMi(b.exe + ".yeni"));
  EXPECT_FALSE(ortak::VarMi(b.exe + ".eski"));
}

}  // namespace
}  // namespace baslatici
