// The Windows launcher under Wine against the native YamaSunucu program: the
// same full update ends in "hazir" with identical files.
#include <cstdlib>

#include <gtest/gtest.h>

#include "internal/ortak/kripto.h"
#include "tools/yamasunucu/baslatici_surec.h"
#include "tools/yamasunucu/test_ortam.h"

namespace yamasunucu {
namespace {

std::string wineProgrami() {
  for (const char* p : {"/usr/bin/wine", "/usr/bin/wine64"}) {
    if (ortak::VarMi(p)) return p;
  }
  return "";
}

TEST(WineTest, WindowsBaslaticisiYerelSunucudanGuncellenir) {
  // Run from the Windows test set, right after the Windows build; a Windows
  // build left over from another state would test the wrong launcher.
  if (!std::getenv("DORVANIX_WINE_TESTI")) GTEST_SKIP() << "Windows test setinden calisir";
  std::string wine = wineProgrami();
  std::string winExe = testdestek::kaynakDizini() + "/build/windows/bin/Dorvanix-Patcher.exe";
  if (wine.empty() || !ortak::VarMi(winExe)) GTEST_SKIP() << "wine veya Windows derlemesi yok: " << winExe;

  testdestek::GeciciDizin d;
  std::string buyuk(256 * 1024 + 5, '\0');
  ASSERT_TRUE(ortak::RastgeleBayt(reinterpret_cast<uint8_t*>(buyuk.data()), buyuk.size()).ok());
  d.yaz("YAMA/oyun/alt klasör/şehir.bin", buyuk);
  d.yaz("YAMA/oyun/a.txt", "merhaba");
  d.yaz("YAMA/surum.txt", "2.0\n");
  d.yaz("anahtar.hex", testdestek::gelistirmeGizliAnahtar() + "\n");

  testdestek::ArkaPlan sunucu(testdestek::programYolu("YamaSunucu"),
                              {"-klasor", "YAMA", "-port", "0", "-adres", "127.0.0.1", "-anahtar", "anahtar.hex",
                               "-gunluk", "-"},
                              d.yol());
  auto portSatiri = testdestek::onEkliSatir(sunucu, "PORT: ", std::chrono::seconds(30));
  ASSERT_TRUE(portSatiri) << "YamaSunucu portunu yazmadi";
  const uint16_t port = static_cast<uint16_t>(std::stoi(*portSatiri));

  std::string exe = baslaticiKur(winExe, d.altYol("OYUN"), "127.0.0.1:" + std::to_string(port));
  CalisanBaslatici b(wine, {exe}, d.altYol("OYUN"), std::chrono::seconds(120));
  ASSERT_TRUE(b.basladi()) << "Wine altinda baslatici URL yazmadi";
  ortak::Json s = b.bitmesiniBekle(std::chrono::seconds(180));
  ASSERT_EQ(s.value("asama", ""), "hazir") << s.dump();
  EXPECT_EQ(s.value("surum", ""), "2.0");
  EXPECT_EQ(d.oku("OYUN/alt klasör/şehir.bin"), buyuk);
  EXPECT_EQ(d.oku("OYUN/a.txt"), "merhaba");
}

}  // namespace
}  // namespace yamasunucu
