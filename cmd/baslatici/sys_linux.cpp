// The launcher's platform layer on Linux: /proc and fork/exec stand in for the
// Windows calls of sys_windows.cpp.
#include "cmd/baslatici/sys.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace baslatici {

Hata kendiYolu(std::string* yol) {
  char tampon[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", tampon, PATH_MAX);
  if (n <= 0) return Hata::Yeni(std::string("readlink /proc/self/exe: ") + std::strerror(errno), errno);
  tampon[n] = 0;
  *yol = tampon;
  // /proc/self/exe already names the target; realpath resolves what is left
  // (a folder reached through a link).
  char cozulmus[PATH_MAX + 1];
  if (realpath(tampon, cozulmus) != nullptr) *yol = cozulmus;
  return Hata();
}

uint32_t surecNo() { return static_cast<uint32_t>(getpid()); }

std::vector<std::string> komutSatiri(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void standartCikti(const std::string& metin) {
  std::fwrite(metin.data(), 1, metin.size(), stdout);
  std::fflush(stdout);
}

void standartHata(const std::string& metin) {
  std::fwrite(metin.data(), 1, metin.size(), stderr);
  std::fflush(stderr);
}

// ---- process launching and the window: placeholders until they land ----

Hata oyunuAc(const std::string&, const std::string&) { return Hata::Yeni("oyunuAc: henuz yok"); }
Hata korumaliBaslat(const std::string&, const std::string&, const std::string&) {
  return Hata::Yeni("korumaliBaslat: henuz yok");
}
bool oyunCalisiyor(const std::string&) { return false; }
Hata yenidenBaslat(const std::string&, const std::string&, const std::string&) {
  return Hata::Yeni("yenidenBaslat: henuz yok");
}
Hata arkaplanBaslat(const std::string&, const std::string&, const std::vector<std::string>&) {
  return Hata::Yeni("arkaplanBaslat: henuz yok");
}
Hata gizliCalistir(std::chrono::milliseconds, const std::string&, const std::vector<std::string>&,
                   std::string* cikti) {
  cikti->clear();
  return Hata::Yeni("gizliCalistir: henuz yok");
}
Hata tarayiciAc(const std::string&, std::unique_ptr<BeklenenSurec>* surec) {
  surec->reset();
  return Hata::Yeni("tarayiciAc: henuz yok");
}

}  // namespace baslatici
