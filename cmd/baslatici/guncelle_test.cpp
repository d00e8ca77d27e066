// The update run against the test patch server, in the real file system.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cmd/baslatici/guncelle.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "testdestek/guncelle_ortami.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {
namespace {

using Hal = testdestek::SahteYamaSunucu::Hal;
using std::chrono::milliseconds;

class GuncelleTest : public GuncelleOrtami {};

// A run with all three cases: a.txt already matches and is skipped, pack/b.epk has the same size
// but a different digest, "d e/ş.txt" has another size, and pack/alt/c.epk is new in a folder two
// levels deep. Only the three differing files are requested, and the run ends ready with the
// published version and news.
TEST_F(GuncelleTest, IcIceKlasorlerleMutluYol) {
  oyun->yaz("a.txt", "ayni");                   // up to date
  oyun->yaz("pack/b.epk", "ESKI");              // same size, other digest
  oyun->yaz("d e/ş.txt", "kisa");               // other size
  yayinla({{"a.txt", "ayni"}, {"pack/b.epk", "YENI"}, {"pack/alt/c.epk", "derin dosya"}, {"d e/ş.txt", "daha uzun icerik"}},
          {}, "v2", {"haber 1", "haber 2"});
  calistir();

  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hazir");
  EXPECT_EQ(d.HataTuru, "");
  EXPECT_EQ(d.Mesaj, "Güncelleme tamamlandı. İyi eğlenceler!");
  EXPECT_EQ(d.Yuzde, 100);
  EXPECT_EQ(d.Guncellenen, 3);
  EXPECT_EQ(d.DosyaSayisi, 3);
  EXPECT_EQ(d.DosyaNo, 3);
  // Dosya and DosyaNo still point at the last file handled after the run ends, here the third of
  // three.
  EXPECT_EQ(d.Dosya, "d e/ş.txt");
  // Only downloaded bytes count: "YENI" is 4, "derin dosya" is 11 and "daha uzun icerik" is 16, so
  // 31; the 4 bytes of the skipped a.txt are not part of it.
  EXPECT_EQ(d.Toplam, 4 + 11 + 16);
  EXPECT_EQ(d.Indirilen, d.Toplam);
  // The speed goes back to 0 once the run is over, even though bytes were moved.
  EXPECT_EQ(d.Hiz, 0);
  EXPECT_EQ(d.Surum, "v2");
  EXPECT_EQ(d.Haberler, (std::vector<std::string>{"haber 1", "haber 2"}));

  EXPECT_EQ(oyun->oku("a.txt"), "ayni");
  EXPECT_EQ(oyun->oku("pack/b.epk"), "YENI");
  EXPECT_EQ(oyun->oku("pack/alt/c.epk"), "derin dosya");
  EXPECT_EQ(oyun->oku("d e/ş.txt"), "daha uzun icerik");
  EXPECT_EQ(artiklar(), std::vector<std::string>{});
  // Requests follow manifest order and each path segment is percent-encoded: the space becomes %20
  // and ş its two UTF-8 bytes, while the slashes stay.
  EXPECT_EQ(dosyaIstekleri(), (std::vector<std::string>{"/dosya/pack/b.epk", "/dosya/pack/alt/c.epk",
                                                        "/dosya/d%20e/%C5%9F.txt"}));
  EXPECT_TRUE(gunluk->iceriyor("3 dosya guncellendi (surum v2)"));
  EXPECT_FALSE(m->yenilendiMi());
}

// With nothing to download, a running game is no obstacle; compare
// OyunAcikkenDegisenDosyaIndirilmez, where one changed file turns the same running game into an
// error.
TEST_F(GuncelleTest, YapilacakYoksaOyunAcikOlsaBileHazir) {
  oyun->yaz("a.txt", "bir");
  oyun->yaz("k/b.txt", "");
  yayinla({{"a.txt", "bir"}, {"k/b.txt", ""}}, {}, "v1");
  // A leftover count from an earlier run; the run must reset it to 0 rather than add to it.
  m->ayarla([](Durum& d) { d.Guncellenen = 7; });
  calisanOyun = "Metin2Distribute.exe";
  calistir();

  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hazir");
  EXPECT_EQ(d.Mesaj, "Oyun güncel. İyi eğlenceler!");
  EXPECT_EQ(d.Yuzde, 100);
  EXPECT_EQ(d.Guncellenen, 0);
  EXPECT_EQ(d.Toplam, 0);
  // A run with nothing to do writes exactly one log line.
  EXPECT_EQ(gunluk->satirlar(), std::vector<std::string>{"her sey guncel (surum v1)"});
  EXPECT_EQ(dosyaIstekleri(), std::vector<std::string>{});
}

// The deletion list removes files and empty folders inside the game folder. It skips, with no
// error and no log line, a path going up with "..", an absolute path, a missing file and a folder
// that still has content. Only actual removals are logged, in list order.
TEST_F(GuncelleTest, SilmelerGuvensizYollariSessizceAtlar) {
  oyun->yaz("eski.txt", "x");
  oyun->yaz("klasor/icinde.txt", "x");
  ASSERT_TRUE(ortak::KlasorOlustur(oyun->altYol("bos")).ok());
  oyun->yaz("dolu/kalsin.txt", "x");
  // A file outside the game folder that the "../disari.txt" entry must not reach.
  std::string disarida = ayar->yaz("disari.txt", "dokunma");
  yayinla({}, {"eski.txt", "../disari.txt", "yok.txt", "bos", "dolu", "klasor/icinde.txt", "/mutlak.txt"}, "v3");
  calistir();

  EXPECT_EQ(m->durum().Asama, "hazir");
  EXPECT_FALSE(ortak::VarMi(oyun->altYol("eski.txt")));
  EXPECT_FALSE(ortak::VarMi(oyun->altYol("bos")));
  EXPECT_FALSE(ortak::VarMi(oyun->altYol("klasor/icinde.txt")));
  EXPECT_TRUE(ortak::VarMi(oyun->altYol("dolu/kalsin.txt")));
  EXPECT_TRUE(ortak::VarMi(disarida));
  EXPECT_EQ(gunluk->satirlar(), (std::vector<std::string>{"silindi: eski.txt", "silindi: bos", "silindi: klasor/icinde.txt",
                                                         "her sey guncel (surum v3)"}));
}

// A bad path in the file list is reported only after the deletions have run, so sil.txt is already
// gone. iyi.txt, listed before the bad entry, is still never requested, so every path is checked
// before the first download.
TEST_F(GuncelleTest, DosyalardaGuvensizYolSilmelerdenSonraDigerHatasi) {
  oyun->yaz("sil.txt", "x");
  ortak::Manifest man = manifest({{"iyi.txt", "yeni"}}, {"sil.txt"}, "v4");
  // Added by hand after building the manifest, with size 1 and the digest of "k", because
  // publishing would not produce such a path.
  man.Dosyalar.push_back({"../kotu.txt", 1, ortak::Sha256Hex("k")});
  sunucu->manifestAyarla(man);
  calistir();

  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hata");
  EXPECT_EQ(d.HataTuru, "diger");
  EXPECT_EQ(d.Mesaj, "Güncelleme listesinde geçersiz bir dosya yolu var: ../kotu.txt");
  EXPECT_FALSE(ortak::VarMi(oyun->altYol("sil.txt")));
  EXPECT_FALSE(ortak::VarMi(oyun->altYol("iyi.txt")));
  EXPECT_EQ(dosyaIstekleri(), std::vector<std::string>{});
  EXPECT_EQ(gunluk->satirlar(), (std::vector<std::string>{
                                   "silindi: sil.txt",
                                   "HATA [diger] Güncelleme listesinde geçersiz bir dosya yolu var: ../kotu.txt"}));
}

TEST_F(GuncelleTest, OyunAcikkenDegisenDosyaIndirilmez) {
  yayinla({{"a.txt", "yeni"}}, {}, "v1");
  // A fixed game name, not the settings' executable, is enough to count as the game running.
  calisanOyun = "Quelsarn2.exe";
  calistir();
  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hata");
  EXPECT_EQ(d.HataTuru, "oyun_acik");
  EXPECT_EQ(d.Mesaj, "Oyun şu an açık. Güncelleme için oyunu tamamen kapat ve “Tekrar dene”ye bas.");
  EXPECT_EQ(dosyaIstekleri(), std::vector<std::string>{});
  EXPECT_FALSE(ortak::VarMi(oyun->altYol("a.txt")));
}

// The server fails the first two downloads with 500 and serves the third. The waits come from
// denemeBekleme: 60 ms after the first failure and 180 ms after the second, which gives three file
// requests in total.
TEST_F(GuncelleTest, IkiKezBasarisizUcuncudeBasarili) {
  yayinla({{"a.txt", "icerik"}}, {}, "v1");
  m->zaman.denemeBekleme = {milliseconds(60), milliseconds(180)};
  // Downloads begin right after the game-running test: from there on the
  // server fails twice.
  oyunSorgusundaHal(Hal::durum500, 2);
  std::vector<std::chrono::steady_clock::time_point> anlar;
  // The listener records when each "indirme hatasi" line is logged so the gaps between attempts
  // can be measured afterwards.
  int dinleyici = ortak::GunlukDinleyiciEkle([&](const std::string& s) {
    if (s.rfind("indirme hatasi", 0) == 0) anlar.push_back(std::chrono::steady_clock::now());
  });
  calistir();
  // anlar is captured by reference, so the listener is removed before the checks read anlar.
  ortak::GunlukDinleyiciKaldir(dinleyici);
  auto bitti = std::chrono::steady_clock::now();

  EXPECT_EQ(m->durum().Asama, "hazir");
  EXPECT_EQ(oyun->oku("a.txt"), "icerik");
  EXPECT_EQ(gunluk->say("indirme hatasi (a.txt, deneme 1): sunucu cevabi: 500"), 1);
  EXPECT_EQ(gunluk->say("indirme hatasi (a.txt, deneme 2): sunucu cevabi: 500"), 1);
  EXPECT_EQ(gunluk->say("indirme hatasi"), 2);
  EXPECT_EQ(dosyaIstekleri().size(), 3u);
  ASSERT_EQ(anlar.size(), 2u);
  // The second failure comes at least 60 ms after the first. The run ends at least 180 ms after
  // the second failure, since that wait comes before the third attempt.
  EXPECT_GE(anlar[1] - anlar[0], milliseconds(60));
  EXPECT_GE(bitti - anlar[1], milliseconds(180));
}

// After three failed attempts the run stops, and the kind of the last failure picks the error
// type. A 500 from the server gives "ulasilamadi" with a fixed text, and a part file that cannot
// be written gives "disk". The target file is never created in either case.
TEST_F(GuncelleTest, UcBasarisizDenemeTurunuSonHataBelirler) {
  struct Durum {
    const char* ad;
    bool partKlasor;  // the part file's place is taken by a folder: writing fails locally
    const char* tur;
    const char* mesajBasi;
  } durumlar[] = {
      {"sunucu", false, "ulasilamadi",
       "Dosya indirilemedi (pack/a.epk). İnternet/VPN bağlantını kontrol edip tekrar dene."},
      {"disk", true, "disk", "Diske yazılamadı: "},
  };
  for (const Durum& c : durumlar) {
    SCOPED_TRACE(c.ad);
    // Each case starts in a fresh environment so that files, log lines and request counts from the
    // other case do not carry over.
    YeniOrtam();
    yayinla({{"pack/a.epk", "icerik"}}, {}, "v1");
    if (c.partKlasor) {
      oyun->yaz("pack/a.epk.yama_part/dolu", "x");
    } else {
      // With -1 the server fails here on all three attempts.
      oyunSorgusundaHal(Hal::durum500, -1);
    }
    calistir();
    baslatici::Durum d = m->durum();
    EXPECT_EQ(d.Asama, "hata");
    EXPECT_EQ(d.HataTuru, c.tur);
    EXPECT_EQ(d.Mesaj.rfind(c.mesajBasi, 0), 0u) << d.Mesaj;
    EXPECT_EQ(d.Dosya, "pack/a.epk");
    EXPECT_EQ(d.DosyaNo, 1);
    EXPECT_EQ(d.Hiz, 0);
    EXPECT_EQ(gunluk->say("indirme hatasi (pack/a.epk, deneme "), 3);
    EXPECT_FALSE(ortak::VarMi(oyun->altYol("pack/a.epk")));
  }
}

// Zero-size files still have to be created and are counted in Guncellenen. Because their total is
// 0 bytes, the percentage stays 0 during the run and becomes 100 only at "hazir".
TEST_F(GuncelleTest, HepsiSifirBoyutluysaToplamSifir) {
  yayinla({{"bos1.dat", ""}, {"k/bos2.dat", ""}}, {}, "v1");
  std::vector<int64_t> yuzdeler;
  // Only the statuses before "hazir": the run sets 100 there while it is still
  // going, and the watcher may see that.
  ilerlemeGozle([&](const Durum& d) {
    if (d.Asama != "hazir") yuzdeler.push_back(d.Yuzde);
  });
  calistir();
  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hazir");
  EXPECT_EQ(d.Toplam, 0);
  EXPECT_EQ(d.Indirilen, 0);
  EXPECT_EQ(d.Yuzde, 100);
  EXPECT_EQ(d.Guncellenen, 2);
  EXPECT_TRUE(ortak::VarMi(oyun->altYol("bos1.dat")));
  EXPECT_EQ(oyun->oku("k/bos2.dat"), "");
  for (int64_t y : yuzdeler) EXPECT_EQ(y, 0);
}

// Four ways a run ends before any file request: a missing game folder, an address that is only
// blanks and commas, an envelope with an invalid signature, and a closed server. The blank address
// leads to "adres_gerekli" with no error type rather than to an error.
TEST_F(GuncelleTest, ErkenBitenCalismalar) {
  struct Durum {
    const char* ad;
    std::function<void(GuncelleTest*)> hazirla;
    const char* asama;
    const char* tur;
    const char* mesaj;
    const char* gunlukBasi;
  } durumlar[] = {
      {"oyun klasoru yok", [](GuncelleTest* t) { t->ayarYaz("yama_adresi=" + t->sunucu->taban(), t->ayar->altYol("yok")); },
       "hata", "oyun_yok", nullptr, nullptr},
      {"adres yok", [](GuncelleTest* t) { t->ayarYaz("yama_adresi= , ,", t->oyun->yol()); }, "adres_gerekli", "",
       "Sunucu adresini gir.", nullptr},
      {"imza", [](GuncelleTest* t) { t->sunucu->zarfAyarla(R"({"manifest":"{}","imza":"AAAA"})"); }, "hata", "imza",
       "Güncelleme imzası geçersiz. Bu sunucuya güvenilemez; adresi kontrol et veya yönetici ile görüş.", nullptr},
      {"ulasilamadi",
       [](GuncelleTest* t) { t->ayarYaz("yama_adresi=" + testdestek::kapaliAdres(), t->oyun->yol()); }, "hata",
       "ulasilamadi",
       "Güncelleme sunucusuna ulaşılamadı. Sunucu açık mı? Radmin VPN kullanıyorsan açık ve yeşil mi?",
       "manifest hatasi: "},
  };
  for (const Durum& c : durumlar) {
    SCOPED_TRACE(c.ad);
    YeniOrtam();
    yayinla({{"a.txt", "x"}}, {}, "v1");
    c.hazirla(this);
    motorKur(true);
    calistir();
    baslatici::Durum d = m->durum();
    EXPECT_EQ(d.Asama, c.asama);
    EXPECT_EQ(d.HataTuru, c.tur);
    if (c.mesaj) {
      EXPECT_EQ(d.Mesaj, c.mesaj);
    } else {
      // Only the missing-folder case has a null message, because its text includes the folder path
      // and is built here from dizin.
      EXPECT_EQ(d.Mesaj, "Oyun klasörü bulunamadı: " + m->dizin);
    }
    if (c.gunlukBasi) {
      std::vector<std::string> s = gunluk->satirlar();
      ASSERT_FALSE(s.empty());
      // For the unreachable server the last log line must begin with "manifest hatasi: ".
      EXPECT_EQ(s.back().rfind(c.gunlukBasi, 0), 0u) << s.back();
    }
    EXPECT_EQ(dosyaIstekleri(), std::vector<std::string>{});
    EXPECT_FALSE(m->yenilendiMi());  // cleared on every way out
  }
}

// A file named "pack" blocks the folder that pack/a.epk needs. This gives a "disk" error before
// any download, so folders are made before files are fetched.
TEST_F(GuncelleTest, KlasorOlusturulamazsaDisk) {
  oyun->yaz("pack", "bir dosya, klasor degil");
  yayinla({{"pack/a.epk", "x"}}, {}, "v1");
  calistir();
  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hata");
  EXPECT_EQ(d.HataTuru, "disk");
  EXPECT_EQ(d.Mesaj.rfind("Klasör oluşturulamadı: ", 0), 0u) << d.Mesaj;
  EXPECT_EQ(dosyaIstekleri(), std::vector<std::string>{});
}

// The backup path of b.txt is blocked, so placing the downloaded files fails. The failure is
// reported as "oyun_acik", and a.txt, already replaced, gets its old content back.
TEST_F(GuncelleTest, YerlestirmeBasarisizsaOyunAcikVeEskilerGeriGelir) {
  oyun->yaz("a.txt", "eski a");
  oyun->yaz("b.txt", "eski b");
  // The backup place of b is taken by a folder that cannot be removed.
  oyun->yaz("b.txt.yama_eski/dolu", "x");
  yayinla({{"a.txt", "yeni a"}, {"b.txt", "yeni b"}}, {}, "v1");
  calistir();
  Durum d = m->durum();
  EXPECT_EQ(d.Asama, "hata");
  EXPECT_EQ(d.HataTuru, "oyun_acik");
  EXPECT_EQ(d.Mesaj.rfind("Dosyalar yerleştirilemedi (oyun veya başka bir program kullanıyor olabilir): ", 0), 0u)
      << d.Mesaj;
  EXPECT_EQ(oyun->oku("a.txt"), "eski a");
  EXPECT_EQ(oyun->oku("b.txt"), "eski b");
  EXPECT_EQ(oyun->oku("b.txt.yama_part"), "yeni b");  // kept for the next run
}

// A file with the same size but a different digest is fetched whole. Of the two recorded requests,
// the second is the file's, and it has no range, so the old bytes are not taken as a partial
// download to resume.
TEST_F(GuncelleTest, AyniBoyutFarkliOzetBastanIndirilir) {
  oyun->yaz("a.txt", "0123456789");
  yayinla({{"a.txt", "abcdefghij"}}, {}, "v1");
  calistir();
  EXPECT_EQ(oyun->oku("a.txt"), "abcdefghij");
  std::vector<testdestek::SahteYamaSunucu::Kayit> k = sunucu->istekler();
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[1].aralik, "");
}

}  // namespace
}  // namespace baslatici
