// The Linux system queries against this machine: the test's own process and a
// child it starts, the child's modules, ending it, and the machine identifier
// seen from two processes.
#include "internal/koruma/sistem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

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
