// Owner mode on Linux: where VirtualBox's tool is looked for, and the owner
// start-up of the built launcher from end to end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cmd/baslatici/sahip.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/json.h"
#include "testdestek/destek.h"
#include "testdestek/http.h"
#include "testdestek/sahte.h"
#include "testdestek/surec.h"
#include "testdestek/surecler_linux.h"
#include "testdestek/test_dinleyici.h"

namespace baslatici {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testdestek::GeciciDizin;
using testdestek::OrtamDegiskeni;

TEST(VboxYolu, AramaYoluSonraSabitKlasorler) {
  GeciciDizin dizin;
  OrtamDegiskeni yol{"PATH", dizin.altYol("bos") + ":" + dizin.altYol("bin")};
  std::string arac = testdestek::sahteProgramKur(dizin, "bin/VBoxManage", {});
  EXPECT_EQ(vboxYolu(), arac);

  // A file that cannot be run is not the tool.
  (void)ortak::Sil(arac);
  dizin.yaz("bin/VBoxManage", "");
  std::string sabit;
  for (const char* aday : {"/usr/bin/VBoxManage", "/usr/lib/virtualbox/VBoxManage"}) {
    if (sabit.empty() && ortak::VarMi(aday)) sabit = aday;
  }
  EXPECT_EQ(vboxYolu(), sabit);
}

// The patch server outlives the launcher that started it; the test ends it by
// its working folder.
struct KlasordekileriBitir {
  std::string klasor;
  ~KlasordekileriBitir() {
    for (pid_t p : testdestek::klasordekiSurecler(klasor, testdestek::SurecBagi::CalismaKlasoru)) kill(p, SIGKILL);
  }
};

void calistirilabilir(const std::string& yol) {
  std::error_code ec;
  fs::permissions(yol, fs::perms(0755), ec);
  EXPECT_FALSE(ec) << yol;
}

void kopyala(const std::string& kaynak, const std::string& hedef) {
  std::error_code ec;
  fs::create_directories(fs::path(hedef).parent_path(), ec);
  fs::copy_file(kaynak, hedef, fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << hedef << ": " << ec.message();
  calistirilabilir(hedef);
}

size_t satirda(const std::string& metin, const std::string& parca) {
  size_t i = metin.find(parca);
  EXPECT_NE(i, std::string::npos) << "log lacks \"" << parca << "\":\n" << metin;
  return i;
}

// The built launcher with owner settings in its launcher.ini: it swaps in the
// newer patch server program waiting beside the old one, starts it, runs the
// update against it, starts the virtual machine through a stand-in VirtualBox
// tool on the search path and waits for a game port that opens only while the
// test watches the status.
TEST(SahipBaslangici, YamaSunucusuSanalMakineVeOyunPortuUctanUca) {
  GeciciDizin kok;
  const std::string sunucu = kok.altYol("baslatici/sunucu");
  KlasordekileriBitir bitir{sunucu};
  const std::string exe = kok.altYol("baslatici/Dorvanix-Patcher");
  kopyala(testdestek::programYolu("Dorvanix-Patcher"), exe);
  ASSERT_TRUE(ortak::KlasorOlustur(kok.altYol("oyun")).ok());

  // The patch server folder, relative to the launcher's: the patch, the signing
  // key, an old program that fails if it is ever run, and the newer one, which
  // starts the real patch server a second late, so an update run begun before
  // the patch server step had ended would find nobody listening.
  kok.yaz("baslatici/sunucu/YAMA/oyun/veri/a.txt", "merhaba");
  kok.yaz("baslatici/sunucu/YAMA/surum.txt", "s1\n");
  kopyala(exe, kok.altYol("baslatici/sunucu/YAMA/baslatici/Dorvanix-Patcher.exe"));  // the same build: no self-update
  kok.yaz("baslatici/sunucu/YAMA/baslatici/Quelsarn-Patcher.exe", "eski");
  kok.yaz("baslatici/sunucu/YAMA/baslatici/Quelsarn_Baslat.exe", "eski");
  kok.yaz("baslatici/sunucu/yama_anahtar.gizli", testdestek::gelistirmeGizliAnahtar());
  calistirilabilir(kok.yaz("baslatici/sunucu/YamaSunucu", "#!/bin/sh\nexit 1\n"));
  const std::string yeni = "#!/bin/sh\necho \"$PWD|$*\" > baslatildi.txt\nsleep 1\nexec '" +
                           testdestek::programYolu("YamaSunucu") + "' \"$@\"\n";
  calistirilabilir(kok.yaz("baslatici/sunucu/YamaSunucu.yeni", yeni));

  const std::string vmKayit = kok.altYol("vbox.txt");
  testdestek::sahteProgramKur(kok, "arac/VBoxManage",
                              {"list|kayit:" + vmKayit + "|yaz:\"Baska VM\" {1}|yaz:\"dorvanix\" {2}",
                               "startvm|kayit:" + vmKayit});
  OrtamDegiskeni yol{"PATH", kok.altYol("arac") + ":/usr/bin:/bin"};

  const std::string yamaPort = testdestek::bosPort(), oyunPort = testdestek::bosPort();
  kok.yaz("baslatici/launcher.ini", "yama_adresi=127.0.0.1:" + yamaPort + "\noyun_klasoru=" + kok.altYol("oyun") +
                                        "\notomatik_baslat=0\nsahip_vm=Dorvanix\nsahip_yama_klasoru=sunucu\n"
                                        "sahip_yama_port=" + yamaPort + "\nsahip_oyun_portu=" + oyunPort + "\n");

  testdestek::ArkaPlan p(exe, {"-pencere=false"}, kok.altYol("baslatici"));
  std::string satir;
  ASSERT_TRUE(p.satirOku(&satir, 60s));
  const std::string onEk = "URL: http://127.0.0.1:";
  ASSERT_EQ(satir.rfind(onEk, 0), 0u) << satir;
  const uint16_t port = static_cast<uint16_t>(std::stoi(satir.substr(onEk.size())));
  const std::string token = satir.substr(satir.find("?t=") + 3);

  // Every distinct server status the page would have shown, in order.
  std::vector<std::string> gorulen;
  std::string asama;
  auto oku = [&] {
    auto c = testdestek::HttpIste("127.0.0.1", port, "GET", "/api/durum", {{"X-T", token}}, "", 5s);
    auto j = ortak::JsonOku(c.govde);
    if (c.durum != 200 || !j) return;
    asama = (*j)["asama"].get<std::string>();
    std::string s = (*j)["sunucu"].get<std::string>() + " / " + (*j)["sunucuMesaj"].get<std::string>();
    if (gorulen.empty() || gorulen.back() != s) gorulen.push_back(s);
  };
  auto bekle = [&](const std::function<bool()>& kosul, std::chrono::seconds sinir) {
    const auto son = std::chrono::steady_clock::now() + sinir;
    while (std::chrono::steady_clock::now() < son) {
      oku();
      if (kosul()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  const std::string acilis = "aciliyor / Oyun sunucusu açılıyor… ";
  auto oyunBekleniyor = [&] { return !gorulen.empty() && gorulen.back().rfind(acilis, 0) == 0; };
  ASSERT_TRUE(bekle([&] { return asama == "hazir" && oyunBekleniyor(); }, 60s))
      << asama << "\n" << kok.oku("oyun/launcher.log");

  // The update is done, but the play button stays blocked while the game server starts.
  auto c = testdestek::HttpIste("127.0.0.1", port, "POST", "/api/oyun", {{"X-T", token}}, "", 5s);
  EXPECT_EQ(c.govde, "{\"mesaj\":\"Oyun sunucusu açılıyor, birkaç saniye bekle.\",\"ok\":false}\n");

  testdestek::TestDinleyici oyunSunucusu(testdestek::TestDinleyici::Tur::Bayt,
                                         static_cast<unsigned short>(std::stoi(oyunPort)));
  ASSERT_TRUE(bekle([&] { return gorulen.back().rfind("aciliyor", 0) != 0; }, 30s));
  EXPECT_EQ(gorulen.back(), "hazir / Oyun sunucusu çalışıyor");
  // A status read before the owner start-up began is still empty; once it has
  // begun, the server is starting until it is ready, never missing.
  size_t i = gorulen.front() == " / " ? 1 : 0;
  ASSERT_LT(i, gorulen.size());
  EXPECT_EQ(gorulen[i].rfind("aciliyor / ", 0), 0u) << gorulen[i];
  for (; i + 1 < gorulen.size(); ++i) EXPECT_EQ(gorulen[i].rfind("aciliyor / ", 0), 0u) << gorulen[i];

  // The patch server: swapped in, started in its folder with the port, the old
  // copy gone, the older launcher files beside the current one removed.
  EXPECT_EQ(kok.oku("baslatici/sunucu/baslatildi.txt"), sunucu + "|-klasor YAMA -port " + yamaPort + "\n");
  EXPECT_EQ(kok.oku("baslatici/sunucu/YamaSunucu"), yeni);
  for (const char* ad : {"YamaSunucu.yeni", "YamaSunucu.eski", "YAMA/baslatici/Quelsarn-Patcher.exe",
                         "YAMA/baslatici/Quelsarn_Baslat.exe"}) {
    EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(sunucu, ad))) << ad;
  }
  EXPECT_TRUE(ortak::VarMi(ortak::YolBirlestir(sunucu, "YAMA/baslatici/Dorvanix-Patcher.exe")));

  // The machine was listed, not found under its exact quoted name, and started.
  auto vm = testdestek::kayitlariOku(vmKayit);
  ASSERT_EQ(vm.size(), 2u);
  EXPECT_EQ(vm[0].argumanlar, (std::vector<std::string>{"list", "runningvms"}));
  EXPECT_EQ(vm[1].argumanlar, (std::vector<std::string>{"startvm", "Dorvanix", "--type", "headless"}));

  // The update run came after the patch server step and used it.
  EXPECT_EQ(kok.oku("oyun/veri/a.txt"), "merhaba");
  const std::string g = kok.oku("oyun/launcher.log");
  size_t gecti = satirda(g, "sahip: yama sunucusu yeni surume gecirildi");
  size_t basladi = satirda(g, "sahip: yama sunucusu baslatildi");
  size_t guncel = satirda(g, "1 dosya guncellendi (surum s1)");
  satirda(g, "sahip: oyun sunucusu hazir (");
  EXPECT_LT(gecti, basladi);
  EXPECT_LT(basladi, guncel);
  EXPECT_EQ(g.find("HATA ["), std::string::npos) << g;
}

}  // namespace
}  // namespace baslatici
