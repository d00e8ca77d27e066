// The real launcher against the patch server on the loopback address: a full
// update, the owner's later edits, the launcher's self-update and a tampered
// file.
#include <gtest/gtest.h>

#include "internal/ortak/kripto.h"
#include "tools/yamasunucu/baslatici_surec.h"
#include "tools/yamasunucu/test_ortam.h"

namespace yamasunucu {
namespace {

std::string rastgeleIcerik(size_t n) {
  std::string s(n, '\0');
  EXPECT_TRUE(ortak::RastgeleBayt(reinterpret_cast<uint8_t*>(s.data()), n).ok());
  return s;
}

class UctanUcaTest : public SunucuOrtami {
 protected:
  void SetUp() override {
    SunucuOrtami::SetUp();
    program = testdestek::programYolu("Dorvanix-Patcher");
    if (!ortak::VarMi(program)) GTEST_SKIP() << "baslatici derlenmemis: " << program;
  }
  std::string adres() const { return "127.0.0.1:" + std::to_string(sunucu->port()); }
  // The game folder's copy of a manifest path.
  std::string oyunda(const std::string& yol) const { return d.oku("OYUN/" + yol); }

  std::string program;
};

TEST_F(UctanUcaTest, TamGuncellemeVeSahibinDegisiklikleri) {
  std::string buyuk = rastgeleIcerik(300 * 1024 + 17);
  d.yaz("YAMA/oyun/alt klasör/şehir.bin", buyuk);
  d.yaz("YAMA/oyun/pack/harita.eix", "harita");
  d.yaz("YAMA/haberler.txt", "Sunucu açıldı\n");
  baslat();
  d.yaz("OYUN/eski.dll", "eski");
  std::string exe = baslaticiKur(program, d.altYol("OYUN"), adres());

  CalisanBaslatici b(exe, {}, d.altYol("OYUN"));
  ASSERT_TRUE(b.basladi());
  ortak::Json s = b.bitmesiniBekle();
  ASSERT_EQ(s.value("asama", ""), "hazir") << s.dump();
  EXPECT_EQ(s.value("surum", ""), "1.0");
  EXPECT_EQ(s["haberler"], ortak::Json::array({"Sunucu açıldı"}));
  EXPECT_EQ(oyunda("alt klasör/şehir.bin"), buyuk);
  EXPECT_EQ(oyunda("pack/harita.eix"), "harita");
  EXPECT_EQ(oyunda("a.txt"), "merhaba");

  // The owner changes a file, lists a path to delete, adds news and a
  // protection entry, and raises the version.
  d.yaz("YAMA/oyun/a.txt", "merhaba, yeni surum");
  d.yaz("YAMA/sil.txt", "eski.dll\n");
  d.yaz("YAMA/haberler.txt", "Sunucu açıldı\nCumartesi etkinlik var\n");
  d.yaz("YAMA/yasak.txt", "pencere|hile menusu\n");
  d.yaz("YAMA/surum.txt", "1.1\n");
  ASSERT_EQ(b.post("/api/tekrar"), 200);
  s = b.bitmesiniBekle(std::chrono::seconds(90), [](const ortak::Json& j) { return j.value("surum", "") == "1.1"; });
  ASSERT_EQ(s.value("asama", ""), "hazir") << s.dump();
  EXPECT_EQ(s.value("guncellenen", 0), 1);
  EXPECT_EQ(oyunda("a.txt"), "merhaba, yeni surum");
  EXPECT_EQ(oyunda("eski.dll"), "<yok>");
  EXPECT_EQ(s["haberler"], ortak::Json::array({"Sunucu açıldı", "Cumartesi etkinlik var"}));
  std::string liste = oyunda("guvenlik_liste.json");
  EXPECT_NE(liste.find("pencere|hile menusu"), std::string::npos) << liste;
  EXPECT_NE(liste.find(adres()), std::string::npos) << liste;
}

TEST_F(UctanUcaTest, BaslaticiKendiniGunceller) {
  // Another launcher build: the same program with bytes after its end, which
  // both executable formats ignore.
  std::string yeni;
  HATA_YOK(ortak::DosyaOku(program, &yeni));
  yeni += "\nyeni baslatici surumu\n";
  d.yaz(std::string("YAMA/baslatici/") + kBaslaticiAdi, yeni);
  baslat();
  std::string exe = baslaticiKur(program, d.altYol("OYUN"), adres());

  CalisanBaslatici b(exe, {}, d.altYol("OYUN"));
  ASSERT_TRUE(b.basladi());
  std::string yeniOzet = ortak::Sha256Hex(yeni);
  ortak::Json s = b.bitmesiniBekle(std::chrono::seconds(90), [&](const ortak::Json&) {
    std::string ozet;
    int64_t n = 0;
    return ortak::DosyaSha(exe, &ozet, &n).ok() && ozet == yeniOzet;
  });
  ASSERT_EQ(s.value("asama", ""), "hazir") << s.dump();
  std::string ozet;
  int64_t n = 0;
  HATA_YOK(ortak::DosyaSha(exe, &ozet, &n));
  EXPECT_EQ(ozet, yeniOzet);
  EXPECT_EQ(oyunda("a.txt"), "merhaba");
}

// A file altered after the manifest was built, keeping its size and stamp: the
// launcher refuses what it downloads, the server notices while sending it, and
// the launcher's next run gets a manifest with the new digest.
TEST_F(UctanUcaTest, DegistirilmisDosyaDogrulamadanGecmez) {
  d.yaz("YAMA/oyun/b.bin", "asil icerik!");
  baslat();
  auto zaman = std::filesystem::last_write_time(ortak::YolDan(d.altYol("YAMA/oyun/b.bin")));
  d.yaz("YAMA/oyun/b.bin", "bozuk icerik");
  zamanAyarla(d.altYol("YAMA/oyun/b.bin"), zaman);
  std::string exe = baslaticiKur(program, d.altYol("OYUN"), adres());

  CalisanBaslatici b(exe, {}, d.altYol("OYUN"));
  ASSERT_TRUE(b.basladi());
  ortak::Json s = b.bitmesiniBekle();
  EXPECT_EQ(s.value("asama", ""), "hata") << s.dump();
  EXPECT_EQ(oyunda("b.bin"), "<yok>");

  ASSERT_EQ(b.post("/api/tekrar"), 200);
  s = b.bitmesiniBekle(std::chrono::seconds(90),
                       [](const ortak::Json& j) { return j.value("asama", "") == "hazir"; });
  EXPECT_EQ(s.value("asama", ""), "hazir") << s.dump();
  EXPECT_EQ(oyunda("b.bin"), "bozuk icerik");
}

}  // namespace
}  // namespace yamasunucu
