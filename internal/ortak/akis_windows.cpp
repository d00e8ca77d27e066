/*
 * Implements the same reader and writer on Win32 handles stored as integers in tutamak_, where -1
 * means closed; tut turns the integer back into a HANDLE. Paths become wide strings through YolDan
 * before they reach CreateFileW. Each failure goes through winHata, which names the operation and
 * the path kept in yol_. The reader lets other handles read, write and delete the file; the writer
 * lets them read and delete but not write.
 */
#include <windows.h>

#include <system_error>

#include "internal/ortak/akis.h"
#include "internal/ortak/dosya.h"

namespace ortak {

namespace {
Hata winHata(const char* islem, const std::string& yol, DWORD e) {
  Hata h = SistemHatasi(islem, yol, std::error_code(static_cast<int>(e), std::system_category()));
  // Both the file and the path forms of not-found count as a missing file, so yok() is set in
  // either case.
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) {
    return Hata::YokHata(h.metin(), static_cast<int>(e));
  }
  return h;
}
HANDLE tut(intptr_t t) { return reinterpret_cast<HANDLE>(t); }
}  // namespace

OkumaDosyasi::~OkumaDosyasi() {
  if (tutamak_ != -1) CloseHandle(tut(tutamak_));
}

Hata OkumaDosyasi::ac(const std::string& yol) {
  yol_ = yol;
  std::wstring w = YolDan(yol).wstring();
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return winHata("open", yol, GetLastError());
  tutamak_ = reinterpret_cast<intptr_t>(h);
  return Hata();
}

Hata OkumaDosyasi::oku(char* tampon, size_t n, size_t* okunan) {
  *okunan = 0;
  // ReadFile takes a DWORD count, so a request is capped at 0x40000000 bytes; asking for 3 GiB
  // returns at most that much, and the caller reads again.
  DWORD istenen = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD gelen = 0;
  if (!ReadFile(tut(tutamak_), tampon, istenen, &gelen, nullptr)) {
    DWORD e = GetLastError();
    // This code is treated as the end of the file, giving no error with *okunan left at 0.
    if (e == ERROR_HANDLE_EOF) return Hata();
    return winHata("read", yol_, e);
  }
  *okunan = gelen;
  return Hata();
}

YazmaDosyasi::~YazmaDosyasi() {
  if (tutamak_ != -1) CloseHandle(tut(tutamak_));
}

Hata YazmaDosyasi::ac(const std::string& yol, Kip kip) {
  yol_ = yol;
  std::wstring w = YolDan(yol).wstring();
  DWORD olustur = kip == Kip::kesYarat ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, olustur,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return winHata("open", yol, GetLastError());
  // The position is moved to the end once, when the file opens. With OPEN_EXISTING, sonaEkle fails
  // on a missing file instead of creating it.
  if (kip == Kip::sonaEkle) {
    LARGE_INTEGER sifir{};
    if (!SetFilePointerEx(h, sifir, nullptr, FILE_END)) {
      DWORD e = GetLastError();
      // tutamak_ is not set yet, so this handle has to be closed here or nothing would close it.
      CloseHandle(h);
      return winHata("seek", yol, e);
    }
  }
  tutamak_ = reinterpret_cast<intptr_t>(h);
  return Hata();
}

Hata YazmaDosyasi::yaz(const char* veri, size_t n) {
  while (n > 0) {
    // Each WriteFile call also takes a DWORD, so a large buffer goes out in pieces of at most
    // 0x40000000 bytes, and the loop advances by what was actually written.
    DWORD parca = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD yazilan = 0;
    if (!WriteFile(tut(tutamak_), veri, parca, &yazilan, nullptr)) {
      return winHata("write", yol_, GetLastError());
    }
    veri += yazilan;
    n -= yazilan;
  }
  return Hata();
}

Hata YazmaDosyasi::kapat() {
  HANDLE h = tut(tutamak_);
  tutamak_ = -1;
  if (!CloseHandle(h)) return winHata("close", yol_, GetLastError());
  return Hata();
}

}  // namespace ortak
