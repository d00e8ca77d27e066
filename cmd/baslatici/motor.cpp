/*
 * Builds and serves the engine's shared state. The constructor loads the settings, derives the
 * game folder from them, creates the HTTP client, seeds the status record and loads the protection
 * list. It also points each hook at its real operation. Every accessor takes mu only to copy or
 * replace one field, so callers work on copies outside the lock. baslat runs one update run at a
 * time on a detached task, and that task clears calisiyor and notifies bitti when it ends. bekle
 * and the destructor wait on that condition, so the engine outlives its run.
 */
#include "cmd/baslatici/motor.h"

#include <exception>
#include <thread>

#include "cmd/baslatici/guvenlik_liste.h"
#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/sahip.h"
#include "cmd/baslatici/surum.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/gunluk.h"

namespace baslatici {

Motor::Motor(const std::string& ayarDizinArg, const std::string& exeArg, std::vector<uint8_t> pubArg,
             bool yenilendiArg)
    : dizin(ayarDizinArg), ayarDizin(ayarDizinArg), exe(exeArg), pub(std::move(pubArg)), yenilendi(yenilendiArg) {
  // Settings must be read before the game folder, because oyunDizini derives it from them; until
  // then dizin holds the launcher folder set in the initializer list.
  cfg = ayarOku(ayarDizin);
  dizin = oyunDizini(ayarDizin, cfg);
  istemci = yeniIstemci();

  d.Asama = "kontrol";
  d.Mesaj = "Hazırlanıyor…";
  d.Baslatici = baslaticiSurum;
  d.Koruma = true;
  d.Otomatik = cfg.Otomatik;
  d.Adres = cfg.Adres;

  // The stored list's four parts feed listeKur here, inside the constructor, before any other task
  // can reach the engine, so no lock is taken.
  korumaDosya kayit = listeOku(ayarDizin);
  kor = listeKur(kayit.Taban, kayit.Yasak, kayit.IzinliDLL, kayit.YasakliMakine);
  sistem = koruma::YeniGercekSistem();

  kanca.oyunCalisiyor = oyunCalisiyor;
  kanca.korumaliBaslat = korumaliBaslat;
  kanca.yenidenBaslat = yenidenBaslat;
  kanca.cik = [](int kod) { ortak::Cik(kod); };
  kanca.vboxYolu = vboxYolu;
}

Motor::~Motor() {
  // Waits first for the update run and then for the owner game-server task, since both detached
  // tasks call into this object.
  bekle();
  sahipBekle();
}

Durum Motor::durum() {
  std::lock_guard<std::mutex> kilit(mu);
  Durum kopya = d;
  // Otomatik and Adres come from cfg, not from d, so a settings change shows in the next status
  // without anyone writing d.
  kopya.Otomatik = cfg.Otomatik;
  kopya.Adres = cfg.Adres;
  return kopya;
}

void Motor::ayarla(const std::function<void(Durum&)>& degisiklik) {
  std::lock_guard<std::mutex> kilit(mu);
  degisiklik(d);
}

void Motor::hata(const std::string& tur, const std::string& mesaj) {
  ortak::Loglaf("HATA [%s] %s", tur, mesaj);
  ayarla([&](Durum& s) {
    s.Asama = "hata";
    s.HataTuru = tur;
    s.Mesaj = mesaj;
    s.Hiz = 0;
  });
}

void Motor::baslat() {
  {
    std::lock_guard<std::mutex> kilit(mu);
    // A second call while a run is in progress returns at once; setting the flag under the lock
    // keeps two racing calls from both starting a task.
    if (calisiyor) return;
    calisiyor = true;
  }
  std::thread([this] {
    std::string beklenmeyen;
    bool patladi = false;
    try {
      if (kanca.calisYerine) {
        kanca.calisYerine();
      } else {
        calis();
      }
    } catch (const std::exception& e) {
      patladi = true;
      beklenmeyen = e.what();
    } catch (...) {
      patladi = true;
      beklenmeyen = "bilinmeyen hata";
    }
    if (patladi) hata("diger", ortak::bicim("Beklenmeyen hata: %v", beklenmeyen));
    // Notified under the lock: a waiter (the destructor among them) cannot see
    // the run as ended and go on before this task is done with the engine.
    std::lock_guard<std::mutex> kilit(mu);
    calisiyor = false;
    bitti.notify_all();
  }).detach();
}

bool Motor::calisiyorMu() {
  std::lock_guard<std::mutex> kilit(mu);
  return calisiyor;
}

void Motor::bekle() {
  std::unique_lock<std::mutex> kilit(mu);
  bitti.wait(kilit, [this] { return !calisiyor; });
}

Ayar Motor::ayarKopya() {
  std::lock_guard<std::mutex> kilit(mu);
  return cfg;
}

void Motor::ayarDegistir(const std::function<void(Ayar&)>& degisiklik, Ayar* kopya) {
  std::lock_guard<std::mutex> kilit(mu);
  degisiklik(cfg);
  if (kopya) *kopya = cfg;
}

koruma::Liste Motor::korumaListesi() {
  std::lock_guard<std::mutex> kilit(mu);
  return kor;
}

void Motor::korumaListesiAyarla(koruma::Liste l) {
  std::lock_guard<std::mutex> kilit(mu);
  kor = std::move(l);
}

void Motor::sistemAyarla(std::shared_ptr<koruma::Sistem> s) {
  std::lock_guard<std::mutex> kilit(mu);
  sistem = std::move(s);
}

std::shared_ptr<koruma::Sistem> Motor::sistemKopya() {
  std::lock_guard<std::mutex> kilit(mu);
  return sistem;
}

bool Motor::yenilendiMi() {
  std::lock_guard<std::mutex> kilit(mu);
  return yenilendi;
}

void Motor::yenilendiAyarla(bool v) {
  std::lock_guard<std::mutex> kilit(mu);
  yenilendi = v;
}

}  // namespace baslatici
