/*
 * Writes the private key file on Linux by creating it exclusively with mode 0600, writing until
 * every byte is out, then syncing and closing. If the write, sync or close fails, the partial file
 * is removed and the error carries errno.
 */
#include "tools/yamasunucu/anahtar.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yamasunucu {

ortak::Hata GizliDosyaYarat(const std::string& yol, const std::string& icerik) {
  // O_EXCL makes any existing path an error, a symbolic link included; O_NOFOLLOW adds that a link
  // is never followed.
  int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    int e = errno;
    return ortak::Hata::Yeni("anahtar dosyasi yaratilamadi " + yol + ": " + std::strerror(e), e);
  }
  // The mode of a new file is narrowed by the umask, never widened; make it
  // exactly 0600 all the same.
  (void)::fchmod(fd, 0600);
  size_t yazilan = 0;
  while (yazilan < icerik.size()) {
    ssize_t n = ::write(fd, icerik.data() + yazilan, icerik.size() - yazilan);
    // An interrupted write is retried; a zero-byte write counts as failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = errno;
      ::close(fd);
      ::unlink(yol.c_str());
      return ortak::Hata::Yeni("anahtar dosyasi yazilamadi " + yol + ": " + std::strerror(e), e);
    }
    yazilan += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(yol.c_str());
    return ortak::Hata::Yeni("anahtar dosyasi yazilamadi " + yol + ": " + std::strerror(e), e);
  }
  return ortak::Hata();
}

}  // namespace yamasunucu
