// The checks of the game protection, the watch of a running game, the user
// messages and the report of a finding to the patch server.
//
// The checks look at the computer only through a Sistem (sistem.h), so tests
// drive them with a fake. Which programs, windows, modules and files they pass
// over, and how rule values are compared with names, is written beside each
// check in kontrol.cpp.
//
// Thread-safety: the functions keep no shared state; a Liste is never changed
// after assembly, so one list may be used by several tasks at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/koruma/koruma.h"
#include "internal/koruma/sistem.h"
#include "internal/ortak/bicim.h"
#include "internal/ortak/hata.h"

namespace koruma {

// The body of a report: the keys "id", "tur", "ad", "sv" in this order.
struct Rapor {
  std::string ID;
  std::string Tur;
  std::string Ad;
  std::string Sv;
  // Compact JSON, no blanks, "<", ">" and "&" escaped.
  std::string json() const;
};

// A log function: a format text (ortak::bicim's verbs) and its arguments.
using GunlukFn = std::function<void(std::string_view kalip, const std::vector<ortak::BicimArg>& argumanlar)>;

// Calls a log function with bicim-style arguments; an empty function drops the line.
template <class... A>
void logf(const GunlukFn& f, std::string_view kalip, const A&... argumanlar) {
  if (f) f(kalip, std::vector<ortak::BicimArg>{ortak::bicimArg(argumanlar)...});
}

// The report function of the watch: kind, name, process and reason of a finding.
using RaporFn = std::function<void(const std::string& tur, const std::string& ad, uint32_t pid,
                                   const std::string& neden)>;

// Settings of the watch. Timings of zero or less select the defaults below.
struct IzleAyar {
  std::string OyunDizin;
  std::vector<std::string> OyunAdlari;
  Liste Kurallar;
  uint32_t KendiPID = 0;
  std::chrono::milliseconds Aralik{0};       // pause between cycles
  int ModulHer = 0;                          // the module check runs in every n-th cycle, from cycle 0
  std::chrono::milliseconds OyunBekleme{0};  // how long the game may take to appear
  std::chrono::milliseconds KayipSure{0};    // how long a seen game may stay unseen
  GunlukFn Gunluk;                           // none: lines are dropped
  RaporFn RaporEt;                           // none: nothing is reported
};

inline constexpr std::chrono::milliseconds kVarsayilanAralik{1000};
inline constexpr int kVarsayilanModulHer = 3;
inline constexpr std::chrono::milliseconds kVarsayilanOyunBekleme{120000};
inline constexpr std::chrono::milliseconds kVarsayilanKayipSure{5000};

// The pre-launch check: the machine ban test; when it hits, the single finding
// of kind "makine" and nothing else. Otherwise the process and window check,
// then the game-folder check, their findings in that order. *makineID gets the
// identifier (empty when unreadable; the ban test is then skipped).
std::vector<Bulgu> OnKontrol(Sistem& s, const std::string& oyunDizin, uint32_t kendiPID, const Liste& l,
                             std::string* makineID);

// Forbidden programs among the running processes and the visible windows.
// When the processes cannot be listed: no findings and that error (the
// windows' owners are needed to pass over browsers). When only the windows
// cannot be listed: the process findings and the windows' error.
Hata TaraSurecPencere(Sistem& s, uint32_t kendiPID, const Liste& l, std::vector<Bulgu>* bulgular);

// Forbidden or foreign modules loaded into one game process. On a failed module
// listing: no findings and the error.
Hata TaraModul(Sistem& s, const std::string& oyunDizin, uint32_t pid, const Liste& l,
               std::vector<Bulgu>* bulgular);

// DLL files in the game folder and its listed sub-folders that the list does
// not allow. An unreadable folder gives no findings.
std::vector<Bulgu> TaraKlasor(const std::string& oyunDizin, const Liste& l);

// Watches the game until it has not appeared in time, has closed, or a check
// finds something. On a finding: logs "TESPIT", ends the game processes of
// that cycle, calls the report function and returns the finding.
std::optional<Bulgu> Izle(Sistem& s, IzleAyar ayar);

// The message for the user; empty without findings.
std::string Mesaj(const std::vector<Bulgu>& bulgular);

// A reported text: its first 60 characters, each printable ASCII but the
// double quote and the backslash, every other character (or invalid byte) "_".
std::string temizAd(std::string_view s);

// The HTTP client of the reports: one POST, the status code of the answer.
// Transport failures (no connection, time-out, a malformed address) are errors.
class HttpPostaci {
 public:
  virtual ~HttpPostaci() = default;
  virtual Hata Gonder(const std::string& url, const std::string& icerikTuru, const std::string& govde,
                      int* durumKodu) = 0;
};

// A plain HTTP/1.1 client with one overall time limit per request (resolve,
// connect, send and the answer's head together); the body is not read. It goes
// through the proxy named by HTTP_PROXY / http_proxy unless NO_PROXY names the
// host or the host is a loopback address. Only "http://" addresses.
std::unique_ptr<HttpPostaci> YeniHttpPostaci(std::chrono::milliseconds toplamSure);

// Posts the report to taban (trailing "/" removed) + "/rapor". Success is the
// status 200 alone; any other gives "sunucu cevabi %d"; a transport error comes
// back unchanged.
Hata RaporGonder(HttpPostaci& istemci, const std::string& taban, const std::string& id,
                 const std::string& tur, const std::string& ad, const std::string& surum);

}  // namespace koruma
