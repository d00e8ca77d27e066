/*
 * Helpers shared by the tests. A temporary folder owns one unique directory: the constructor
 * creates it and the destructor deletes it with everything inside. Build-time macros supply the
 * program, source and build folders. The development keys are read from the source tree's testdata
 * folder.
 */
#include "testdestek/destek.h"

#include <atomic>
#include <chrono>
#include <filesystem>

#include "internal/ortak/dosya.h"

#ifdef _WIN32
#include <process.h>
// On Windows the process id comes from _getpid, so the name below works on both platforms.
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testdestek {

GeciciDizin::GeciciDizin() {
  static std::atomic<int> sayac{0};
  auto zaman = std::chrono::steady_clock::now().time_since_epoch().count();
  // The process id keeps parallel test programs apart, and the clock and the static counter keep
  // folders made within one process apart.
  fs::path p = fs::temp_directory_path() /
               ("dorvanix_test_" + std::to_string(getpid()) + "_" + std::to_string(zaman) + "_" +
                std::to_string(sayac++));
  fs::create_directories(p);
  yol_ = ortak::YolMetin(p);
}

GeciciDizin::~GeciciDizin() {
  std::error_code ec;
  // Owner rights are added to the top folder before deleting it, in case a test took them away.
  // The error_code forms keep the destructor from throwing.
  fs::permissions(ortak::YolDan(yol_), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(ortak::YolDan(yol_), ec);
}

std::string GeciciDizin::altYol(std::string_view goreli) const { return ortak::YolBirlestir(yol_, goreli); }

std::string GeciciDizin::yaz(std::string_view goreli, std::string_view icerik) const {
  std::string y = altYol(goreli);
  (void)ortak::KlasorOlustur(ortak::UstDizin(y));
  // A failed write marks the test as failed but does not stop it, and the path is still returned.
  ortak::Hata h = ortak::DosyaYaz(y, icerik);
  EXPECT_TRUE(h.ok()) << h.metin();
  return y;
}

std::string GeciciDizin::oku(std::string_view goreli) const {
  std::string s;
  if (!ortak::DosyaOku(altYol(goreli), &s).ok()) return "<yok>";
  return s;
}

std::string programYolu(std::string_view ad) {
  return ortak::YolBirlestir(PROGRAM_DIZINI, std::string(ad) + EXE_UZANTISI);
}

std::string kaynakDizini() { return KAYNAK_DIZINI; }
std::string derlemeDizini() { return DERLEME_DIZINI; }

namespace {
std::string anahtarOku(const char* ad) {
  std::string s;
  (void)ortak::DosyaOku(kaynakDizini() + "/testdata/" + ad, &s);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}
}  // namespace

std::string gelistirmeAcikAnahtar() { return anahtarOku("gelistirme_acik_anahtar.hex"); }
std::string gelistirmeGizliAnahtar() { return anahtarOku("gelistirme_gizli_anahtar.hex"); }

}  // namespace testdestek
