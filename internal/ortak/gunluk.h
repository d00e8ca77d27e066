// The launcher's line logger. Every line is written as one write, prefixed with
// the local date and time "YYYY/MM/DD HH:MM:SS ", to the log file opened with
// GunlukDosyaAc, or to standard error while none is open. Listeners get each
// line's text without the prefix (the guard copies its lines into its own file;
// tests collect lines).
// Thread-safety: every function may be called from any task.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ortak/bicim.h"

namespace ortak {

// Writes one log line.
void Logla(const std::string& satir);

// Writes one log line formatted by bicim.
template <class... A>
void Loglaf(std::string_view kalip, const A&... argumanlar) {
  Logla(bicim(kalip, argumanlar...));
}

// Opens (appends to, creating with 0644) the log file. Returns false when it
// cannot be opened; lines then keep going to standard error.
bool GunlukDosyaAc(const std::string& yol);

// Current local time as "YYYY/MM/DD HH:MM:SS".
std::string TarihSaat();

// A listener receives every line's text (without the date prefix).
using GunlukDinleyici = std::function<void(const std::string& satir)>;
// Adds a listener; returns its number for GunlukDinleyiciKaldir.
int GunlukDinleyiciEkle(GunlukDinleyici d);
void GunlukDinleyiciKaldir(int no);

// For tests: collects the lines written while it lives.
class GunlukYakalayici {
 public:
  GunlukYakalayici();
  ~GunlukYakalayici();
  GunlukYakalayici(const GunlukYakalayici&) = delete;
  GunlukYakalayici& operator=(const GunlukYakalayici&) = delete;

  std::vector<std::string> satirlar() const;
  // True when some line contains parca.
  bool iceriyor(std::string_view parca) const;
  // Number of lines that contain parca.
  int say(std::string_view parca) const;

 private:
  struct Ic;
  Ic* ic_;
  int no_;
};

}  // namespace ortak

namespace ortak {
// Ends the process at once with the given code, after flushing the log. Other
// tasks are not waited for (a download in progress keeps its part file).
[[noreturn]] void Cik(int kod);
}  // namespace ortak
