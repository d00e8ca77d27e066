// The launcher's platform layer on Windows.
#include "cmd/baslatici/sys.h"

#include <windows.h>
#include <shellapi.h>

#include "internal/ortak/dosya.h"

namespace baslatici {

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

Hata windowsHatasi(const std::string& islem, DWORD kod) {
  wchar_t* ileti = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, kod, 0, reinterpret_cast<wchar_t*>(&ileti), 0, nullptr);
  std::string metin = ileti ? utf8(ileti) : ("Windows hatasi " + std::to_string(kod));
  if (ileti) LocalFree(ileti);
  while (!metin.empty() && (metin.back() == '\n' || metin.back() == '\r' || metin.back() == ' ')) metin.pop_back();
  return Hata::Yeni(islem + ": " + metin, static_cast<int>(kod));
}

}  // namespace

Hata kendiYolu(std::string* yol) {
  std::wstring tampon(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
  if (n == 0 || n >= tampon.size()) return windowsHatasi("GetModuleFileNameW", GetLastError());
  tampon.resize(n);
  *yol = utf8(tampon);
  // Resolve links (a launcher started through a symbolic link lives where the
  // link points); on failure the path stays as the system gave it.
  HANDLE h = CreateFileW(tampon.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    std::wstring son(32768, L'\0');
    DWORD m = GetFinalPathNameByHandleW(h, son.data(), static_cast<DWORD>(son.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (m > 0 && m < son.size()) {
      son.resize(m);
      // "\\?\C:\..." -> "C:\...", "\\?\UNC\host\share" -> "\\host\share"
      if (son.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        son = L"\\\\" + son.substr(8);
      } else if (son.rfind(L"\\\\?\\", 0) == 0) {
        son = son.substr(4);
      }
      *yol = utf8(son);
    }
  }
  return Hata();
}

uint32_t surecNo() { return static_cast<uint32_t>(GetCurrentProcessId()); }

std::vector<std::string> komutSatiri(int, char**) {
  // argv holds the ANSI code page's form; the wide command line keeps every
  // character of a path or an address.
  std::vector<std::string> args;
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (w == nullptr) return args;
  for (int i = 1; i < n; ++i) args.push_back(utf8(w[i]));
  LocalFree(w);
  return args;
}

namespace {
void tanitaYaz(DWORD hangi, const std::string& metin) {
  HANDLE h = GetStdHandle(hangi);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  DWORD yazilan = 0;
  WriteFile(h, metin.data(), static_cast<DWORD>(metin.size()), &yazilan, nullptr);
}
}  // namespace

void standartCikti(const std::string& metin) { tanitaYaz(STD_OUTPUT_HANDLE, metin); }
void standartHata(const std::string& metin) { tanitaYaz(STD_ERROR_HANDLE, metin); }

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
