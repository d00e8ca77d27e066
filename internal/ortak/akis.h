// Plain file handles for streaming: a reader for digests and a writer for part
// files. Paths are UTF-8 texts (wide paths on Windows). Errors carry the
// operation and the path; a missing file gives an error with yok() set.
// Thread-safety: one object is used by one task at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "internal/ortak/hata.h"

namespace ortak {

class OkumaDosyasi {
 public:
  OkumaDosyasi() = default;
  ~OkumaDosyasi();
  OkumaDosyasi(const OkumaDosyasi&) = delete;
  OkumaDosyasi& operator=(const OkumaDosyasi&) = delete;

  Hata ac(const std::string& yol);
  // Reads up to n bytes; *okunan is 0 at the end of the file.
  Hata oku(char* tampon, size_t n, size_t* okunan);

 private:
  std::string yol_;
  intptr_t tutamak_ = -1;
};

class YazmaDosyasi {
 public:
  enum class Kip {
    kesYarat,  // create when missing (0644), cut to zero length
    sonaEkle,  // write at the end of an existing file; never create
  };
  YazmaDosyasi() = default;
  // Closes the file when still open (errors ignored).
  ~YazmaDosyasi();
  YazmaDosyasi(const YazmaDosyasi&) = delete;
  YazmaDosyasi& operator=(const YazmaDosyasi&) = delete;

  Hata ac(const std::string& yol, Kip kip);
  // Writes all n bytes.
  Hata yaz(const char* veri, size_t n);
  Hata kapat();
  bool acik() const { return tutamak_ != -1; }

 private:
  std::string yol_;
  intptr_t tutamak_ = -1;
};

}  // namespace ortak
