// Hata: the error value that every operation of the launcher returns instead of
// throwing. A default-constructed Hata means success.
//
// Errors can wrap one another the way the update run needs: a signature failure
// (imzaHatasi) and a local disk failure (diskHatasi) stay recognisable however
// many prefixes are put in front of them with sar().
//
// Thread-safety: a plain value; copies are independent.
#pragma once

#include <ostream>
#include <string>

namespace ortak {

class [[nodiscard]] Hata {
 public:
  // Success.
  Hata() = default;

  // A failure with the given text. osKodu carries the system's error code
  // (errno or GetLastError) when there is one, else 0.
  static Hata Yeni(std::string metin, int osKodu = 0);

  // A failure that means "no such file or folder" (or process).
  static Hata YokHata(std::string metin, int osKodu = 0);

  bool ok() const { return !var_; }
  const std::string& metin() const { return metin_; }
  int osKodu() const { return osKodu_; }

  // Markers that survive wrapping (errors.As in a chain of wrapped errors).
  bool imza() const { return imza_; }
  bool disk() const { return disk_; }
  bool yok() const { return yok_; }
  bool iptal() const { return iptal_; }

  // Wraps this error: the text becomes onek + ": " + text; the markers stay.
  // REQUIRES: !ok().
  Hata sar(const std::string& onek) const;

  // Marks this error as a cancellation (a stalled download cancelled by its
  // watchdog, a request cancelled from another task).
  Hata iptalOlarak() const;

  friend Hata imzaHatasi(std::string s);
  friend Hata diskHatasi(Hata e);

 private:
  bool var_ = false;
  std::string metin_;
  int osKodu_ = 0;
  bool imza_ = false;
  bool disk_ = false;
  bool yok_ = false;
  bool iptal_ = false;
};

// The signature failure of the manifest fetch; its text is s.
Hata imzaHatasi(std::string s);

// A failure of the local disk wrapping e; its text is e's text.
// REQUIRES: !e.ok().
Hata diskHatasi(Hata e);

// "%v" of an error: "<nil>" for success, else the text.
std::string v(const Hata& h);

// Lets GoogleTest print the error when an assertion fails.
void PrintTo(const Hata& h, std::ostream* os);

}  // namespace ortak
