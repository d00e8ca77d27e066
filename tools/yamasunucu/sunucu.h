// Sunucu: the patch server's HTTP interface.
//   GET  /manifest         the signed envelope (the folder is rescanned first)
//   GET  /dosya/<path>     a game file; <path> is the manifest path encoded as
//                          the launcher encodes it; "Range: bytes=N-" gives 206
//   GET  /baslatici        the launcher executable of the manifest
//   POST /rapor            a guard's report, appended to the reports file
// HEAD is answered for the three GET paths. Only files of the current manifest
// are served, and only after their path has been checked to stay inside the
// game-files folder. Each connection runs as a coroutine on a strand of a small
// thread pool; files are streamed in chunks from disk, never read whole.
//
// Thread-safety: baslat, port and durdur are called by the owning thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "internal/ortak/hata.h"

namespace yamasunucu {

class Yayinci;
class Raporcu;

struct SunucuAyar {
  std::string adres = "0.0.0.0";  // address to listen on
  uint16_t port = 8081;           // 0: any free port
  int isParcacigi = 0;            // threads; 0: chosen from the processor count
  // Pause between background rescans of the folder; zero turns them off.
  std::chrono::milliseconds yenilemeAraligi{5000};
};

class Sunucu {
 public:
  Sunucu(Yayinci& yayinci, Raporcu& raporcu, SunucuAyar ayar);
  ~Sunucu();
  Sunucu(const Sunucu&) = delete;
  Sunucu& operator=(const Sunucu&) = delete;

  // Opens the listener and starts serving on background threads.
  ortak::Hata baslat();
  // The port actually bound.
  uint16_t port() const;
  // Blocks until durdur is called (from another thread or a signal handler's
  // task).
  void bekle();
  // Stops serving; open connections are dropped.
  void durdur();

 private:
  struct Ic;
  std::unique_ptr<Ic> ic_;
};

// The target of a "/dosya/" request turned into a manifest path: the query is
// dropped, the percent-encoding decoded and the launcher's safe-path rule
// applied. False when the result is not a safe manifest path.
bool dosyaYolu(std::string_view hedef, std::string* yol);

// True when tamYol lies inside kok with no symbolic link on the way, resolved
// through the file system.
bool iceride(const std::string& kok, const std::string& tamYol);

// Parses a "Range" header against a file of boyut bytes. Handles "bytes=N-"
// and "bytes=N-M". Returns 0: no usable range (serve all), 1: range [*bas,
// *son) to send with 206, 2: unsatisfiable (416).
int aralikCoz(std::string_view deger, uint64_t boyut, uint64_t* bas, uint64_t* son);

}  // namespace yamasunucu
