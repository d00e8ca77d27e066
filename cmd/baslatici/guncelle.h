// The pieces of the update run (Motor::calis) that stand on their own: where a
// manifest path lands in the game folder, which entries differ from the folder,
// the names the game-running test asks for, and the progress operation with its
// smoothed speed.
//
// Thread-safety: degisenleriBul runs its own worker threads and returns only
// after they have ended; everything else runs on the update run's task.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cmd/baslatici/motor.h"
#include "internal/ortak/manifest.h"

namespace baslatici {

// The destination of a manifest path: the game folder joined with the path,
// "/" turned into the platform's separator.
std::string hedefYolu(const std::string& dizin, const std::string& yol);

// The indices of the entries that must be downloaded, in manifest order. An
// entry is up to date when its destination is a file of exactly Boyut bytes
// whose DosyaSha succeeds and equals Sha256; the digest is computed only when
// the size matches. The digests are computed on `iscilar` threads (the calling
// one included; 0 means one per core), the largest files first; the result is
// exactly what one pass in manifest order gives.
// REQUIRES: every Yol passes GuvenliYol.
std::vector<size_t> degisenleriBul(const std::string& dizin, const std::vector<ortak::Dosya>& dosyalar,
                                   unsigned iscilar = 0);

// The game executable names the game-running test asks for, in order: the
// configured name, "Metin2Distribute.exe", "Quelsarn2.exe", each name only once
// (letter case ignored).
std::vector<std::string> oyunAdlari(const std::string& oyunExe);

// The progress operation of the update run: after every chunk indir reports
// the byte counter of the current file; this sets Indirilen, Yuzde and, at most
// every 500 milliseconds, the smoothed speed Hiz. The speed sample runs across
// all files of the run.
class Ilerleme {
 public:
  using Saat = std::function<std::chrono::steady_clock::time_point()>;

  // saat: the clock (tests pass their own); empty means the steady clock.
  explicit Ilerleme(Motor* m, Saat saat = nullptr);

  // Downloading begins: the speed sample is now and 0, no bytes are done.
  void basla();
  // A file of this size was downloaded completely.
  void dosyaBitti(int64_t boyut) { biten_ += boyut; }
  // The byte counter c of the current file.
  void operator()(int64_t c);

 private:
  Motor* m_;
  Saat saat_;
  int64_t biten_ = 0;
  std::chrono::steady_clock::time_point ornekZamani_;
  int64_t ornekDegeri_ = 0;
};

}  // namespace baslatici
