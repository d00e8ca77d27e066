// The guard's platform pieces on Windows: CreateProcessW, FILE_APPEND_DATA.
#include "cmd/baslatici/oyun.h"

#include <windows.h>

#include <ctime>

#include "cmd/baslatici/windows_yardim.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

bool windowsYolKurali() { return true; }

ortak::Hata oyunuDogrudanBaslat(const std::string& program, const std::string& klasor) {
  std::wstring uygulama = ortak::YolDan(program).wstring();
  std::wstring dizin = ortak::YolDan(klasor).wstring();
  // The command line is the quoted program alone: no arguments.
  std::wstring satir = L"\"" + uygulama + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;  // the guard itself runs hidden; the game does not
  PROCESS_INFORMATION pi{};
  // The application name is passed separately, so the quoted command line only supplies the game's
  // own first argument. An empty folder leaves the child in the caller's working folder.
  if (!CreateProcessW(uygulama.c_str(), satir.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      dizin.empty() ? nullptr : dizin.c_str(), &si, &pi)) {
    return windowsHatasi(program + " baslatilamadi", GetLastError());
  }
  arkadaBekle(pi.hProcess, pi.hThread);
  return ortak::Hata();
}

ortak::Hata dosyayaEkle(const std::string& yol, const std::string& metin) {
  // FILE_APPEND_DATA without general write access makes each WriteFile land at the end of the
  // file; OPEN_ALWAYS creates a missing file but not a missing folder.
  HANDLE h = CreateFileW(ortak::YolDan(yol).wstring().c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return windowsHatasi("acilamadi " + yol, GetLastError());
  DWORD yazilan = 0;
  BOOL ok = WriteFile(h, metin.data(), static_cast<DWORD>(metin.size()), &yazilan, nullptr);
  // The error code is read before CloseHandle, which could replace it.
  DWORD kod = GetLastError();
  CloseHandle(h);
  // A write that reports success but writes fewer bytes is reported as ERROR_WRITE_FAULT.
  if (!ok || yazilan != metin.size()) return windowsHatasi("yazilamadi " + yol, ok ? ERROR_WRITE_FAULT : kod);
  return ortak::Hata();
}

std::string yerelTarihSaat() {
  std::time_t t = std::time(nullptr);
  std::tm yerel{};
  // localtime_s takes its arguments in the reverse order of POSIX localtime_r.
  localtime_s(&yerel, &t);
  char tampon[32];
  std::strftime(tampon, sizeof tampon, "%Y-%m-%d %H:%M:%S", &yerel);
  return tampon;
}

}  // namespace baslatici
