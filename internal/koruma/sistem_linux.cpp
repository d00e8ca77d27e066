// The Linux system queries and message box: processes from /proc, modules from
// /proc/PID/maps, windows through the X server when one is reachable (libX11
// is loaded at run time, so the launcher needs no X libraries to start), the
// machine identifier from /etc/machine-id.
#include "internal/koruma/sistem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "internal/koruma/sistem_ic.h"
#include "internal/ortak/kripto.h"

extern char** environ;

namespace koruma {

namespace {

constexpr size_t kBaslikSiniri = 512;

Hata posixHatasi(const std::string& islem, int e) {
  std::string m = islem + ": " + std::strerror(e);
  if (e == ENOENT || e == ESRCH) return Hata::YokHata(m, e);
  return Hata::Yeni(m, e);
}

// The whole file; on failure *hata is the errno of the open or the read.
bool dosyaOku(const std::string& yol, std::string* icerik, int* hata) {
  int fd = ::open(yol.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *hata = errno;
    return false;
  }
  icerik->clear();
  char tampon[16384];
  for (;;) {
    ssize_t n = ::read(fd, tampon, sizeof(tampon));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *hata = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    icerik->append(tampon, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string linkOku(const std::string& yol) {
  std::vector<char> tampon(PATH_MAX + 1);
  ssize_t n = ::readlink(yol.c_str(), tampon.data(), tampon.size() - 1);
  if (n <= 0) return "";
  return std::string(tampon.data(), static_cast<size_t>(n));
}

std::string sonParca(const std::string& yol) {
  size_t i = yol.rfind('/');
  return i == std::string::npos ? yol : yol.substr(i + 1);
}

// The kernel's short name of the process (between the parentheses of "stat").
std::string kisaAd(const std::string& pid) {
  std::string s;
  int e;
  if (!dosyaOku("/proc/" + pid + "/stat", &s, &e)) return "";
  size_t a = s.find('('), b = s.rfind(')');
  if (a == std::string::npos || b == std::string::npos || b < a) return "";
  return s.substr(a + 1, b - a - 1);
}

// ---- X11, loaded at run time -------------------------------------------------

using XDisplay = void;
using XWindow = unsigned long;
using XAtom = unsigned long;

// Xlib's XWindowAttributes; only map_state is read.
struct XPencereOzellik {
  int x, y, width, height, border_width, depth;
  void* visual;
  XWindow root;
  int c_class, bit_gravity, win_gravity, backing_store;
  unsigned long backing_planes, backing_pixel;
  int save_under;
  unsigned long colormap;
  int map_installed, map_state;
  long all_event_masks, your_event_mask, do_not_propagate_mask;
  int override_redirect;
  void* screen;
};
constexpr int kGorunur = 2;  // IsViewable
constexpr XAtom kXaCardinal = 6, kXaString = 31, kXaWindow = 33, kXaWmName = 39;

struct X11 {
  XDisplay* (*XOpenDisplay)(const char*);
  int (*XCloseDisplay)(XDisplay*);
  XWindow (*XDefaultRootWindow)(XDisplay*);
  XAtom (*XInternAtom)(XDisplay*, const char*, int);
  int (*XGetWindowProperty)(XDisplay*, XWindow, XAtom, long, long, int, XAtom, XAtom*, int*, unsigned long*,
                            unsigned long*, unsigned char**);
  int (*XGetWindowAttributes)(XDisplay*, XWindow, XPencereOzellik*);
  int (*XQueryTree)(XDisplay*, XWindow, XWindow*, XWindow*, XWindow**, unsigned int*);
  int (*XFree)(void*);
  using HataIsleyici = int (*)(XDisplay*, void*);
  HataIsleyici (*XSetErrorHandler)(HataIsleyici);
  bool tamam = false;
};

// libX11 once per process; tamam is false when it is not installed.
const X11& x11() {
  static X11 x = [] {
    X11 y{};
    void* l = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (l == nullptr) return y;
    auto al = [&](auto& f, const char* ad) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(l, ad));
      return f != nullptr;
    };
    y.tamam = al(y.XOpenDisplay, "XOpenDisplay") && al(y.XCloseDisplay, "XCloseDisplay") &&
              al(y.XDefaultRootWindow, "XDefaultRootWindow") && al(y.XInternAtom, "XInternAtom") &&
              al(y.XGetWindowProperty, "XGetWindowProperty") &&
              al(y.XGetWindowAttributes, "XGetWindowAttributes") && al(y.XQueryTree, "XQueryTree") &&
              al(y.XFree, "XFree") && al(y.XSetErrorHandler, "XSetErrorHandler");
    return y;
  }();
  return x;
}

// A window that goes away during the walk makes the server answer with an
// error; Xlib's default handler would end the process.
int xHataYut(void*, void*) { return 0; }

// One property as bytes (format 8) or as a list of longs (format 32).
bool xOzellik(const X11& x, XDisplay* d, XWindow w, XAtom ad, XAtom tur, XAtom* gelenTur, std::string* bayt,
              std::vector<unsigned long>* sayilar) {
  XAtom t = 0;
  int bicim = 0;
  unsigned long adet = 0, kalan = 0;
  unsigned char* veri = nullptr;
  if (x.XGetWindowProperty(d, w, ad, 0, 1 << 20, 0, tur, &t, &bicim, &adet, &kalan, &veri) != 0) return false;
  bool var = veri != nullptr && t != 0;
  if (var && bicim == 8 && bayt != nullptr) bayt->assign(reinterpret_cast<char*>(veri), adet);
  if (var && bicim == 32 && sayilar != nullptr) {
    const unsigned long* u = reinterpret_cast<const unsigned long*>(veri);
    sayilar->assign(u, u + adet);
  }
  if (gelenTur != nullptr) *gelenTur = t;
  if (veri != nullptr) x.XFree(veri);
  return var;
}

std::string latin1den(const std::string& s) {
  std::string out;
  for (unsigned char c : s) utf8Yaz(c, &out);
  return out;
}

// The visible windows with a title: the window manager's client list, or the
// root's children when no window manager runs.
std::vector<Pencere> xPencereler() {
  std::vector<Pencere> sonuc;
  const X11& x = x11();
  const char* ekran = std::getenv("DISPLAY");
  if (!x.tamam || ekran == nullptr || *ekran == 0) return sonuc;
  XDisplay* d = x.XOpenDisplay(nullptr);
  if (d == nullptr) return sonuc;
  X11::HataIsleyici onceki = x.XSetErrorHandler(&xHataYut);
  XWindow kok = x.XDefaultRootWindow(d);
  XAtom istemciler = x.XInternAtom(d, "_NET_CLIENT_LIST", 0);
  XAtom netAd = x.XInternAtom(d, "_NET_WM_NAME", 0);
  XAtom utf8 = x.XInternAtom(d, "UTF8_STRING", 0);
  XAtom netPid = x.XInternAtom(d, "_NET_WM_PID", 0);

  std::vector<unsigned long> pencereler;
  if (!xOzellik(x, d, kok, istemciler, kXaWindow, nullptr, nullptr, &pencereler)) {
    XWindow r = 0, ust = 0, *cocuklar = nullptr;
    unsigned int n = 0;
    if (x.XQueryTree(d, kok, &r, &ust, &cocuklar, &n) != 0 && cocuklar != nullptr) {
      pencereler.assign(cocuklar, cocuklar + n);
    }
    if (cocuklar != nullptr) x.XFree(cocuklar);
  }
  for (unsigned long w : pencereler) {
    XPencereOzellik oz{};
    if (x.XGetWindowAttributes(d, w, &oz) == 0 || oz.map_state != kGorunur) continue;
    std::string baslik;
    XAtom tur = 0;
    if (!xOzellik(x, d, w, netAd, utf8, nullptr, &baslik, nullptr) || baslik.empty()) {
      baslik.clear();
      if (xOzellik(x, d, w, kXaWmName, 0, &tur, &baslik, nullptr) && tur == kXaString) baslik = latin1den(baslik);
    }
    size_t sifir = baslik.find('\0');
    if (sifir != std::string::npos) baslik.resize(sifir);
    size_t uzunluk = utf16Uzunluk(baslik);
    if (uzunluk == 0 || uzunluk > kBaslikSiniri) continue;
    std::vector<unsigned long> pid;
    xOzellik(x, d, w, netPid, kXaCardinal, nullptr, nullptr, &pid);
    sonuc.push_back(Pencere{pid.empty() ? 0u : static_cast<uint32_t>(pid[0]), baslik});
  }
  x.XSetErrorHandler(onceki);
  x.XCloseDisplay(d);
  return sonuc;
}

std::mutex pencereKilidi;

class gercek : public Sistem {
 public:
  Hata MakineID(std::string* id) override {
    id->clear();
    for (const char* yol : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      std::string s;
      int e;
      if (!dosyaOku(yol, &s, &e)) continue;
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
      if (s.empty()) continue;
      // Hashed, so the system's own identifier never leaves the computer.
      *id = ortak::Sha256Hex("dorvanix-makine\n" + s + "\n").substr(0, 16);
      return Hata();
    }
    return Hata::Yeni("makine kimligi okunamadi");
  }

  Hata Moduller(uint32_t pid, std::vector<Modul>* liste) override {
    liste->clear();
    std::string yol = "/proc/" + std::to_string(pid) + "/maps";
    std::string icerik;
    int e = 0;
    if (!dosyaOku(yol, &icerik, &e)) return posixHatasi("read " + yol, e);
    std::vector<Modul> l;
    std::set<std::string> gorulen;
    std::istringstream satirlar(icerik);
    std::string satir;
    while (std::getline(satirlar, satir)) {
      // address perms offset dev inode path; the path is the rest of the line.
      std::istringstream ss(satir);
      std::string adres, izin, konum, aygit, dugum;
      if (!(ss >> adres >> izin >> konum >> aygit >> dugum)) continue;
      std::string dosya;
      std::getline(ss, dosya);
      size_t bas = dosya.find_first_not_of(' ');
      if (bas == std::string::npos || dosya[bas] != '/') continue;
      dosya.erase(0, bas);
      if (!gorulen.insert(dosya).second) continue;
      l.push_back(Modul{sonParca(dosya), dosya});
    }
    *liste = std::move(l);
    return Hata();
  }

  Hata Pencereler(std::vector<Pencere>* liste) override {
    liste->clear();
    std::lock_guard<std::mutex> kilit(pencereKilidi);
    *liste = xPencereler();
    return Hata();
  }

  Hata Sonlandir(uint32_t pid) override {
    // 0 would hit our own process group and anything above INT_MAX turns
    // negative: kill(-1) would reach every process we may signal.
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) {
      return Hata::YokHata("kill: gecersiz surec kimligi " + std::to_string(pid), ESRCH);
    }
    if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return posixHatasi("kill", errno);
    return Hata();
  }

  Hata Surecler(std::vector<Surec>* liste) override {
    liste->clear();
    DIR* d = ::opendir("/proc");
    if (d == nullptr) return posixHatasi("opendir /proc", errno);
    std::vector<uint32_t> pidler;
    while (dirent* g = ::readdir(d)) {
      const char* ad = g->d_name;
      if (*ad == 0 || !std::all_of(ad, ad + std::strlen(ad), [](char c) { return c >= '0' && c <= '9'; })) continue;
      unsigned long n = std::strtoul(ad, nullptr, 10);
      if (n <= UINT32_MAX) pidler.push_back(static_cast<uint32_t>(n));
    }
    ::closedir(d);
    std::sort(pidler.begin(), pidler.end());
    std::vector<Surec> l;
    l.reserve(pidler.size());
    for (uint32_t pid : pidler) {
      std::string p = std::to_string(pid);
      std::string yol = linkOku("/proc/" + p + "/exe");
      std::string ad = yol.empty() ? kisaAd(p) : sonParca(yol);
      const std::string silindi = " (deleted)";
      if (ad.size() > silindi.size() && ad.compare(ad.size() - silindi.size(), silindi.size(), silindi) == 0) {
        ad.resize(ad.size() - silindi.size());
      }
      if (ad.empty() && yol.empty() && ::access(("/proc/" + p).c_str(), F_OK) != 0) continue;  // ended meanwhile
      l.push_back(Surec{pid, kucukHarf(ad), yol});
    }
    *liste = std::move(l);
    return Hata();
  }
};

// Runs the program and waits for it; false when it could not be started.
bool calistir(const std::vector<std::string>& arg) {
  std::vector<char*> argv;
  for (const std::string& a : arg) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int durum = 0;
  while (::waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
  }
  // 127 is the shell's "not found"; anything else means the box was shown.
  return !(WIFEXITED(durum) && WEXITSTATUS(durum) == 127);
}

}  // namespace

std::shared_ptr<Sistem> YeniGercekSistem() { return std::make_shared<gercek>(); }

void MesajKutusu(const std::string& baslik, const std::string& metin) {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((x != nullptr && *x != 0) || (w != nullptr && *w != 0)) {
    if (calistir({"zenity", "--warning", "--no-markup", "--title", baslik, "--text", metin})) return;
    if (calistir({"kdialog", "--title", baslik, "--sorry", metin})) return;
  }
  std::fprintf(stderr, "%s: %s\n", baslik.c_str(), metin.c_str());
  std::fflush(stderr);
}

}  // namespace koruma
