// Yayinci: the signed state that the server hands out. It rescans the patch
// folder (cheaply: digests are cached by path, size and modification time) and
// signs a new envelope only when the manifest has changed.
//
// Thread-safety: every method may be called from any task. Scans are
// serialised; requests that arrive while a scan runs share its result. The
// published state is an immutable snapshot behind a shared pointer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/ortak/hata.h"
#include "tools/yamasunucu/klasor.h"

namespace yamasunucu {

struct Imzali {
  Kurulum kurulum;
  std::string zarf;  // the envelope's JSON text, the body of "/manifest"
  uint64_t no = 0;   // counts the manifests signed by this object, from 1
};

class Yayinci {
 public:
  // gizli: the 32-byte private seed.
  Yayinci(std::string klasor, std::vector<uint8_t> gizli);
  ~Yayinci();

  // Rescans the folder and re-signs when something changed; the result is the
  // state at least as new as the moment of the call. When the scan fails, the
  // last good state is kept and returned with the error.
  ortak::Hata guncelle(std::shared_ptr<const Imzali>* out);

  // The last published state without scanning; null before the first scan.
  std::shared_ptr<const Imzali> son() const;

  // A served file did not match its manifest entry: forget its digest so the
  // next scan reads it again.
  void uyusmazlik(const std::string& tamYol);

  Tarayici& tarayici() { return tarayici_; }

 private:
  ortak::Hata imzala(Kurulum k, std::shared_ptr<const Imzali>* out);

  Tarayici tarayici_;
  std::vector<uint8_t> gizli_;
  std::mutex taramaMu_;  // one scan at a time
  mutable std::mutex mu_;
  std::shared_ptr<const Imzali> son_;
  std::chrono::steady_clock::time_point sonTaramaBasi_{};
};

}  // namespace yamasunucu
