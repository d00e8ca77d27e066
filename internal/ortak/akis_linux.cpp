/*
 * Implements the reader and writer over POSIX descriptors kept in tutamak_, where -1 means no open
 * file. Each failed call goes through posixHata, so its error names the operation and the path
 * that ac saved in yol_. Reads and writes are retried when a signal interrupts them (EINTR), and
 * writes loop until every byte is out.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "internal/ortak/akis.h"
#include "internal/ortak/dosya.h"

namespace ortak {

namespace {
Hata posixHata(const char* islem, const std::string& yol, int e) {
  Hata h = SistemHatasi(islem, yol, std::error_code(e, std::generic_category()));
  // ENOENT is rebuilt from the same text as a missing-file error, which is how callers get yok()
  // for a path that does not exist.
  if (e == ENOENT) return Hata::YokHata(h.metin(), e);
  return h;
}
}  // namespace

OkumaDosyasi::~OkumaDosyasi() {
  if (tutamak_ != -1) ::close(static_cast<int>(tutamak_));
}

Hata OkumaDosyasi::ac(const std::string& yol) {
  yol_ = yol;
  int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return posixHata("open", yol, errno);
  tutamak_ = fd;
  return Hata();
}

Hata OkumaDosyasi::oku(char* tampon, size_t n, size_t* okunan) {
  *okunan = 0;
  for (;;) {
    // A single read call may return fewer than n bytes, and returns 0 only at the end of the file,
    // so callers loop until *okunan is 0.
    ssize_t r = ::read(static_cast<int>(tutamak_), tampon, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return posixHata("read", yol_, errno);
    }
    *okunan = static_cast<size_t>(r);
    return Hata();
  }
}

YazmaDosyasi::~YazmaDosyasi() {
  if (tutamak_ != -1) ::close(static_cast<int>(tutamak_));
}

Hata YazmaDosyasi::ac(const std::string& yol, Kip kip) {
  yol_ = yol;
  int bayrak = kip == Kip::kesYarat ? (O_WRONLY | O_CREAT | O_TRUNC) : (O_WRONLY | O_APPEND);
  int fd = ::open(yol.c_str(), bayrak | O_CLOEXEC, 0644);
  if (fd < 0) return posixHata("open", yol, errno);
  tutamak_ = fd;
  return Hata();
}

Hata YazmaDosyasi::yaz(const char* veri, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(static_cast<int>(tutamak_), veri, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return posixHata("write", yol_, errno);
    }
    // write may take only part of the buffer, so the pointer and the count move past what was
    // written and the loop sends the rest.
    veri += r;
    n -= static_cast<size_t>(r);
  }
  return Hata();
}

Hata YazmaDosyasi::kapat() {
  int fd = static_cast<int>(tutamak_);
  // The handle is marked closed before close runs, so the destructor never closes the descriptor a
  // second time, even when close fails.
  tutamak_ = -1;
  if (::close(fd) != 0) return posixHata("close", yol_, errno);
  return Hata();
}

}  // namespace ortak
