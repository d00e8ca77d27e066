// The launcher's platform layer: its own path and process identifier, starting
// other programs (the game, the guard process, the restarted launcher, the
// patch server, VirtualBox's tool, the task list) and the interface window.
// sys_windows.cpp implements it with Win32 calls, sys_linux.cpp with /proc and
// fork/exec. Thread-safety: every function may be called from any task.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/ortak/hata.h"

namespace baslatici {

using ortak::Hata;

// Path of the running executable with symbolic links resolved (the unresolved
// path when resolving fails).
Hata kendiYolu(std::string* yol);

// This process's identifier.
uint32_t surecNo();

// The command-line arguments after the program name, as UTF-8 texts.
std::vector<std::string> komutSatiri(int argc, char** argv);

// Writes to the standard output or error handle the process inherited, also in
// a windowed program that has no console.
void standartCikti(const std::string& metin);
void standartHata(const std::string& metin);

// Opens the game through the shell (verb "open"); does not wait.
Hata oyunuAc(const std::string& klasor, const std::string& program);

// Starts the launcher itself elevated and hidden as the guard process with
// "-koruma -oyun <oyun> -oyundizin <oyunDizin>".
Hata korumaliBaslat(const std::string& oyunDizin, const std::string& oyun, const std::string& baslatici);

// True when a process with this image name runs (letter case ignored); any
// failure of the query reads as false.
bool oyunCalisiyor(const std::string& ad);

// Starts the launcher at yol detached with "-yenilendi -port P -token T -pencere=false".
Hata yenidenBaslat(const std::string& yol, const std::string& port, const std::string& token);

// Starts a program hidden in the background; a task reaps it. Does not wait.
Hata arkaplanBaslat(const std::string& klasor, const std::string& program,
                    const std::vector<std::string>& argumanlar);

// Runs a program hidden and waits for it, at most sinir; the output (standard
// output and error together) comes back in every case.
Hata gizliCalistir(std::chrono::milliseconds sinir, const std::string& program,
                   const std::vector<std::string>& argumanlar, std::string* cikti);

// A started process that can be waited for.
class BeklenenSurec {
 public:
  virtual ~BeklenenSurec() = default;
  // Blocks until the process ends.
  virtual void bekle() = 0;
};

// Opens the interface address in an app-mode browser window. Exactly one of:
// a process and no error; no process and the note "varsayilan tarayici acildi"
// (as the error's text); no process and the error of the fallback start.
Hata tarayiciAc(const std::string& adres, std::unique_ptr<BeklenenSurec>* surec);

}  // namespace baslatici
