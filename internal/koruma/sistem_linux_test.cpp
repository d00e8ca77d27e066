// The Linux system queries against this machine: the test's own process and a
// child it starts, the child's modules, ending it, and the machine identifier
// seen from two processes.
#include "internal/koruma/sistem.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <type_traits>

#include "internal/koruma/sistem_ic.h"
#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"
#include "testdestek/surec.h"

namespace {

using namespace std::chrono_literals;
using koruma::Modul;
using koruma::Surec;

const char* kMakineCikti = "DORVANIX_MAKINE_CIKTI";

std::string kendiYolum() {
  char t[4096];
  ssize_t n = readlink("/proc/self/exe", t, sizeof(t) - 1);
  return n > 0 ? std::string(t, static_cast<size_t>(n)) : "";
}

bool onaltilik16(const std::string& s) {
  return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Run by the MakineID test in a second process of this program.
TEST(SistemCocuk, MakineIDYaz) {
  const char* cikti = std::getenv(kMakineCikti);
  if (cikti == nullptr) return;  // only as the child of the test below
  std::string id;
  HATA_YOK(koruma::YeniGercekSistem()->MakineID(&id));
  HATA_YOK(ortak::DosyaYaz(cikti, id));
}

class SistemLinux : public ::testing::Test {
 protected:
  std::shared_ptr<koruma::Sistem> s = koruma::YeniGercekSistem();
  testdestek::GeciciDizin dizin;

  // The process with the given identifier in a fresh list, waiting until its
  // path is the expected one (the child has done its exec).
  bool bul(uint32_t pid, const std::string& yol, Surec* bulunan) {
    for (int i = 0; i < 200; ++i) {
      std::vector<Surec> l;
      if (!s->Surecler(&l).ok()) return false;
      for (const Surec& p : l) {
        if (p.PID == pid && (yol.empty() || p.Yol == yol)) {
          *bulunan = p;
          return true;
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_F(SistemLinux, KendiSurecimListede) {
  Surec ben;
  ASSERT_TRUE(bul(static_cast<uint32_t>(getpid()), "", &ben));
  EXPECT_EQ(ben.Yol, kendiYolum());
  EXPECT_EQ(ben.Ad, koruma::kucukHarf(ortak::DosyaAdi(kendiYolum())));
  std::vector<Surec> l;
  HATA_YOK(s->Surecler(&l));
  EXPECT_TRUE(std::is_sorted(l.begin(), l.end(), [](const Surec& a, const Surec& b) { return a.PID < b.PID; }));
  // Kernel threads have no executable: a name from the kernel, no path.
  auto kt = std::find_if(l.begin(), l.end(), [](const Surec& p) { return p.PID == 2; });
  if (kt != l.end() && kt->Yol.empty()) {
    EXPECT_FALSE(kt->Ad.empty());
  }
}

TEST_F(SistemLinux, CocukListelenirModulleriVeSonlandirilir) {
  // A copy of sleep with capitals in its name.
  std::string yol = dizin.altYol("UYKU_Cocuk");
  std::error_code ec;
  std::filesystem::copy_file("/bin/sleep", yol, ec);
  ASSERT_FALSE(ec) << ec.message();
  std::filesystem::permissions(yol, std::filesystem::perms::owner_all, ec);
  testdestek::ArkaPlan cocuk(yol, {"30"}, dizin.yol());
  ASSERT_TRUE(cocuk.basladi());
  uint32_t pid = static_cast<uint32_t>(cocuk.pid());

  Surec p;
  ASSERT_TRUE(bul(pid, yol, &p));
  EXPECT_EQ(p.Ad, "uyku_cocuk");
  EXPECT_EQ(p.Yol, yol);

  // Right after the exec the loader may still be mapping the libraries.
  std::vector<Modul> m;
  for (int i = 0; i < 250; ++i) {
    HATA_YOK(s->Moduller(pid, &m));
    if (std::any_of(m.begin(), m.end(), [](const Modul& x) { return x.Ad.rfind("libc", 0) == 0; })) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0].Ad, "UYKU_Cocuk");  // the executable comes first, its case kept
  EXPECT_EQ(m[0].Yol, yol);
  std::set<std::string> yollar;
  bool libc = false;
  for (const Modul& x : m) {
    EXPECT_TRUE(yollar.insert(x.Yol).second) << "twice: " << x.Yol;
    EXPECT_EQ(x.Ad, ortak::DosyaAdi(x.Yol));
    libc = libc || x.Ad.rfind("libc", 0) == 0;
  }
  EXPECT_TRUE(libc);

  HATA_YOK(s->Sonlandir(pid));
  int kod = 0;
  ASSERT_TRUE(cocuk.bekle(10s, &kod));
  EXPECT_EQ(kod, 128 + 9);  // SIGKILL: Linux has no chosen exit code for a killed process

  // Now the identifier belongs to no process.
  ortak::Hata h = s->Sonlandir(pid);
  EXPECT_FALSE(h.ok());
  EXPECT_TRUE(h.yok()) << h.metin();
  std::vector<Modul> yok{{"x", "y"}};
  EXPECT_FALSE(s->Moduller(pid, &yok).ok());
  EXPECT_TRUE(yok.empty());
}

TEST_F(SistemLinux, TehlikeliKimliklerReddedilir) {
  // 0 is our own process group; above INT_MAX kill() would see -1 or another
  // negative group. Neither may reach kill().
  for (uint32_t pid : {0u, 0x80000000u, 0xFFFFFFFFu}) {
    ortak::Hata h = s->Sonlandir(pid);
    EXPECT_FALSE(h.ok()) << pid;
  }
  SUCCEED() << "still alive";
}

TEST_F(SistemLinux, MakineIDIkiSurecteAyni) {
  std::string bir, iki;
  HATA_YOK(s->MakineID(&bir));
  HATA_YOK(s->MakineID(&iki));
  EXPECT_TRUE(onaltilik16(bir)) << bir;
  EXPECT_EQ(bir, iki);

  std::string cikti = dizin.altYol("makine.txt");
  setenv(kMakineCikti, cikti.c_str(), 1);
  testdestek::SurecSonucu r = testdestek::Calistir(kendiYolum(), {"--gtest_filter=SistemCocuk.MakineIDYaz"},
                                                   dizin.yol(), std::chrono::milliseconds(60000));
  unsetenv(kMakineCikti);
  ASSERT_EQ(r.cikisKodu, 0) << r.cikti << r.hata;
  EXPECT_EQ(dizin.oku("makine.txt"), bir);
}

// A few windows on the X server named by DISPLAY (the tests run under Xvfb),
// made through libX11 loaded at run time like the code under test does.
class XPencereleri {
 public:
  XPencereleri() {
    const char* ekran = std::getenv("DISPLAY");
    if (ekran == nullptr || *ekran == 0) return;
    lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (lib_ == nullptr) return;
    bool tamam = al(XOpenDisplay_, "XOpenDisplay") && al(XCloseDisplay_, "XCloseDisplay") &&
                 al(XDefaultRootWindow_, "XDefaultRootWindow") && al(XCreateSimpleWindow_, "XCreateSimpleWindow") &&
                 al(XMapWindow_, "XMapWindow") && al(XInternAtom_, "XInternAtom") &&
                 al(XChangeProperty_, "XChangeProperty") && al(XSync_, "XSync");
    if (tamam) d_ = XOpenDisplay_(nullptr);
  }
  ~XPencereleri() {
    if (d_ != nullptr) XCloseDisplay_(d_);
  }
  bool hazir() const { return d_ != nullptr; }

  // A window with the title as _NET_WM_NAME (UTF-8) or as WM_NAME (Latin-1).
  void ac(const std::string& baslik, bool gorunur, bool latin1 = false) {
    unsigned long w = XCreateSimpleWindow_(d_, XDefaultRootWindow_(d_), 0, 0, 50, 50, 0, 0, 0);
    unsigned long utf8 = XInternAtom_(d_, "UTF8_STRING", 0);
    unsigned long ad = latin1 ? 39 : XInternAtom_(d_, "_NET_WM_NAME", 0);  // 39: WM_NAME
    unsigned long tur = latin1 ? 31 : utf8;                                  // 31: STRING
    XChangeProperty_(d_, w, ad, tur, 8, 0, reinterpret_cast<const unsigned char*>(baslik.data()),
                     static_cast<int>(baslik.size()));
    long pid = static_cast<long>(getpid());
    XChangeProperty_(d_, w, XInternAtom_(d_, "_NET_WM_PID", 0), 6, 32, 0, reinterpret_cast<const unsigned char*>(&pid),
                     1);
    if (gorunur) XMapWindow_(d_, w);
    XSync_(d_, 0);
  }

 private:
  template <class F>
  bool al(F& f, const char* ad) {
    f = reinterpret_cast<F>(dlsym(lib_, ad));
    return f != nullptr;
  }
  void* lib_ = nullptr;
  void* d_ = nullptr;
  void* (*XOpenDisplay_)(const char*) = nullptr;
  int (*XCloseDisplay_)(void*) = nullptr;
  unsigned long (*XDefaultRootWindow_)(void*) = nullptr;
  unsigned long (*XCreateSimpleWindow_)(void*, unsigned long, int, int, unsigned, unsigned, unsigned, unsigned long,
                                        unsigned long) = nullptr;
  int (*XMapWindow_)(void*, unsigned long) = nullptr;
  unsigned long (*XInternAtom_)(void*, const char*, int) = nullptr;
  int (*XChangeProperty_)(void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*,
                          int) = nullptr;
  int (*XSync_)(void*, int) = nullptr;
};

TEST_F(SistemLinux, XPencereleriBaslikSiniri) {
  XPencereleri x;
  if (!x.hazir()) GTEST_SKIP() << "no X display";
  uint32_t ben = static_cast<uint32_t>(getpid());
  std::string on = "dorvanix-" + std::to_string(ben) + "-";
  std::string b512 = on + std::string(512 - on.size(), 'x');
  std::string b513 = on + std::string(513 - on.size(), 'y');
  std::string turkce = "Dorvanix İşçi " + std::to_string(ben);
  std::string gizli = on + "gizli";
  x.ac(b512, true);
  x.ac(b513, true);
  x.ac(turkce, true);
  x.ac(gizli, false);
  x.ac("Caf\xE9 " + std::to_string(ben), true, true);  // Latin-1 WM_NAME
  x.ac("", true);
  auto say = [](const std::vector<koruma::Pencere>& l, uint32_t pid, const std::string& b) {
    return std::count(l.begin(), l.end(), koruma::Pencere{pid, b});
  };
  std::vector<koruma::Pencere> l;
  HATA_YOK(s->Pencereler(&l));
  EXPECT_EQ(say(l, ben, b512), 1);
  EXPECT_EQ(say(l, ben, b513), 0);
  EXPECT_EQ(say(l, ben, turkce), 1);
  EXPECT_EQ(say(l, ben, gizli), 0);
  EXPECT_EQ(say(l, ben, "Café " + std::to_string(ben)), 1);
  for (const koruma::Pencere& p : l) EXPECT_FALSE(p.Baslik.empty());

  // Two callers at once each get the whole list.
  std::vector<koruma::Pencere> a, b;
  std::thread t1([&] { EXPECT_TRUE(s->Pencereler(&a).ok()); });
  std::thread t2([&] { EXPECT_TRUE(s->Pencereler(&b).ok()); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, l);
  EXPECT_EQ(b, l);
}

TEST_F(SistemLinux, EkranYoksaBosPencereListesi) {
  const char* eski = std::getenv("DISPLAY");
  std::string sakla = eski ? eski : "";
  unsetenv("DISPLAY");
  std::vector<koruma::Pencere> l{{1, "eski"}};
  HATA_YOK(s->Pencereler(&l));
  EXPECT_TRUE(l.empty());
  if (eski) setenv("DISPLAY", sakla.c_str(), 1);
}

}  // namespace
