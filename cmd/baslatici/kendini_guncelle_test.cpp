// The self-update inside the update run: the swap of the launcher's own file,
// the restart, and every failure putting the old executable back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "testdestek/guncelle_ortami.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {
namespace {

// The two contents differ in text and in length, so a read shows which file sits at each path.
const std::string kEski = "eski baslatici";
const std::string kYeni = "yeni baslatici, biraz daha uzun";

class KendiniGuncelleTest : public GuncelleOrtami {
 public:
  KendiniGuncelleTest() { hazirla(); }

  // The running launcher holds kEski; the server offers kYeni.
  void hazirla() {
    ayar->yaz("Dorvanix-Patcher.exe", kEski);
    std::error_code ec;
    // Gives the old executable 0755 so the swap can be checked to copy its permissions to the new
    // file. The error code is ignored where permissions cannot be set.
    std::filesystem::permissions(ortak::YolDan(exeYolu()), std::filesystem::perms(0755), ec);
    oyun->yaz("a.txt", "guncel");
    // The game file is already current, so only the launcher entry of the manifest differs from
    // what is on disk.
    ortak::Manifest man = manifest({{"a.txt", "guncel"}}, {}, "v7");
    man.Baslatici = giris("Dorvanix-Patcher.exe", kYeni);
    sunucu->manifestAyarla(man);
    sunucu->baslaticiAyarla(kYeni);
    sunucu->dosyaEkle("a.txt", "guncel");
  }

  std::vector<testdestek::SahteYamaSunucu::Kayit> baslaticiIstekleri() const {
    std::vector<testdestek::SahteYamaSunucu::Kayit> s;
    for (const auto& k : sunucu->istekler()) {
      // Keeps only the downloads of the launcher itself.
      if (k.hedef == "/baslatici") s.push_back(k);
    }
    return s;
  }
};

TEST_F(KendiniGuncelleTest, IndirirDegistirirAyniPortVeJetonlaYenidenBaslatir) {
  // Leftovers from an earlier attempt. Both are deleted before being reused, so neither the
  // partial download nor the old backup survives.
  ayar->yaz("Dorvanix-Patcher.exe.yeni", "yarim kalmis");
  ayar->yaz("Dorvanix-Patcher.exe.eski", "onceki guncellemeden kalan");
  calistir();

  EXPECT_EQ(ayar->oku("Dorvanix-Patcher.exe"), kYeni);
  // The swap leaves the old executable under the ".eski" name, and this run does not delete it.
  EXPECT_EQ(ayar->oku("Dorvanix-Patcher.exe.eski"), kEski);  // the new instance removes it
  EXPECT_FALSE(ortak::VarMi(exeYolu() + ".yeni"));
#ifndef _WIN32
  auto izin = std::filesystem::status(ortak::YolDan(exeYolu())).permissions();
  EXPECT_EQ(izin & std::filesystem::perms::all, std::filesystem::perms(0755));
#endif
  ASSERT_EQ(yenidenBaslatmalar.size(), 1u);
  EXPECT_EQ(yenidenBaslatmalar[0].yol, exeYolu());
  EXPECT_EQ(yenidenBaslatmalar[0].port, "45678");
  EXPECT_EQ(yenidenBaslatmalar[0].token, "jeton");
  EXPECT_EQ(cikislar, std::vector<int>{0});
  // What the page saw while the launcher replaced itself.
  EXPECT_EQ(yenidenBaslatDurumu.Asama, "kontrol");
  EXPECT_EQ(yenidenBaslatDurumu.Mesaj, "Patcher güncelleniyor…");
  EXPECT_EQ(yenidenBaslatDurumu.Surum, "v7");

  auto k = baslaticiIstekleri();
  ASSERT_EQ(k.size(), 1u);
  // The download starts from the first byte even though a partial ".yeni" file was present.
  EXPECT_EQ(k[0].aralik, "");  // the stale ".yeni" is never resumed
  EXPECT_EQ(gunluk->satirlar(), std::vector<std::string>{"baslatici guncellendi, yeni surum calistirildi"});
  EXPECT_FALSE(m->yenilendiMi());
}

TEST_F(KendiniGuncelleTest, OzetAyniysaVeyaYenilendiyseGuncellemeYok) {
  struct Durum {
    const char* ad;
    bool yenilendi;
    // An empty string deletes the executable instead of writing it.
    std::string exeIcerik;  // "" : no own file, its digest cannot be computed
  } durumlar[] = {
      {"ozet ayni", false, kYeni},
      {"yeni baslatildi", true, kEski},
      {"kendi ozeti yok", false, ""},
  };
  for (const Durum& c : durumlar) {
    SCOPED_TRACE(c.ad);
    YeniOrtam();
    hazirla();
    if (c.exeIcerik.empty()) {
      ASSERT_TRUE(ortak::Sil(exeYolu()).ok());
    } else {
      ayar->yaz("Dorvanix-Patcher.exe", c.exeIcerik);
    }
    // The flag marks the run as one started right after a self-update. The swap is then skipped
    // even though the executable still holds kEski.
    motorKur(c.yenilendi);
    calistir();
    EXPECT_EQ(m->durum().Asama, "hazir");
    EXPECT_EQ(m->durum().Mesaj, "Oyun güncel. İyi eğlenceler!");
    EXPECT_EQ(baslaticiIstekleri().size(), 0u);
    EXPECT_TRUE(yenidenBaslatmalar.empty());
    EXPECT_FALSE(m->yenilendiMi());
  }
}

TEST_F(KendiniGuncelleTest, YenilendiSonrasiIkinciCalismaGunceller) {
  motorKur(true);
  calistir();
  EXPECT_TRUE(yenidenBaslatmalar.empty());
  // The just-restarted flag held back only the first run; the retry with the same engine swaps the
  // launcher.
  calistir();  // a retry
  EXPECT_EQ(yenidenBaslatmalar.size(), 1u);
  EXPECT_EQ(ayar->oku("Dorvanix-Patcher.exe"), kYeni);
}

// Each failing step of the self-update leaves the old executable at its path
// and lets the run go on with it.
TEST_F(KendiniGuncelleTest, HerBasarisizAdimEskiyiYerindeBirakir) {
  struct Durum {
    const char* ad;
    std::function<void(KendiniGuncelleTest*)> boz;
    const char* hataBasi;
    bool yeniKalabilir;  // the ".yeni" file may remain
  } durumlar[] = {
      {"sunucu baska ozet veriyor",
       [](KendiniGuncelleTest* t) { t->sunucu->baslaticiAyarla("yeni baslatici, biraz daha uzuN"); },
       "dosya dogrulanamadi (boyut 31/31)", false},
      {"calisan dosya tasinamiyor",
       [](KendiniGuncelleTest* t) {
         t->m->kanca.yenidenAdlandir = [](const std::string& a, const std::string& b) {
           return ortak::Hata::Yeni("rename " + a + ": erisim engellendi");
         };
       },
       "rename ", false},
      {"eski adi dolu bir klasor", [](KendiniGuncelleTest* t) { t->ayar->yaz("Dorvanix-Patcher.exe.eski/dolu", "x"); },
       nullptr, false},
      {"yeni dosya yerine konamiyor",
       [](KendiniGuncelleTest* t) {
         t->m->kanca.yenidenAdlandir = [](const std::string& a, const std::string& b) {
           // Only the move of ".yeni" onto the executable fails. The rollback renames the backup
           // back, and the downloaded file is not removed on this path.
           if (a.size() > 5 && a.compare(a.size() - 5, 5, ".yeni") == 0) return ortak::Hata::Yeni("yerine konamadi");
           return ortak::YenidenAdlandir(a, b);
         };
       },
       "yerine konamadi", true},
      {"yeni surum baslatilamiyor",
       [](KendiniGuncelleTest* t) { t->yenidenBaslatHatasi = ortak::Hata::Yeni("baslatilamadi"); }, "baslatilamadi",
       false},
  };
  for (const Durum& c : durumlar) {
    SCOPED_TRACE(c.ad);
    YeniOrtam();
    hazirla();
    // A stale game file proves the run carries on after the failed self-update.
    oyun->yaz("a.txt", "eski icerik");  // the run goes on and updates this
    c.boz(this);
    calistir();

    EXPECT_EQ(ayar->oku("Dorvanix-Patcher.exe"), kEski);
    if (!c.yeniKalabilir) {
      EXPECT_FALSE(ortak::VarMi(exeYolu() + ".yeni"));
    }
    // The directory case keeps its directory and its content; in every other case no backup
    // remains.
    if (ortak::KlasorMu(exeYolu() + ".eski")) {
      EXPECT_TRUE(ortak::VarMi(exeYolu() + ".eski/dolu"));
    } else {
      EXPECT_FALSE(ortak::VarMi(exeYolu() + ".eski"));
    }
    EXPECT_TRUE(cikislar.empty());
    std::vector<std::string> s = gunluk->satirlar();
    ASSERT_FALSE(s.empty());
    const std::string bas = "baslatici guncellemesi basarisiz (devam ediliyor): ";
    // rfind(x, 0) == 0 checks that the first log line starts with x.
    EXPECT_EQ(s[0].rfind(bas, 0), 0u) << s[0];
    if (c.hataBasi) {
      EXPECT_EQ(s[0].substr(bas.size()).rfind(c.hataBasi, 0), 0u) << s[0];
    }
    EXPECT_EQ(m->durum().Asama, "hazir");
    EXPECT_EQ(oyun->oku("a.txt"), "guncel");
  }
}

}  // namespace
}  // namespace baslatici
