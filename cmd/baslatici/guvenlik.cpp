// The guard process, its request check and its security log, and the
// launcher's pre-launch check.
#include "cmd/baslatici/guvenlik.h"

#include <mutex>

#include "cmd/baslatici/guvenlik_liste.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/oyun.h"
#include "cmd/baslatici/surum.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/json.h"

namespace baslatici {

namespace {

// The title of the message boxes that report findings; a failed game start uses a shorter title.
constexpr const char* kKorumaBaslik = "Dorvanix Hile Koruması";

// '/' always separates path elements; '\\' does so only under Windows rules.
bool ayirici(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

// It returns the text after the last separator, the whole string when there is none, and an empty
// string when the path ends in a separator. For example "C:\\oyun\\x.exe" gives "x.exe" under
// Windows rules but stays whole under the other rules.
std::string sonEleman(const std::string& yol, bool windows) {
  size_t i = yol.size();
  while (i > 0 && !ayirici(yol[i - 1], windows)) --i;
  return yol.substr(i);
}

// Under Windows rules "\\\\host\\..." and "C:/..." are absolute, while "C:x.exe" and "C:" are not
// because the third character must be a separator.
bool mutlak(const std::string& yol, bool windows) {
  if (!windows) return !yol.empty() && yol.front() == '/';
  if (yol.size() >= 2 && ayirici(yol[0], true) && ayirici(yol[1], true)) return true;
  char c = yol.empty() ? 0 : yol[0];
  bool harf = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return yol.size() >= 3 && harf && yol[1] == ':' && ayirici(yol[2], true);
}

// It trims the six ASCII whitespace characters at both ends; here it removes the newline ending
// each security log line.
std::string kirp(const std::string& s) {
  auto bosluk = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t b = 0, e = s.size();
  while (b < e && bosluk(s[b])) ++b;
  while (e > b && bosluk(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> metinler(const std::vector<koruma::Bulgu>& bulgular) {
  std::vector<std::string> v;
  for (const koruma::Bulgu& b : bulgular) v.push_back(b.String());
  return v;
}

}  // namespace

std::vector<std::string> oyunAdlari(const Ayar& a) {
  return {a.OyunExe, "Metin2Distribute.exe", "Quelsarn2.exe"};
}

bool korumaIstegiGecerli(const std::string& oyun, const std::string& oyunDizin,
                         const std::vector<std::string>& adlar, bool windows) {
  std::string ad = sonEleman(oyun, windows);
  bool bilinen = false;
  // An empty last element never matches, even against an empty name, and the comparison ignores
  // letter case, so "QUELSARN2.EXE" is accepted.
  for (const std::string& a : adlar) bilinen = bilinen || (!ad.empty() && ortak::HarfDuyarsizEsit(ad, a));
  return bilinen && mutlak(oyun, windows) && !oyunDizin.empty();
}

koruma::GunlukFn guvenlikGunluk(const std::string& klasor) {
  std::string yol = ortak::YolBirlestir(klasor, "guvenlik.log");
  ortak::DosyaBilgisi b;
  // The size is checked once, when the logger is made, not on every line. A file over the limit is
  // deleted so that the log starts over, and a failed query leaves the file as it is.
  if (ortak::DosyaBilgiAl(yol, &b).ok() && b.var && !b.klasor && b.boyut > kGuvenlikGunlukSiniri) {
    (void)ortak::Sil(yol);
  }
  return [yol](std::string_view kalip, const std::vector<ortak::BicimArg>& argumanlar) {
    // The line keeps its newline for the file; the launcher's log gets it trimmed.
    std::string satir = yerelTarihSaat() + " " + ortak::bicimUygula(kalip, argumanlar) + "\n";
    ortak::Logla(kirp(satir));
    (void)dosyayaEkle(yol, satir);  // an unopenable file leaves the line in the launcher's log alone
  };
}

void korumaCalistir(const korumaOrtam& ortam, const std::string& baslatici, const std::string& oyun,
                    const std::string& oyunDizin) {
  std::string dizin = ortak::UstDizin(baslatici);
  Ayar ayar = ayarOku(dizin);
  koruma::GunlukFn gunluk = guvenlikGunluk(dizin);
  std::vector<std::string> adlar = oyunAdlari(ayar);

  // A rejected request writes this one line and starts nothing, not even the pre-check.
  if (!korumaIstegiGecerli(oyun, oyunDizin, adlar, windowsYolKurali())) {
    koruma::logf(gunluk, "gecersiz koruma istegi reddedildi: %q", oyun);
    return;
  }

  auto mesajKutusu = ortam.mesajKutusu ? ortam.mesajKutusu : koruma::MesajKutusu;
  std::shared_ptr<koruma::Sistem> sistem = ortam.sistem ? ortam.sistem : koruma::YeniGercekSistem();
  uint32_t kendi = ortam.kendiPID != 0 ? ortam.kendiPID : surecNo();

  korumaDosya dosya = listeOku(dizin);
  koruma::Liste liste = listeKur(dosya.Taban, dosya.Yasak, dosya.IzinliDLL, dosya.YasakliMakine);
  const std::string taban = dosya.Taban;
  koruma::logf(gunluk, "koruma basladi (pid %d), oyun: %s", kendi, oyun);

  std::string makine;
  // Any finding in the pre-check blocks the game before it starts.
  std::vector<koruma::Bulgu> bulgular = koruma::OnKontrol(*sistem, oyunDizin, kendi, liste, &makine);
  if (!bulgular.empty()) {
    koruma::logf(gunluk, "OYUN ENGELLENDI (makine %s): %v", makine, metinler(bulgular));
    mesajKutusu(kKorumaBaslik, koruma::Mesaj(bulgular));
    return;
  }

  auto dogrudan = ortam.dogrudanBaslat ? ortam.dogrudanBaslat : oyunuDogrudanBaslat;
  ortak::Hata h = dogrudan(oyun, oyunDizin);
  if (!h.ok()) {
    koruma::logf(gunluk, "oyun dogrudan acilamadi (%v), Windows ile aciliyor", h);
    // The fallback takes its arguments in the other order, folder first, and the user is told only
    // when both starts fail.
    auto kabukla = ortam.kabuklaAc ? ortam.kabuklaAc : oyunuAc;
    ortak::Hata kh = kabukla(oyunDizin, oyun);
    if (!kh.ok()) {
      mesajKutusu("Dorvanix", "Oyun başlatılamadı: " + kh.metin());
      return;
    }
  }

  std::string id;
  // A failed query empties the ID, which turns reporting off.
  if (!sistem->MakineID(&id).ok()) id.clear();
  std::shared_ptr<koruma::HttpPostaci> postaci = ortam.postaci;
  if (!postaci) postaci = koruma::YeniHttpPostaci(kRaporSuresi);

  koruma::IzleAyar ia;
  ia.OyunDizin = oyunDizin;
  ia.OyunAdlari = adlar;
  ia.Kurallar = liste;
  ia.KendiPID = kendi;
  ia.Aralik = ortam.aralik;
  ia.ModulHer = ortam.modulHer;
  ia.OyunBekleme = ortam.oyunBekleme;
  ia.KayipSure = ortam.kayipSure;
  ia.Gunluk = gunluk;
  // The callback captures taban, id and postaci by reference, which holds because Izle returns
  // before this function does. The PID and the last argument are not used.
  ia.RaporEt = [&](const std::string& tur, const std::string& ad, uint32_t, const std::string&) {
    if (taban.empty() || id.empty()) return;
    ortak::Hata rh = koruma::RaporGonder(*postaci, taban, id, tur, ad, baslaticiSurum);
    koruma::logf(gunluk, "rapor sunucuya gonderildi: hata=%v", rh);
  };
  // Izle blocks until the watch ends; a finding is shown with a note that the game was closed.
  std::optional<koruma::Bulgu> bulgu = koruma::Izle(*sistem, ia);
  if (bulgu) mesajKutusu(kKorumaBaslik, koruma::Mesaj({*bulgu}) + "\n\nOyun kapatıldı.");
  koruma::logf(gunluk, "koruma bitti");
}

void korumaModu(const std::string& baslatici, const std::string& oyun, const std::string& oyunDizin) {
  korumaCalistir(korumaOrtam{}, baslatici, oyun, oyunDizin);
}

// The rules and the system are copied under mu so that the check itself runs without the lock;
// without a system the real one is used. It returns an empty string when there are no findings,
// and the message otherwise.
std::string Motor::korumaOnKontrol(std::vector<koruma::Bulgu>* bulgular) {
  koruma::Liste l;
  std::shared_ptr<koruma::Sistem> s;
  {
    std::lock_guard<std::mutex> kilit(mu);
    l = kor;
    s = sistem;
  }
  if (!s) s = koruma::YeniGercekSistem();
  std::string makine;
  *bulgular = koruma::OnKontrol(*s, dizin, surecNo(), l, &makine);
  return bulgular->empty() ? "" : koruma::Mesaj(*bulgular);
}

}  // namespace baslatici
