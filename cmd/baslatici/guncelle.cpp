// The update run: brings the game folder in line with the signed manifest and
// shows every step in the status record.
#include "cmd/baslatici/guncelle.h"

#include <algorithm>
#include <thread>

#include "cmd/baslatici/degistir.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/yol_kodla.h"

namespace baslatici {

namespace {

constexpr const char* kImzaMesaji =
    "Güncelleme imzası geçersiz. Bu sunucuya güvenilemez; adresi kontrol et veya yönetici ile görüş.";
constexpr const char* kUlasilamadiMesaji =
    "Güncelleme sunucusuna ulaşılamadı. Sunucu açık mı? Radmin VPN kullanıyorsan açık ve yeşil mi?";
constexpr const char* kOyunAcikMesaji =
    "Oyun şu an açık. Güncelleme için oyunu tamamen kapat ve “Tekrar dene”ye bas.";
constexpr int kDenemeSayisi = 3;

std::string kucuk(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The self-update test: when the manifest names a launcher whose digest differs
// from ours, replace ourselves. Returns true when the run must end here (only
// when a test hook let a successful self-update return).
bool baslaticiKontrol(Motor* m, const ortak::Manifest& man, const std::string& taban) {
  if (!man.Baslatici || m->yenilendiMi()) return false;
  std::string ozet;
  int64_t okunan = 0;
  if (!ortak::DosyaSha(m->exe, &ozet, &okunan).ok() || ozet == man.Baslatici->Sha256) return false;
  m->ayarla([](Durum& d) { d.Mesaj = "Patcher güncelleniyor…"; });
  Hata h = m->kendiniGuncelle(taban, *man.Baslatici);
  if (h.ok()) return true;
  ortak::Loglaf("baslatici guncellemesi basarisiz (devam ediliyor): %v", h);
  return false;
}

// Deletes the listed paths; unsafe ones, missing files and failures are passed
// over silently.
void silmeler(const std::string& dizin, const std::vector<std::string>& sil) {
  for (const std::string& yol : sil) {
    if (!ortak::GuvenliYol(yol)) continue;
    if (ortak::Sil(hedefYolu(dizin, yol)).ok()) ortak::Loglaf("silindi: %s", yol);
  }
}

// A swap cut short (the launcher killed between its moves) leaves backups that
// no later swap looks at: the entry is up to date by then, or its destination
// was missing and the new one came without a backup. Once every entry holds
// its verified content they are only litter.
void yedekleriSil(const std::string& dizin, const std::vector<ortak::Dosya>& dosyalar) {
  for (const ortak::Dosya& g : dosyalar) {
    std::string eski = hedefYolu(dizin, g.Yol) + ".yama_eski";
    if (ortak::VarMi(eski)) (void)ortak::Sil(eski);
  }
}

// Up to three attempts of one download, 1 and 2 seconds apart. Returns the
// last attempt's error, or success.
Hata indirDene(Motor* m, const std::string& adres, const std::string& part, Ilerleme* ilerleme,
               const ortak::Dosya& g) {
  Hata son;
  for (int deneme = 1; deneme <= kDenemeSayisi; ++deneme) {
    son = m->indir(adres, part, [ilerleme](int64_t c) { (*ilerleme)(c); }, g.Yol, g.Boyut, g.Sha256);
    if (son.ok()) return son;
    ortak::Loglaf("indirme hatasi (%s, deneme %d): %v", g.Yol, deneme, son);
    size_t bekleme = static_cast<size_t>(deneme - 1);
    if (deneme < kDenemeSayisi && bekleme < m->zaman.denemeBekleme.size()) {
      std::this_thread::sleep_for(m->zaman.denemeBekleme[bekleme]);
    }
  }
  return son;
}

// Downloads the entries into their part files and swaps them in. Ends the run
// in "hazir" or "hata".
void indirVeYerlestir(Motor* m, const ortak::Manifest& man, const std::string& taban,
                      const std::vector<ortak::Dosya>& liste, int64_t toplam) {
  const int64_t sayi = static_cast<int64_t>(liste.size());
  m->ayarla([&](Durum& d) {
    d.Asama = "indiriliyor";
    d.Mesaj = "Güncelleme indiriliyor…";
    d.Toplam = toplam;
    d.DosyaSayisi = sayi;
    d.Indirilen = 0;
  });
  Ilerleme ilerleme(m);
  ilerleme.basla();
  std::vector<std::string> partlar;
  partlar.reserve(liste.size());
  for (int64_t k = 0; k < sayi; ++k) {
    const ortak::Dosya& g = liste[static_cast<size_t>(k)];
    std::string hedef = hedefYolu(m->dizin, g.Yol);
    Hata h = ortak::KlasorOlustur(ortak::UstDizin(hedef));
    if (!h.ok()) {
      m->hata("disk", "Klasör oluşturulamadı: " + h.metin());
      return;
    }
    m->ayarla([&](Durum& d) {
      d.Dosya = g.Yol;
      d.DosyaNo = k + 1;
    });
    std::string part = hedef + ".yama_part";
    h = indirDene(m, taban + "/dosya/" + ortak::yolKodla(g.Yol), part, &ilerleme, g);
    if (!h.ok()) {
      if (h.disk()) {
        m->hata("disk", "Diske yazılamadı: " + h.metin());
      } else {
        m->hata("ulasilamadi",
                "Dosya indirilemedi (" + g.Yol + "). İnternet/VPN bağlantını kontrol edip tekrar dene.");
      }
      return;
    }
    ilerleme.dosyaBitti(g.Boyut);
    partlar.push_back(part);
  }
  m->ayarla([](Durum& d) {
    d.Mesaj = "Dosyalar yerleştiriliyor…";
    d.Hiz = 0;
  });
  Hata h = degistir(m->dizin, liste, partlar);
  if (!h.ok()) {
    m->hata("oyun_acik",
            "Dosyalar yerleştirilemedi (oyun veya başka bir program kullanıyor olabilir): " + h.metin());
    return;
  }
  yedekleriSil(m->dizin, man.Dosyalar);
  ortak::Loglaf("%d dosya guncellendi (surum %s)", sayi, man.Surum);
  m->ayarla([&](Durum& d) {
    d.Asama = "hazir";
    d.Mesaj = "Güncelleme tamamlandı. İyi eğlenceler!";
    d.Yuzde = 100;
    d.Guncellenen = sayi;
  });
}

}  // namespace

void Motor::calis() {
  // The self-update test is skipped only on the first run after a restart,
  // whichever way this run ends.
  struct YenilendiBitir {
    Motor* m;
    ~YenilendiBitir() { m->yenilendiAyarla(false); }
  } yenilendiBitir{this};

  ayarla([](Durum& d) {
    d.Asama = "kontrol";
    d.HataTuru.clear();
    d.Mesaj = "Güncellemeler kontrol ediliyor…";
    d.Dosya.clear();
    d.DosyaNo = d.DosyaSayisi = d.Yuzde = d.Indirilen = d.Toplam = d.Hiz = 0;
  });
  if (!ortak::KlasorMu(dizin)) {
    hata("oyun_yok", "Oyun klasörü bulunamadı: " + dizin);
    return;
  }
  std::vector<std::string> adresler = adresListesi(ayarKopya().Adres);
  if (adresler.empty()) {
    ayarla([](Durum& d) {
      d.Asama = "adres_gerekli";
      d.Mesaj = "Sunucu adresini gir.";
    });
    return;
  }

  ortak::Manifest man;
  std::string taban;
  Hata h = manifestAl(adresler, &man, &taban);
  if (!h.ok()) {
    if (h.imza()) {
      hata("imza", kImzaMesaji);
    } else {
      hata("ulasilamadi", kUlasilamadiMesaji);
      ortak::Loglaf("manifest hatasi: %v", h);
    }
    return;
  }
  korumaListeGuncelle(man, taban);
  ayarla([&](Durum& d) {
    d.Surum = man.Surum;
    d.Haberler = man.Haberler;
  });
  if (baslaticiKontrol(this, man, taban)) return;
  silmeler(dizin, man.Sil);

  for (const ortak::Dosya& g : man.Dosyalar) {
    if (!ortak::GuvenliYol(g.Yol)) {
      hata("diger", "Güncelleme listesinde geçersiz bir dosya yolu var: " + g.Yol);
      return;
    }
  }
  std::vector<ortak::Dosya> liste;
  int64_t toplam = 0;
  for (size_t i : degisenleriBul(dizin, man.Dosyalar)) {
    liste.push_back(man.Dosyalar[i]);
    toplam += man.Dosyalar[i].Boyut;
  }
  if (liste.empty()) {
    yedekleriSil(dizin, man.Dosyalar);
    ortak::Loglaf("her sey guncel (surum %s)", man.Surum);
    ayarla([](Durum& d) {
      d.Asama = "hazir";
      d.Mesaj = "Oyun güncel. İyi eğlenceler!";
      d.Yuzde = 100;
      d.Guncellenen = 0;
    });
    return;
  }
  if (oyunAcikMi()) {
    hata("oyun_acik", kOyunAcikMesaji);
    return;
  }
  indirVeYerlestir(this, man, taban, liste, toplam);
}

std::vector<std::string> oyunAdlari(const std::string& oyunExe) {
  std::vector<std::string> adlar;
  std::vector<std::string> gorulen;
  for (const std::string& ad : {oyunExe, std::string("Metin2Distribute.exe"), std::string("Quelsarn2.exe")}) {
    if (ad.empty()) continue;
    std::string k = kucuk(ad);
    if (std::find(gorulen.begin(), gorulen.end(), k) != gorulen.end()) continue;
    gorulen.push_back(k);
    adlar.push_back(ad);
  }
  return adlar;
}

bool Motor::oyunAcikMi() {
  for (const std::string& ad : oyunAdlari(ayarKopya().OyunExe)) {
    if (kanca.oyunCalisiyor(ad)) return true;
  }
  return false;
}

Ilerleme::Ilerleme(Motor* m, Saat saat) : m_(m), saat_(std::move(saat)) {
  if (!saat_) saat_ = [] { return std::chrono::steady_clock::now(); };
}

void Ilerleme::basla() {
  biten_ = 0;
  ornekZamani_ = saat_();
  ornekDegeri_ = 0;
}

void Ilerleme::operator()(int64_t c) {
  const auto simdi = saat_();
  m_->ayarla([&](Durum& d) {
    d.Indirilen = biten_ + c;
    if (d.Toplam > 0) d.Yuzde = d.Indirilen * 100 / d.Toplam;
    const auto gecen = simdi - ornekZamani_;
    if (gecen < std::chrono::milliseconds(500)) return;
    const double saniye = std::chrono::duration<double>(gecen).count();
    const auto hiz = static_cast<int64_t>(static_cast<double>(d.Indirilen - ornekDegeri_) / saniye);
    d.Hiz = d.Hiz == 0 ? hiz : (d.Hiz * 6 + hiz * 4) / 10;
    ornekZamani_ = simdi;
    ornekDegeri_ = d.Indirilen;
  });
}

}  // namespace baslatici
