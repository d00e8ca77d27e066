// Small helpers shared by the launcher's Windows files (*_windows.cpp only):
// UTF-16 to UTF-8 and the system's error text as our error value.
#pragma once

#include <string>

#include "internal/ortak/hata.h"

namespace baslatici {

std::string utf8(const std::wstring& w);

// "islem: <system text>" for a GetLastError code, the code kept.
ortak::Hata windowsHatasi(const std::string& islem, unsigned long kod);

}  // namespace baslatici
