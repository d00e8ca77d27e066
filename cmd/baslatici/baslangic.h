// Start-up of the launcher: the two run modes, the clean-ups after earlier
// versions, the built-in key check, the listener, the window watcher and the
// heartbeat loop. main() only hands over to calistir().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace baslatici {

// The whole program: returns the exit code in guard mode and on start-up
// failures; in the normal mode it never returns.
int calistir(const std::string& programAdi, const std::vector<std::string>& args);

// n random bytes as 2n lower-case hex characters.
std::string rastgele(size_t n);

// The key text trimmed and decoded; false unless it gives exactly 32 bytes.
bool anahtarCoz(const std::string& metin, std::vector<uint8_t>* pub);

// The folder that gets "launcher.log": the game folder when it is a folder,
// else the launcher folder.
std::string gunlukKlasoru(const std::string& oyunDizin, const std::string& baslaticiDizin);

// Deletes "launcher.log" in the folder when larger than 262144 bytes, then
// opens it for appending. False when it cannot be opened.
bool gunlukHazirla(const std::string& klasor);

// Removes exe + ".eski": up to 10 attempts, aralik apart.
void eskiYedekTemizle(const std::string& exe, std::chrono::milliseconds aralik);

// Removes launchers left under the older name, when exe is named like the
// launcher: up to 5 attempts per target, aralik apart.
void eskiAdliTemizle(const std::string& exe, const std::string& dizin, std::chrono::milliseconds aralik);

// One heartbeat check. Returns the log line to end with, or "" to go on.
// Times are Unix nanoseconds.
std::string kalpAtisi(bool ilkPing, int64_t sonPing, int64_t donguBaslangic, int64_t simdi);

int64_t simdiNs();

class BeklenenSurec;

// The window watcher: waits on a task of its own for the browser process to
// end; when that happens more than esik after the start, logs
// "pencere kapandi, cikiliyor" and calls cik(0).
void pencereIzle(std::shared_ptr<BeklenenSurec> surec, std::function<void(int)> cik,
                 std::chrono::milliseconds esik);

}  // namespace baslatici
