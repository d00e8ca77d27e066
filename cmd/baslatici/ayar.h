// The settings file "launcher.ini": the record Ayar, its reader and writer, the
// owner-mode test, the address rule and the game-folder rule.
// Thread-safety: pure functions; the engine guards its own copy of the record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/ortak/hata.h"

namespace baslatici {

struct Ayar {
  std::string Adres;                            // yama_adresi
  std::string OyunExe = "Metin2Distribute.exe";  // oyun_exe
  bool Otomatik = true;                         // otomatik_baslat
  std::string OyunKlasoru;                      // oyun_klasoru
  std::string SahipVM;                          // sahip_vm
  std::string SahipYama;                        // sahip_yama_klasoru
  std::string SahipYamaPort = "8081";           // sahip_yama_port
  std::string SahipOyunPort = "11002";          // sahip_oyun_portu

  // Owner mode: a virtual machine or a patch-server folder is named.
  bool sahipMi() const { return !SahipVM.empty() || !SahipYama.empty(); }
  bool operator==(const Ayar&) const = default;
};

inline constexpr const char* kAyarDosyasi = "launcher.ini";

// Reads "launcher.ini" in the folder; never fails: a missing or unreadable file
// gives the defaults.
Ayar ayarOku(const std::string& klasor);

// The settings parsed from the file's text (the rules of ayarOku).
Ayar ayarCoz(std::string_view metin);

// The file's text as ayarYaz writes it.
std::string ayarMetni(const Ayar& a);

// Replaces "launcher.ini" in the folder, whole, in one write (0644).
ortak::Hata ayarYaz(const std::string& klasor, const Ayar& a);

// The base URLs made from the address text, in the written order.
std::vector<std::string> adresListesi(std::string_view metin);

// The game folder for the launcher folder and the settings.
std::string oyunDizini(const std::string& baslaticiDizin, const Ayar& a);

// Lexical cleaning of a path with the given rules: Windows (backslashes, drive
// letters, "\\" prefixes) or POSIX. Exposed for tests of both rules on any host.
std::string yolTemizleWindows(std::string_view yol);
std::string yolTemizlePosix(std::string_view yol);
std::string oyunDizininiBul(const std::string& baslaticiDizin, const Ayar& a, bool windows);

}  // namespace baslatici
