// The reports file: every report that a guard process posts to "/rapor" is
// appended as one JSON line {"zaman","adres","id","tur","ad","sv"}, with the
// server's local time and the sender's address. Only well-formed reports are
// written: a JSON object whose keys "id", "tur", "ad" and "sv" (matched without
// regard to letter case) are all texts and whose "id" is not empty.
// Thread-safety: ekle may be called from any task; lines never interleave.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "internal/ortak/hata.h"

namespace yamasunucu {

inline constexpr const char* kRaporDosyasi = "raporlar.jsonl";
inline constexpr size_t kRaporSiniri = 4096;

// The line that would be written for govde, or an error when the body is not a
// report.
ortak::Hata raporSatiri(std::string_view govde, const std::string& gonderen, const std::string& zaman,
                        std::string* satir);

class Raporcu {
 public:
  explicit Raporcu(std::string dosya) : dosya_(std::move(dosya)) {}
  const std::string& dosya() const { return dosya_; }

  // Checks the body and appends its line (also given in *satir when not
  // null). A malformed body changes nothing.
  ortak::Hata ekle(std::string_view govde, const std::string& gonderen, std::string* satir = nullptr);

 private:
  std::string dosya_;
  std::mutex mu_;
};

}  // namespace yamasunucu
