/*
 * Windows glue for the launcher. utf8 converts UTF-16 in two passes: first the size, then the
 * fill. windowsHatasi turns a GetLastError code into an error value that carries the system text
 * and keeps the code. arkadaBekle gives a started process's handles to a detached thread.
 */
#include "cmd/baslatici/windows_yardim.h"

#include <windows.h>

#include <thread>

namespace baslatici {

std::string utf8(const std::wstring& w) {
  // Empty input returns early, so the size pass only runs on text.
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

ortak::Hata windowsHatasi(const std::string& islem, unsigned long kod) {
  wchar_t* ileti = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, kod, 0, reinterpret_cast<wchar_t*>(&ileti), 0, nullptr);
  // If FormatMessageW finds no text, ileti stays null and the number is shown instead.
  std::string metin = ileti ? utf8(ileti) : ("Windows hatasi " + std::to_string(kod));
  if (ileti) LocalFree(ileti);
  // One line is enough for a log.
  while (!metin.empty() && (metin.back() == '\n' || metin.back() == '\r' || metin.back() == ' ')) metin.pop_back();
  return ortak::Hata::Yeni(islem + ": " + metin, static_cast<int>(kod));
}

void arkadaBekle(void* surec, void* is) {
  CloseHandle(static_cast<HANDLE>(is));
  // The detached thread waits without a time limit, so the process handle stays open until the
  // process ends.
  std::thread([surec] {
    WaitForSingleObject(static_cast<HANDLE>(surec), INFINITE);
    CloseHandle(static_cast<HANDLE>(surec));
  }).detach();
}

}  // namespace baslatici
