// The watch of the running game (Izle).
#include <set>
#include <thread>

#include "internal/koruma/izle.h"
#include "internal/koruma/kontrol_ic.h"

namespace koruma {

namespace {

using Saat = std::chrono::steady_clock;

void varsayilanlar(IzleAyar* a) {
  if (a->Aralik.count() <= 0) a->Aralik = kVarsayilanAralik;
  if (a->ModulHer <= 0) a->ModulHer = kVarsayilanModulHer;
  if (a->OyunBekleme.count() <= 0) a->OyunBekleme = kVarsayilanOyunBekleme;
  if (a->KayipSure.count() <= 0) a->KayipSure = kVarsayilanKayipSure;
}

}  // namespace

std::optional<Bulgu> Izle(Sistem& s, IzleAyar a) {
  varsayilanlar(&a);
  std::set<std::string> oyunAdlari;
  for (const std::string& ad : a.OyunAdlari) {
    std::string k = kucult(ad);
    if (!k.empty()) oyunAdlari.insert(k);  // an empty name would take unnamed processes for the game
  }

  const Saat::time_point baslangic = Saat::now();
  bool goruldu = false;
  bool kayipVar = false;  // a time of the game's disappearance is noted
  Saat::time_point kayip{};
  bool listeHatasiYazildi = false;

  for (long dongu = 0;; ++dongu) {
    std::vector<Surec> surecler;
    Hata sh = s.Surecler(&surecler);
    // A failed listing sees no game: the timers go on, so a listing that keeps
    // failing cannot keep the guard alive for ever. Its first failure in a row
    // is logged.
    if (!sh.ok()) {
      if (!listeHatasiYazildi) logf(a.Gunluk, "surec listesi alinamadi: %v", sh);
      listeHatasiYazildi = true;
    } else {
      listeHatasiYazildi = false;
    }
    std::vector<uint32_t> oyunlar;
    for (const Surec& p : surecler) {
      if (oyunAdlari.count(kucult(p.Ad)) > 0) oyunlar.push_back(p.PID);
    }

    Saat::time_point simdi = Saat::now();
    if (!oyunlar.empty()) {
      goruldu = true;
      kayipVar = false;
    } else if (!goruldu) {
      if (simdi - baslangic >= a.OyunBekleme) {
        logf(a.Gunluk, "oyun hic acilmadi, izleme bitti");
        return std::nullopt;
      }
    } else {
      if (!kayipVar) {
        kayip = simdi;
        kayipVar = true;
      }
      if (simdi - kayip >= a.KayipSure) {
        logf(a.Gunluk, "oyun kapandi, izleme bitti");
        return std::nullopt;
      }
    }

    std::vector<Bulgu> bulgular;
    if (sh.ok()) (void)surecleriTara(surecler, s, a.KendiPID, a.Kurallar, &bulgular);
    if (dongu % a.ModulHer == 0) {
      for (uint32_t pid : oyunlar) {
        std::vector<Bulgu> mb;
        Hata mh = TaraModul(s, a.OyunDizin, pid, a.Kurallar, &mb);
        if (!mh.ok() && dongu == 0) logf(a.Gunluk, "modul listesi alinamadi (pid %d): %v", pid, mh);
        bulgular.insert(bulgular.end(), mb.begin(), mb.end());
      }
    }

    if (!bulgular.empty()) {
      const Bulgu& b = bulgular.front();
      logf(a.Gunluk, "TESPIT: %s", b.String());
      for (uint32_t pid : oyunlar) {
        Hata kh = s.Sonlandir(pid);
        if (!kh.ok()) logf(a.Gunluk, "oyun kapatilamadi (pid %d): %v", pid, kh);
      }
      if (a.RaporEt) a.RaporEt(b.Tur, b.Ad, b.PID, b.Neden);
      return b;
    }
    std::this_thread::sleep_for(a.Aralik);
  }
}

}  // namespace koruma
