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

// Opens the game through the shell (verb "open") with its folder as the working
// folder; does not wait. On Linux a Windows ".exe" goes to wine when wine is on
// the search path, anything else to xdg-open.
Hata oyunuAc(const std::string& klasor, const std::string& program);

// Starts the launcher itself elevated and hidden as the guard process with
// "-koruma -oyun <oyun> -oyundizin <oyunDizin>", in the launcher's folder.
// Waits only for the elevation prompt. On Linux: detached, no elevation, the
// values as separate arguments.
Hata korumaliBaslat(const std::string& oyunDizin, const std::string& oyun, const std::string& baslatici);

// The parameter text the guard process is started with on Windows:
// -koruma -oyun "<oyun>" -oyundizin "<oyunDizin>". Each value stays whole inside
// its quotes; a backslash before a closing quote is doubled so that a folder
// like "C:\" still reads back as itself.
std::string korumaParametreleri(const std::string& oyunDizin, const std::string& oyun);

// One command-line argument quoted by the rules Windows programs parse their
// command line with (CommandLineToArgvW, the C runtime): unchanged when it
// holds no blank, tab, newline or double quote and is not empty; otherwise in
// double quotes, with backslashes doubled before a quote and at the end.
std::string windowsArgumanQuote(const std::string& arguman);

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

// The value of an environment variable, "" when unset.
std::string ortamDegiskeni(const std::string& ad);

// Searches the program search path (PATH; on Windows also trying the
// extensions PATHEXT lists) for a program name; the full path or "". The
// current folder is not searched.
std::string programAra(const std::string& ad);

// The executable suffix of the platform: ".exe" on Windows, "" on Linux.
const char* programUzantisi();

// Opens the interface address in an app-mode browser window. Exactly one of:
// a process and no error; no process and the note "varsayilan tarayici acildi"
// (as the error's text); no process and the error of the fallback start.
Hata tarayiciAc(const std::string& adres, std::unique_ptr<BeklenenSurec>* surec);

}  // namespace baslatici
