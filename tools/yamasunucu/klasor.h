// The owner's patch folder and the manifest built from it.
//
// Layout of the patch folder (the folder given with "-klasor"):
//   oyun/                           the game files, exactly as the players' game
//                                   folders must hold them
//   baslatici/Dorvanix-Patcher.exe  the launcher every player should run (optional)
//   surum.txt                       the version text (first non-empty line)
//   haberler.txt                    news lines for the launcher's page, one a line
//   sil.txt                         paths to delete in the players' game folders
//   yasak.txt                       protection rules ("surec|cheatengine", ...)
//   izinli_dll.txt                  DLL file names to allow
//   yasakli_makine.txt              barred machine identifiers
// The list files take one entry a line; empty lines and, except in
// haberler.txt, lines beginning with "#" are skipped. A missing protection file
// leaves its key out of the manifest; an empty one sends an empty list.
//
// Only regular files under "oyun/" whose relative path passes the launcher's
// safe-path rule enter the manifest; symbolic links and unsafe names are left
// out and logged, so nothing outside the folder can ever be listed or served.
//
// Thread-safety: Tarayici serialises its own scans; Kurulum is a plain value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/ortak/hata.h"
#include "internal/ortak/manifest.h"

namespace yamasunucu {

inline constexpr const char* kOyunKlasoru = "oyun";
inline constexpr const char* kBaslaticiKlasoru = "baslatici";
inline constexpr const char* kBaslaticiAdi = "Dorvanix-Patcher.exe";
inline constexpr const char* kSurumDosyasi = "surum.txt";
inline constexpr const char* kHaberDosyasi = "haberler.txt";
inline constexpr const char* kSilDosyasi = "sil.txt";
inline constexpr const char* kYasakDosyasi = "yasak.txt";
inline constexpr const char* kDllDosyasi = "izinli_dll.txt";
inline constexpr const char* kMakineDosyasi = "yasakli_makine.txt";

// One file the server may send, as it stood when it was digested.
struct SunulanDosya {
  std::string tamYol;   // full path on disk
  int64_t boyut = 0;
  int64_t zaman = 0;    // modification time, file clock ticks
  std::string sha256;
  bool operator==(const SunulanDosya&) const = default;
};

// The result of one scan: the manifest and where each of its files lies.
struct Kurulum {
  ortak::Manifest manifest;
  std::map<std::string, SunulanDosya> dosyalar;  // by manifest path
  std::optional<SunulanDosya> baslatici;
};

// The lines of a list file: BOM and CR removed, trimmed, empty lines skipped,
// and lines beginning with "#" skipped when yorumAtla is set.
std::vector<std::string> satirlar(std::string_view metin, bool yorumAtla);

// Size and modification time of a file without following a final link.
// var is false for anything but a regular file.
struct DosyaDurumu {
  bool var = false;
  int64_t boyut = 0;
  int64_t zaman = 0;
};
DosyaDurumu dosyaDurumu(const std::string& yol);

class Tarayici {
 public:
  explicit Tarayici(std::string klasor);

  const std::string& klasor() const { return klasor_; }
  std::string oyunKlasoru() const;

  // Builds the manifest from the folder. Files whose size and modification time
  // are unchanged since the last scan keep their digest without being read.
  // Fails only when the game-files folder cannot be listed.
  ortak::Hata tara(Kurulum* k);

  // Forgets the digest of one file so the next scan reads it again (its content
  // was found to differ while the stamp stayed the same).
  void unut(const std::string& tamYol);

  // A file that must never be listed even when it lies in the game-files
  // folder (the private key).
  void haricTut(const std::string& tamYol);

  // Bytes read for digests since the object was made (for tests and the log).
  int64_t okunanBayt() const;

 private:
  struct Kayit {
    int64_t boyut = 0;
    int64_t zaman = 0;
    std::string sha256;
  };
  ortak::Hata ozet(const std::string& tamYol, SunulanDosya* d);
  std::optional<std::vector<std::string>> listeDosyasi(const std::string& yol, bool yorumAtla);
  // Logs a warning the first time it comes up; scans repeat every few seconds.
  void uyar(const std::string& satir);
  bool haricMi(const std::filesystem::path& p);

  std::string klasor_;
  mutable std::mutex mu_;
  std::map<std::string, Kayit> onbellek_;  // by full path
  int64_t okunan_ = 0;
  std::set<std::string> uyarilan_;
  std::vector<std::string> haric_;
};

}  // namespace yamasunucu
