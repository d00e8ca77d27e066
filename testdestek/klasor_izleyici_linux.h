// Waiting for file events in one folder (inotify), for Linux tests that act at
// a given moment of the launcher's work: a part file being written, a backup
// being made during a swap.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace testdestek {

class KlasorIzleyici {
 public:
  // maske: the inotify events to watch, e.g. IN_MODIFY | IN_MOVED_TO.
  KlasorIzleyici(const std::string& klasor, uint32_t maske) {
    fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, klasor.c_str(), maske);
  }
  ~KlasorIzleyici() {
    if (fd_ >= 0) close(fd_);
  }
  KlasorIzleyici(const KlasorIzleyici&) = delete;
  KlasorIzleyici& operator=(const KlasorIzleyici&) = delete;

  // Waits at most sinir for an event whose name passes uygun.
  bool bekle(const std::function<bool(const std::string& ad)>& uygun, std::chrono::milliseconds sinir) {
    const auto son = std::chrono::steady_clock::now() + sinir;
    alignas(inotify_event) char tampon[65536];
    while (std::chrono::steady_clock::now() < son) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      ssize_t n = read(fd_, tampon, sizeof tampon);
      for (ssize_t i = 0; i < n;) {
        auto* o = reinterpret_cast<inotify_event*>(tampon + i);
        if (o->len > 0 && uygun(o->name)) return true;
        i += static_cast<ssize_t>(sizeof(inotify_event) + o->len);
      }
    }
    return false;
  }

  // Waits at most sinir for an event on a name ending in ek.
  bool bekle(const std::string& ek, std::chrono::milliseconds sinir) {
    return bekle([&](const std::string& ad) { return ad.ends_with(ek); }, sinir);
  }

 private:
  int fd_ = -1;
};

}  // namespace testdestek
