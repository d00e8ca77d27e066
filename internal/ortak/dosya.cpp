/*
 * Implements the path and file helpers on std::filesystem, with direct Win32 or POSIX calls for
 * writing a whole file. Paths move between UTF-8 texts and fs::path only through YolDan and
 * YolMetin. Every failure becomes an error through SistemHatasi, which marks not-found errors as
 * missing. DosyaBilgiAl instead reports a missing path as var false, and VarMi and KlasorMu build
 * on it.
 */
#include "internal/ortak/dosya.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace ortak {

char YolAyirici() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

fs::path YolDan(std::string_view utf8) {
  // Copying the bytes into a u8string makes path read them as UTF-8 rather than in the local code
  // page.
  std::u8string u(utf8.begin(), utf8.end());
  return fs::path(u);
}

std::string YolMetin(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::string YolBirlestir(std::string_view a, std::string_view b) {
  std::string s(a);
  std::string ek(b);
  for (char& c : ek) {
    if (c == '/') c = YolAyirici();
  }
  // A separator is added only when a is not empty and does not already end in one. On Windows,
  // "C:\Oyun" and "a/b" give "C:\Oyun\a\b", and an empty a gives b alone.
  if (!s.empty() && s.back() != '/' && s.back() != YolAyirici()) s += YolAyirici();
  return s + ek;
}

namespace {
size_t sonAyirici(std::string_view yol) {
#ifdef _WIN32
  return yol.find_last_of("\\/");
#else
  return yol.find_last_of('/');
#endif
}
}  // namespace

std::string UstDizin(std::string_view yol) {
  size_t i = sonAyirici(yol);
  // Lexical cases: "x" gives ".", "/x" keeps the root "/", and "a/b/c" gives "a/b".
  if (i == std::string_view::npos) return ".";
  if (i == 0) return std::string(yol.substr(0, 1));
#ifdef _WIN32
  // A drive root keeps its separator: "C:\x" gives "C:\" rather than "C:".
  if (i == 2 && yol.size() > 1 && yol[1] == ':') return std::string(yol.substr(0, 3));
#endif
  return std::string(yol.substr(0, i));
}

std::string DosyaAdi(std::string_view yol) {
  size_t i = sonAyirici(yol);
  // A path that ends in a separator has an empty last element, so "a/b/" gives "".
  return std::string(i == std::string_view::npos ? yol : yol.substr(i + 1));
}

Hata SistemHatasi(const std::string& islem, std::string_view yol, const std::error_code& ec) {
  std::string metin = islem + " " + std::string(yol) + ": " + ec.message();
  // Windows messages end with a line end; one line is enough for a log.
  while (!metin.empty() && (metin.back() == '\n' || metin.back() == '\r' || metin.back() == ' ')) {
    metin.pop_back();
  }
  if (ec == std::errc::no_such_file_or_directory) return Hata::YokHata(metin, ec.value());
  return Hata::Yeni(metin, ec.value());
}

Hata DosyaBilgiAl(std::string_view yol, DosyaBilgisi* bilgi) {
  *bilgi = DosyaBilgisi{};
  std::error_code ec;
  fs::file_status st = fs::status(YolDan(yol), ec);
  if (ec) {
    // A missing path, or one that runs through a file (not_a_directory), gives var false and no
    // error.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
      return Hata();
    }
    return SistemHatasi("stat", yol, ec);
  }
  if (!fs::exists(st)) return Hata();
  bilgi->var = true;
  bilgi->klasor = fs::is_directory(st);
  // Only regular files get a size; a folder keeps boyut at 0.
  if (fs::is_regular_file(st)) {
    uintmax_t n = fs::file_size(YolDan(yol), ec);
    if (ec) return SistemHatasi("stat", yol, ec);
    bilgi->boyut = static_cast<int64_t>(n);
  }
  return Hata();
}

bool VarMi(std::string_view yol) {
  DosyaBilgisi b;
  return DosyaBilgiAl(yol, &b).ok() && b.var;
}

bool KlasorMu(std::string_view yol) {
  DosyaBilgisi b;
  return DosyaBilgiAl(yol, &b).ok() && b.var && b.klasor;
}

Hata DosyaOku(std::string_view yol, std::string* icerik) {
  icerik->clear();
  std::ifstream f(YolDan(yol), std::ios::binary);
  if (!f) {
    // ifstream gives no error code, so errno is used when it is set. When the path then turns out
    // to be missing, the error is forced to not-found so that yok() is set.
    std::error_code ec(errno ? errno : ENOENT, std::generic_category());
    if (!VarMi(yol)) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return SistemHatasi("open", yol, ec);
  }
  char tampon[65536];
  // The last read fails on a short chunk, but gcount is still above 0, so that chunk is appended
  // before the loop ends.
  while (f.read(tampon, sizeof tampon) || f.gcount() > 0) {
    icerik->append(tampon, static_cast<size_t>(f.gcount()));
  }
  // bad() tells a read failure apart from the normal end of file, which also ends the loop.
  if (f.bad()) return SistemHatasi("read", yol, std::make_error_code(std::errc::io_error));
  return Hata();
}

Hata DosyaYaz(std::string_view yol, std::string_view icerik) {
#ifdef _WIN32
  std::wstring w = YolDan(yol).wstring();
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return SistemHatasi("open", yol, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
  DWORD yazilan = 0;
  BOOL tamam = icerik.empty() || WriteFile(h, icerik.data(), static_cast<DWORD>(icerik.size()), &yazilan, nullptr);
  // The error code is taken before CloseHandle, which may change it.
  DWORD kod = GetLastError();
  CloseHandle(h);
  if (!tamam) return SistemHatasi("write", yol, std::error_code(static_cast<int>(kod), std::system_category()));
  return Hata();
#else
  std::string y(yol);
  int fd = ::open(y.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SistemHatasi("open", yol, std::error_code(errno, std::generic_category()));
  size_t yazildi = 0;
  while (yazildi < icerik.size()) {
    ssize_t n = ::write(fd, icerik.data() + yazildi, icerik.size() - yazildi);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved before close, which may overwrite it.
      int e = errno;
      ::close(fd);
      return SistemHatasi("write", yol, std::error_code(e, std::generic_category()));
    }
    yazildi += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return SistemHatasi("close", yol, std::error_code(errno, std::generic_category()));
  return Hata();
#endif
}

Hata Sil(std::string_view yol) {
  std::error_code ec;
  bool silindi = fs::remove(YolDan(yol), ec);
  if (ec) return SistemHatasi("remove", yol, ec);
  // fs::remove returns false when nothing was there, and this is turned into a not-found error.
  if (!silindi) return SistemHatasi("remove", yol, std::make_error_code(std::errc::no_such_file_or_directory));
  return Hata();
}

Hata YenidenAdlandir(std::string_view eski, std::string_view yeni) {
  std::error_code ec;
  fs::rename(YolDan(eski), YolDan(yeni), ec);
  if (ec) return SistemHatasi("rename", std::string(eski) + " " + std::string(yeni), ec);
  return Hata();
}

Hata KlasorOlustur(std::string_view yol) {
  std::error_code ec;
  fs::create_directories(YolDan(yol), ec);
  if (ec) return SistemHatasi("mkdir", yol, ec);
  // After the call, this checks that a folder really is at yol, so a file with that name is
  // reported as not_a_directory.
  if (!KlasorMu(yol)) return SistemHatasi("mkdir", yol, std::make_error_code(std::errc::not_a_directory));
  return Hata();
}

}  // namespace ortak
