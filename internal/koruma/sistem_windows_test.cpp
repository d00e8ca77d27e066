// The Windows system queries for real (under Wine in CI): the test's own
// process and a child it starts, the child's modules and windows, ending the
// child, concurrent window lists and the machine identifier seen from two
// processes. The child is this test program again, copied under a name in
// capitals and run with an environment variable that makes its one test open
// the windows and wait.
#include "internal/koruma/sistem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "internal/koruma/sistem_ic.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/json.h"
#include "testdestek/destek.h"
#include "testdestek/surec.h"

namespace {

using namespace std::chrono_literals;
using koruma::Modul;
using koruma::Pencere;
using koruma::Surec;

const wchar_t* kCocukDegisken = L"DORVANIX_SISTEM_COCUK";

std::string kendiYolum() {
  wchar_t t[4096];
  DWORD n = GetModuleFileNameW(nullptr, t, 4096);
  return koruma::utf16den(reinterpret_cast<const char16_t*>(t), n);
}

std::wstring genis(const std::string& s) {
  std::u16string u = koruma::utf16ya(s);
  return std::wstring(u.begin(), u.end());
}

// Titles of the child's windows, made unique by its process identifier.
std::string baslik(uint32_t pid, size_t uzunluk) {
  std::string s = "dorvanix-" + std::to_string(pid) + "-";
  s.resize(uzunluk, 'x');
  return s;
}
std::string turkceBaslik(uint32_t pid) { return "Dorvanix İşçi Ğ " + std::to_string(pid) + " \xF0\x90\x90\x80"; }
std::string gizliBaslik(uint32_t pid) { return "dorvanix-gizli-" + std::to_string(pid); }

bool onaltilik16(const std::string& s) {
  return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

HWND pencereAc(const std::string& baslikMetni, bool gorunur) {
  DWORD bicim = WS_OVERLAPPEDWINDOW | (gorunur ? WS_VISIBLE : 0);
  return CreateWindowExW(0, L"DorvanixSinama", genis(baslikMetni).c_str(), bicim, 10, 10, 200, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// The child's side: windows, the machine identifier into the ready file, then
// a message loop until the parent ends it (or 60 seconds pass).
TEST(SistemCocuk, PencereAcVeBekle) {
  wchar_t hazir[1024];
  DWORD n = GetEnvironmentVariableW(kCocukDegisken, hazir, 1024);
  if (n == 0 || n >= 1024) return;  // only as the child of the tests below
  WNDCLASSW sinif{};
  sinif.lpfnWndProc = DefWindowProcW;
  sinif.hInstance = GetModuleHandleW(nullptr);
  sinif.lpszClassName = L"DorvanixSinama";
  ASSERT_NE(RegisterClassW(&sinif), 0);
  std::string hazirYol = koruma::utf16den(reinterpret_cast<const char16_t*>(hazir), n);
  uint32_t pid = GetCurrentProcessId();
  bool tamam = pencereAc(baslik(pid, 512), true) && pencereAc(baslik(pid, 513), true) &&
               pencereAc(turkceBaslik(pid), true) && pencereAc(gizliBaslik(pid), false) && pencereAc("", true);
  if (!tamam) {
    // Tell the parent at once instead of letting it wait (no display, typically).
    (void)ortak::DosyaYaz(hazirYol, "HATA: pencere acilamadi, hata " + std::to_string(GetLastError()));
    FAIL();
  }
  std::string id;
  HATA_YOK(koruma::YeniGercekSistem()->MakineID(&id));
  HATA_YOK(ortak::DosyaYaz(hazirYol, id));
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_TIMER) break;
    DispatchMessageW(&m);
  }
}

class SistemWindows : public ::testing::Test {
 protected:
  std::shared_ptr<koruma::Sistem> s = koruma::YeniGercekSistem();
  testdestek::GeciciDizin dizin;
  std::unique_ptr<testdestek::ArkaPlan> cocuk;
  uint32_t cocukPID = 0;
  std::string cocukYol;
  std::string cocukMakine;

  void TearDown() override {
    if (cocuk) cocuk->oldur();
  }

  // Starts the child as "COCUK_SUREC.EXE" and waits until its windows exist.
  void cocukBaslat() {
    cocukYol = dizin.altYol("COCUK_SUREC.EXE");
    std::error_code ec;
    std::filesystem::copy_file(ortak::YolDan(kendiYolum()), ortak::YolDan(cocukYol), ec);
    ASSERT_FALSE(ec) << ec.message();
    std::string hazir = dizin.altYol("hazir.txt");
    SetEnvironmentVariableW(kCocukDegisken, genis(hazir).c_str());
    cocuk = std::make_unique<testdestek::ArkaPlan>(cocukYol, std::vector<std::string>{"--gtest_filter=SistemCocuk.*"},
                                                   dizin.yol());
    SetEnvironmentVariableW(kCocukDegisken, nullptr);
    ASSERT_TRUE(cocuk->basladi());
    cocukPID = static_cast<uint32_t>(cocuk->pid());
    for (int i = 0; i < 600 && !ortak::VarMi(hazir); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(ortak::VarMi(hazir)) << "the child did not get ready";
    std::this_thread::sleep_for(100ms);  // the file is written in one go, but give it its end
    cocukMakine = dizin.oku("hazir.txt");
    ASSERT_EQ(cocukMakine.rfind("HATA", 0), std::string::npos) << cocukMakine;
  }

  int say(const std::vector<Pencere>& l, uint32_t pid, const std::string& b) {
    return static_cast<int>(std::count(l.begin(), l.end(), Pencere{pid, b}));
  }
};

TEST_F(SistemWindows, KendiSurecimVeCocuk) {
  ASSERT_NO_FATAL_FAILURE(cocukBaslat());
  std::vector<Surec> l;
  HATA_YOK(s->Surecler(&l));
  auto bul = [&](uint32_t pid) { return std::find_if(l.begin(), l.end(), [&](const Surec& p) { return p.PID == pid; }); };

  auto ben = bul(GetCurrentProcessId());
  ASSERT_NE(ben, l.end());
  EXPECT_EQ(ben->Ad, koruma::kucukHarf(ortak::DosyaAdi(kendiYolum())));
  EXPECT_TRUE(ortak::HarfDuyarsizEsit(ben->Yol, kendiYolum())) << ben->Yol << " / " << kendiYolum();

  auto c = bul(cocukPID);
  ASSERT_NE(c, l.end());
  EXPECT_EQ(c->Ad, "cocuk_surec.exe");  // the system gives it in capitals
  EXPECT_TRUE(ortak::HarfDuyarsizEsit(c->Yol, cocukYol)) << c->Yol;
  EXPECT_EQ(ortak::DosyaAdi(c->Yol), "COCUK_SUREC.EXE");  // the path keeps its case

  // The idle and kernel processes, where the system lists them, have no path.
  RecordProperty("sifir_ve_dort_listede",
                 static_cast<int>(std::count_if(l.begin(), l.end(), [](const Surec& p) { return p.PID == 0 || p.PID == 4; })));
  for (const Surec& p : l) {
    if (p.PID == 0 || p.PID == 4) {
      EXPECT_EQ(p.Yol, "") << p.PID;
    }
  }
}

TEST_F(SistemWindows, CocugunModulleri) {
  ASSERT_NO_FATAL_FAILURE(cocukBaslat());
  std::vector<Modul> m;
  HATA_YOK(s->Moduller(cocukPID, &m));
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0].Ad, "COCUK_SUREC.EXE");  // the executable first, its case kept
  EXPECT_TRUE(ortak::HarfDuyarsizEsit(m[0].Yol, cocukYol)) << m[0].Yol;
  bool kernel32 = false;
  for (const Modul& x : m) kernel32 = kernel32 || ortak::HarfDuyarsizEsit(x.Ad, "kernel32.dll");
  EXPECT_TRUE(kernel32);

  std::vector<Modul> kendi;
  HATA_YOK(s->Moduller(GetCurrentProcessId(), &kendi));
  ASSERT_FALSE(kendi.empty());
  EXPECT_EQ(kendi[0].Ad, ortak::DosyaAdi(kendiYolum()));
}

TEST_F(SistemWindows, SonlandirCikisKoduBir) {
  ASSERT_NO_FATAL_FAILURE(cocukBaslat());
  HATA_YOK(s->Sonlandir(cocukPID));
  int kod = 0;
  ASSERT_TRUE(cocuk->bekle(20s, &kod));
  EXPECT_EQ(kod, 1);
}

TEST_F(SistemWindows, OlmayanSurec) {
  ortak::Hata h = s->Sonlandir(0xFFFFFFFC);
  EXPECT_FALSE(h.ok());
  EXPECT_NE(h.metin().find("OpenProcess"), std::string::npos) << h.metin();
  std::vector<Modul> m{{"x", "y"}};
  EXPECT_FALSE(s->Moduller(0xFFFFFFFC, &m).ok());
  EXPECT_TRUE(m.empty());
}

TEST_F(SistemWindows, PencerelerBaslikSiniri) {
  ASSERT_NO_FATAL_FAILURE(cocukBaslat());
  std::vector<Pencere> l;
  HATA_YOK(s->Pencereler(&l));
  EXPECT_EQ(say(l, cocukPID, baslik(cocukPID, 512)), 1);
  EXPECT_EQ(say(l, cocukPID, baslik(cocukPID, 513)), 0);
  EXPECT_EQ(say(l, cocukPID, turkceBaslik(cocukPID)), 1);  // UTF-16 with a surrogate pair
  EXPECT_EQ(say(l, cocukPID, gizliBaslik(cocukPID)), 0);
  for (const Pencere& p : l) {
    EXPECT_FALSE(p.Baslik.empty());
    EXPECT_LE(koruma::utf16Uzunluk(p.Baslik), 512u);
  }
}

TEST_F(SistemWindows, EsZamanliPencereler) {
  ASSERT_NO_FATAL_FAILURE(cocukBaslat());
  std::vector<Pencere> tek;
  HATA_YOK(s->Pencereler(&tek));
  std::vector<Pencere> sonuc[2][10];
  ortak::Hata hata[2][10];
  std::thread t[2];
  for (int k = 0; k < 2; ++k) {
    t[k] = std::thread([&, k] {
      for (int i = 0; i < 10; ++i) hata[k][i] = s->Pencereler(&sonuc[k][i]);
    });
  }
  for (auto& x : t) x.join();
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(hata[k][i].ok()) << hata[k][i].metin();
      EXPECT_EQ(say(sonuc[k][i], cocukPID, baslik(cocukPID, 512)), 1);
      EXPECT_EQ(say(sonuc[k][i], cocukPID, turkceBaslik(cocukPID)), 1);
      EXPECT_EQ(sonuc[k][i].size(), tek.size());
    }
  }
}

TEST_F(SistemWindows, MakineIDIkiSurecteAyni) {
  ASSERT_NO_FATAL_FAILURE(cocukBaslat());
  std::string bir, iki;
  HATA_YOK(s->MakineID(&bir));
  HATA_YOK(s->MakineID(&iki));
  EXPECT_TRUE(onaltilik16(bir)) << bir;
  EXPECT_EQ(bir, iki);
  EXPECT_EQ(cocukMakine, bir);
}

}  // namespace
