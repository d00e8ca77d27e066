// The guard process end to end on Windows (Wine in CI): the built launcher in
// guard mode with the stand-in game, a stand-in forbidden tool named in the
// list file, the real system queries and a report server.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "cmd/baslatici/guvenlik_liste.h"
#include "internal/koruma/sistem.h"
#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"
#include "testdestek/kayit_sunucu.h"
#include "testdestek/surec.h"

namespace baslatici {
namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

std::vector<uint32_t> calisanlar(const std::string& ad) {
  std::vector<koruma::Surec> l;
  std::vector<uint32_t> v;
  if (!koruma::YeniGercekSistem()->Surecler(&l).ok()) return v;
  for (const koruma::Surec& s : l) {
    if (s.Ad == ad) v.push_back(s.PID);
  }
  return v;
}

bool bekleKosul(const std::function<bool()>& kosul, std::chrono::milliseconds sure) {
  auto son = Saat::now() + sure;
  while (Saat::now() < son) {
    if (kosul()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return kosul();
}

TEST(KorumaUctanUcaWindows, YasakProgramBulunurOyunKapanirRaporGider) {
  testdestek::GeciciDizin t;
  // Names of their own, so that other tests' processes are not mistaken for them.
  const std::string oyunAdi = "sahteoyun_" + std::to_string(Saat::now().time_since_epoch().count() % 100000) + ".exe";
  const std::string hileAdi = "hilearaci_" + oyunAdi.substr(10);
  std::string exe = t.altYol("Dorvanix-Patcher.exe");
  std::filesystem::copy_file(ortak::YolDan(testdestek::programYolu("Dorvanix-Patcher")), ortak::YolDan(exe));
  t.yaz("launcher.ini", "oyun_exe=" + oyunAdi + "\r\n");
  std::string oyunDizin = t.altYol("oyun");
  std::string oyun = t.altYol("oyun/" + oyunAdi);
  (void)ortak::KlasorOlustur(oyunDizin);
  std::filesystem::copy_file(ortak::YolDan(testdestek::programYolu("SahteOyun")), ortak::YolDan(oyun));
  std::string hileDizin = t.altYol("arac");
  (void)ortak::KlasorOlustur(hileDizin);
  std::string hile = t.altYol("arac/" + hileAdi);
  std::filesystem::copy_file(ortak::YolDan(testdestek::programYolu("SahteOyun")), ortak::YolDan(hile));

  testdestek::KayitSunucu sunucu;
  HATA_YOK(listeYaz(t.yol(), sunucu.adres(),
                    std::vector<std::string>{"surec|" + hileAdi.substr(0, hileAdi.size() - 4)}, std::nullopt,
                    std::nullopt));

  testdestek::ArkaPlan koruma(exe, {"-koruma", "-oyun", oyun, "-oyundizin", oyunDizin}, t.yol());
  ASSERT_TRUE(koruma.basladi());
  ASSERT_TRUE(bekleKosul([&] { return !calisanlar(oyunAdi).empty(); }, 60s)) << t.oku("guvenlik.log");
  testdestek::ArkaPlan arac(hile, {}, hileDizin);
  // With a display the guard shows its message box and waits for the player:
  // the test closes the box as the player would.
  int kod = -1;
  bool bitti = false, kutuGoruldu = false;
  auto son = Saat::now() + 60s;
  while (!bitti && Saat::now() < son) {
    bitti = koruma.bekle(200ms, &kod);
    if (HWND kutu = FindWindowW(nullptr, L"Dorvanix Hile Koruması")) {
      kutuGoruldu = true;
      PostMessageW(kutu, WM_CLOSE, 0, 0);
    }
  }
  t.yaz("oyun/kapat", "");
  t.yaz("arac/kapat", "");
  std::string g = t.oku("guvenlik.log");
  ASSERT_TRUE(bitti) << g;
  EXPECT_EQ(kod, 0);
  EXPECT_NE(g.find(" koruma basladi (pid "), std::string::npos) << g;
  EXPECT_NE(g.find(" TESPIT: surec: " + hileAdi + " ("), std::string::npos) << g;
  EXPECT_NE(g.find(" rapor sunucuya gonderildi: hata=<nil>\n"), std::string::npos) << g;
  EXPECT_TRUE(g.ends_with(" koruma bitti\n")) << g;
  EXPECT_TRUE(calisanlar(oyunAdi).empty());  // the game was ended
  const char* ekran = std::getenv("DISPLAY");
  if (ekran != nullptr && *ekran != 0) EXPECT_TRUE(kutuGoruldu);
  auto istekler = sunucu.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  EXPECT_NE(istekler[0].govde.find(",\"tur\":\"surec\",\"ad\":\"" + hileAdi + "\",\"sv\":\"1.0\"}"), std::string::npos)
      << istekler[0].govde;
}

}  // namespace
}  // namespace baslatici
