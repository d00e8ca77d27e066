#include "tools/yamasunucu/anahtar.h"

#include <windows.h>

#include "internal/ortak/bicim.h"
#include "internal/ortak/dosya.h"

namespace yamasunucu {

// Windows has no permission bits: the file is created new, in the owner's
// folder, where the folder's access list applies.
ortak::Hata GizliDosyaYarat(const std::string& yol, const std::string& icerik) {
  std::wstring genis = ortak::YolDan(yol).wstring();
  HANDLE h = ::CreateFileW(genis.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = ::GetLastError();
    return ortak::Hata::Yeni(ortak::bicim("anahtar dosyasi yaratilamadi %s: hata %d", yol, e), static_cast<int>(e));
  }
  DWORD yazilan = 0;
  BOOL tamam = ::WriteFile(h, icerik.data(), static_cast<DWORD>(icerik.size()), &yazilan, nullptr);
  DWORD e = ::GetLastError();
  tamam = tamam && yazilan == icerik.size() && ::FlushFileBuffers(h);
  ::CloseHandle(h);
  if (!tamam) {
    ::DeleteFileW(genis.c_str());
    return ortak::Hata::Yeni(ortak::bicim("anahtar dosyasi yazilamadi %s: hata %d", yol, e), static_cast<int>(e));
  }
  return ortak::Hata();
}

}  // namespace yamasunucu
