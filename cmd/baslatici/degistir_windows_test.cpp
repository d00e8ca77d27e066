#include <windows.h>

#include "cmd/baslatici/degistir_test_ortak.h"

namespace baslatici {
namespace {

// The third destination is held open without sharing, as a running game holds
// its files: renaming it fails for real.
TEST(Degistir, BesGirisUcuncusuAcikTutuluyor) {
  besGirisGeriAlinir([](const std::string& hedef) {
    std::wstring w = ortak::YolDan(hedef).wstring();
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return std::function<void()>([h] {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    });
  });
}

}  // namespace
}  // namespace baslatici
