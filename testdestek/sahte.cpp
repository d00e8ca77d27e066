#include "testdestek/sahte.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "internal/ortak/dosya.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace testdestek {

namespace {

#ifdef _WIN32
std::wstring genis(const std::string& s) { return ortak::YolDan(s).wstring(); }

std::optional<std::string> oku(const std::string& ad) {
  std::wstring w = genis(ad);
  // The call without a buffer gives the size needed, terminator included; 0 is taken as not set.
  DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring deger(n, L'\0');
  n = GetEnvironmentVariableW(w.c_str(), deger.data(), n);
  // The second call gives the length without the terminator, which the resize drops.
  deger.resize(n);
  return ortak::YolMetin(std::filesystem::path(deger));
}

void yaz(const std::string& ad, const std::optional<std::string>& deger) {
  SetEnvironmentVariableW(genis(ad).c_str(), deger ? genis(*deger).c_str() : nullptr);
}
#else
std::optional<std::string> oku(const std::string& ad) {
  const char* d = std::getenv(ad.c_str());
  if (d == nullptr) return std::nullopt;
  return std::string(d);
}

void yaz(const std::string& ad, const std::optional<std::string>& deger) {
  if (deger) {
    setenv(ad.c_str(), deger->c_str(), 1);
  } else {
    unsetenv(ad.c_str());
  }
}
#endif

}  // namespace

// eski_ is read in the initializer, before the body writes the new value; nullopt there makes the
// destructor remove the variable.
OrtamDegiskeni::OrtamDegiskeni(std::string ad, std::optional<std::string> deger)
    : ad_(std::move(ad)), eski_(oku(ad_)) {
  yaz(ad_, deger);
}

OrtamDegiskeni::~OrtamDegiskeni() { yaz(ad_, eski_); }

std::string sahteProgram() { return programYolu("sahte_program"); }

std::string sahteProgramKur(const GeciciDizin& dizin, const std::string& goreliAd,
                            const std::vector<std::string>& satirlar) {
  // Only the copy gets EXE_UZANTISI; the steps file written below is named goreliAd + ".ayar".
  std::string hedef = dizin.altYol(goreliAd + EXE_UZANTISI);
  (void)ortak::KlasorOlustur(ortak::UstDizin(hedef));
  std::error_code ec;
  std::filesystem::copy_file(ortak::YolDan(sahteProgram()), ortak::YolDan(hedef),
                             std::filesystem::copy_options::overwrite_existing, ec);
  // A failed copy fails the test, yet the steps file is still written and the path returned.
  EXPECT_FALSE(ec) << "kopyalanamadi: " << ec.message();
  std::string metin;
  for (const std::string& s : satirlar) metin += s + "\n";
  dizin.yaz(goreliAd + ".ayar", metin);
  return hedef;
}

std::vector<Kayit> kayitlariOku(const std::string& yol) {
  std::vector<Kayit> kayitlar;
  std::string metin;
  if (!ortak::DosyaOku(yol, &metin).ok()) return kayitlar;
  std::istringstream akis(metin);
  std::string satir;
  Kayit k;
  // A record is stored only when its "--" line is read; lines after the last "--" and lines of
  // unknown form are dropped.
  while (std::getline(akis, satir)) {
    if (!satir.empty() && satir.back() == '\r') satir.pop_back();
    if (satir == "--") {
      kayitlar.push_back(k);
      k = Kayit();
    } else if (satir.rfind("dizin=", 0) == 0) {
      k.dizin = satir.substr(6);
    } else if (satir.rfind("arg=", 0) == 0) {
      k.argumanlar.push_back(satir.substr(4));
    }
  }
  return kayitlar;
}

bool bekleKadar(const std::function<bool()>& kosul, std::chrono::milliseconds sinir) {
  auto son = std::chrono::steady_clock::now() + sinir;
  while (std::chrono::steady_clock::now() < son) {
    if (kosul()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check after the limit, so a condition met during the final sleep still counts.
  return kosul();
}

}  // namespace testdestek
