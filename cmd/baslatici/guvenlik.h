// The launcher's side of the game protection: the list file
// "guvenlik_liste.json", the assembly of the rule list, the guard process and
// its security log.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/baslatici/ayar.h"
#include "internal/koruma/izle.h"
#include "internal/koruma/sistem.h"
#include "internal/ortak/hata.h"

namespace baslatici {

// The guard process; returns when the guard is done.
void korumaModu(const std::string& baslatici, const std::string& oyun, const std::string& oyunDizin);

// What the guard works with. Every empty member selects the real thing; tests
// put in fakes and short timings.
struct korumaOrtam {
  std::shared_ptr<koruma::Sistem> sistem;  // the system queries
  // The direct start of the game (program, working folder).
  std::function<ortak::Hata(const std::string& program, const std::string& klasor)> dogrudanBaslat;
  // The start through the shell (folder, program): oyunuAc.
  std::function<ortak::Hata(const std::string& klasor, const std::string& program)> kabuklaAc;
  std::function<void(const std::string& baslik, const std::string& metin)> mesajKutusu;
  std::shared_ptr<koruma::HttpPostaci> postaci;  // the report client
  uint32_t kendiPID = 0;                         // 0: this process
  // Watch timings; zero keeps the watch's defaults.
  std::chrono::milliseconds aralik{0};
  int modulHer = 0;
  std::chrono::milliseconds oyunBekleme{0};
  std::chrono::milliseconds kayipSure{0};
};

// The guard with the given surroundings (korumaModu passes an empty one).
void korumaCalistir(const korumaOrtam& ortam, const std::string& baslatici, const std::string& oyun,
                    const std::string& oyunDizin);

// The overall time limit of one report.
inline constexpr std::chrono::milliseconds kRaporSuresi{6000};

// The accepted game executable names: the settings' OyunExe,
// "Metin2Distribute.exe", "Quelsarn2.exe".
std::vector<std::string> oyunAdlari(const Ayar& a);

// Whether the guard may start this game: the path's last element is one of the
// names (letter case ignored), the path is absolute (windows: a drive letter
// and a separator, or two separators at the start; otherwise a leading "/"),
// and the game folder is not empty.
bool korumaIstegiGecerli(const std::string& oyun, const std::string& oyunDizin,
                         const std::vector<std::string>& adlar, bool windows);

// The security log "guvenlik.log" in the folder. Making it deletes a file
// larger than 262144 bytes. Each line, "YYYY-MM-DD HH:MM:SS message", goes to
// the launcher's log and is appended to the file.
koruma::GunlukFn guvenlikGunluk(const std::string& klasor);

inline constexpr int64_t kGuvenlikGunlukSiniri = 262144;

}  // namespace baslatici
