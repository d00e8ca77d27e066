// Small helpers shared by the launcher's Windows files (*_windows.cpp only):
// UTF-16 to UTF-8, the system's error text as our error value, and the reaping
// of a started process.
#pragma once

#include <string>

#include "internal/ortak/hata.h"

namespace baslatici {

std::string utf8(const std::wstring& w);

// "islem: <system text>" for a GetLastError code, the code kept.
ortak::Hata windowsHatasi(const std::string& islem, unsigned long kod);

// Closes the thread handle now and the process handle once the process has
// ended, on a task of its own; the caller keeps neither.
void arkadaBekle(void* surec, void* is);

}  // namespace baslatici
