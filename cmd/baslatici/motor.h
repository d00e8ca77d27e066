// Motor: the engine, the one object that holds the launcher's shared state: the
// settings, the status record the page shows, the HTTP client for the patch
// server, the signature key, and the protection list with the system queries.
//
// Thread-safety: `mu` guards d, cfg, calisiyor, kor and sistem. It is held only
// to copy a record or apply one short change; no file or network work happens
// under it. dizin, ayarDizin, exe, pub, istemci, port, token and the hooks do
// not change once start-up has handed the engine to other tasks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cmd/baslatici/ayar.h"
#include "cmd/baslatici/durum.h"
#include "internal/koruma/koruma.h"
#include "internal/koruma/sistem.h"
#include "internal/ortak/hata.h"
#include "internal/ortak/manifest.h"

namespace baslatici {

using ortak::Hata;

class Istemci;  // the HTTP client for the patch server (istemci.h)

// Waits and limits that tests shorten. The defaults are the product's.
struct Zamanlar {
  std::chrono::milliseconds manifestSiniri{20000};      // whole manifest exchange
  std::chrono::milliseconds hareketsizlik{30000};       // download inactivity
  std::vector<std::chrono::milliseconds> denemeBekleme{std::chrono::milliseconds(1000),
                                                       std::chrono::milliseconds(2000)};
  std::chrono::milliseconds yenidenBaslatBekleme{300};  // self-update, before exit
  std::chrono::milliseconds sunucuBekleme{300000};      // owner: game-server wait
  std::chrono::milliseconds sunucuAralik{3000};         // owner: between probes
  std::chrono::milliseconds oyunBaglanma{2000};         // owner: game-port connect limit
  std::chrono::milliseconds oyunOkuma{2000};            // owner: game-port read deadline
  std::chrono::milliseconds yamaIlkYoklama{1000};       // owner: patch server already listening?
  std::chrono::milliseconds yamaYoklama{500};           // owner: one probe after its start
  std::chrono::milliseconds yamaYoklamaAralik{500};     // owner: after a failed probe
  int yamaYoklamaSayisi = 30;                           // owner: probes after its start
  std::chrono::milliseconds vmListeSiniri{30000};       // owner: "list runningvms"
  std::chrono::milliseconds vmBaslatSiniri{90000};      // owner: "startvm"
};

// Calls into the system that tests replace with recorders. Each defaults to the
// real operation (sys.h).
struct Kancalar {
  std::function<bool(const std::string& ad)> oyunCalisiyor;
  std::function<Hata(const std::string& oyunDizin, const std::string& oyun, const std::string& baslatici)>
      korumaliBaslat;
  std::function<Hata(const std::string& yol, const std::string& port, const std::string& token)>
      yenidenBaslat;
  // The pre-launch protection check; when empty, Motor::korumaOnKontrol runs.
  std::function<std::string(std::vector<koruma::Bulgu>* bulgular)> korumaOnKontrol;
  // Ends the process (the real one never returns).
  std::function<void(int kod)> cik;
  // Replaces the update run itself (tests of the run-at-a-time rule).
  std::function<void()> calisYerine;
  // Full path of VirtualBox's tool, "" when not found (owner mode).
  std::function<std::string()> vboxYolu;
  // Renames a file during the self-update; empty means ortak::YenidenAdlandir.
  std::function<Hata(const std::string& eski, const std::string& yeni)> yenidenAdlandir;
};

class Motor {
 public:
  // Builds the engine for the launcher folder (yeniMotor).
  Motor(const std::string& ayarDizin, const std::string& exe, std::vector<uint8_t> pub, bool yenilendi);
  ~Motor();
  Motor(const Motor&) = delete;
  Motor& operator=(const Motor&) = delete;

  // --- status (this engine) ---
  // A copy of the status with Otomatik and Adres from the current settings.
  Durum durum();
  // Applies one short change to the status under the lock.
  void ayarla(const std::function<void(Durum&)>& degisiklik);
  // Logs "HATA [kind] message" and sets the phase "hata".
  void hata(const std::string& tur, const std::string& mesaj);
  // Starts an update run on a background task unless one is running.
  void baslat();
  // True while an update run is in progress.
  bool calisiyorMu();
  // Waits until no update run is in progress (tests).
  void bekle();

  // Settings under the lock.
  Ayar ayarKopya();
  void ayarDegistir(const std::function<void(Ayar&)>& degisiklik, Ayar* kopya);

  // --- update ---
  // One update run.
  void calis();
  bool oyunAcikMi();
  // Fetches and verifies the manifest from the first address that delivers one.
  Hata manifestAl(const std::vector<std::string>& adresler, ortak::Manifest* m, std::string* adres);
  // Downloads one file into its part file, resuming, checking size and digest.
  Hata indir(const std::string& adres, const std::string& partYol,
             const std::function<void(int64_t)>& ilerleme, const std::string& yol, int64_t boyut,
             const std::string& ozet);
  // Replaces the running executable; returns only on failure.
  Hata kendiniGuncelle(const std::string& taban, const ortak::Dosya& giris);

  // --- protection ---
  void korumaListeGuncelle(const ortak::Manifest& m, const std::string& adres);
  // The pre-launch check; the message is empty exactly when nothing was found.
  std::string korumaOnKontrol(std::vector<koruma::Bulgu>* bulgular);
  koruma::Liste korumaListesi();
  void korumaListesiAyarla(koruma::Liste l);

  // --- owner mode ---
  void sahipBaslat();
  void sahipVM();
  void sahipYama();
  void sunucuAyarla(const std::string& durum, const std::string& mesaj);
  // The game server task of the owner start-up: virtual machine, then the wait
  // for the game port. Runs on a task of its own.
  void oyunSunucusuGorevi();
  // Waits until the game server task has ended (tests; the destructor).
  void sahipBekle();

  // Fields fixed after start-up.
  std::string dizin;      // game folder
  std::string ayarDizin;  // launcher folder
  std::string exe;        // own executable
  std::vector<uint8_t> pub;
  std::string port;
  std::string token;
  std::shared_ptr<Istemci> istemci;
  Zamanlar zaman;
  Kancalar kanca;

  // The protection list and the system queries under the lock.
  void sistemAyarla(std::shared_ptr<koruma::Sistem> s);
  std::shared_ptr<koruma::Sistem> sistemKopya();
  // The self-update test is skipped while this is true (first run after a restart).
  bool yenilendiMi();
  void yenilendiAyarla(bool v);

 private:
  std::mutex mu;
  std::condition_variable bitti;  // signalled when a run ends
  Durum d;
  Ayar cfg;
  bool calisiyor = false;
  bool sahipCalisiyor = false;  // the game server task runs; signalled through bitti
  bool yenilendi = false;  // read and cleared only by the update run
  koruma::Liste kor;
  std::shared_ptr<koruma::Sistem> sistem;
};

}  // namespace baslatici
