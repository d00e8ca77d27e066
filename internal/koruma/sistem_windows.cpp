// The Windows system queries (gercek) and the protection's message box.
#include "internal/koruma/sistem.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "internal/koruma/sistem_ic.h"
#include "internal/ortak/kripto.h"

namespace koruma {

namespace {

// The program's declaration of the system's MODULEENTRY32W.
struct modulGirdi {
  uint32_t Size;
  uint32_t ModuleID;
  uint32_t ProcessID;
  uint32_t GlblcntUsage;
  uint32_t ProccntUsage;
  uintptr_t ModBaseAddr;
  uint32_t ModBaseSize;
  uintptr_t HModule;
  char16_t Module[256];
  char16_t ExePath[260];
};
// These checks pin modulGirdi to the system's MODULEENTRY32W, field by field. Moduller can then
// pass it to Module32FirstW/NextW through a reinterpret_cast and read the names as char16_t. Any
// layout mismatch stops the build instead of misreading memory.
static_assert(sizeof(modulGirdi) == sizeof(MODULEENTRY32W));
static_assert(offsetof(modulGirdi, ModuleID) == offsetof(MODULEENTRY32W, th32ModuleID));
static_assert(offsetof(modulGirdi, ProcessID) == offsetof(MODULEENTRY32W, th32ProcessID));
static_assert(offsetof(modulGirdi, GlblcntUsage) == offsetof(MODULEENTRY32W, GlblcntUsage));
static_assert(offsetof(modulGirdi, ProccntUsage) == offsetof(MODULEENTRY32W, ProccntUsage));
static_assert(offsetof(modulGirdi, ModBaseAddr) == offsetof(MODULEENTRY32W, modBaseAddr));
static_assert(offsetof(modulGirdi, ModBaseSize) == offsetof(MODULEENTRY32W, modBaseSize));
static_assert(offsetof(modulGirdi, HModule) == offsetof(MODULEENTRY32W, hModule));
static_assert(offsetof(modulGirdi, Module) == offsetof(MODULEENTRY32W, szModule));
static_assert(offsetof(modulGirdi, ExePath) == offsetof(MODULEENTRY32W, szExePath));
static_assert(sizeof(modulGirdi::Module) == sizeof(MODULEENTRY32W::szModule));
static_assert(sizeof(modulGirdi::ExePath) == sizeof(MODULEENTRY32W::szExePath));
// A 16-bit wchar_t is what lets metin and genis treat wide buffers as UTF-16 without converting
// each unit.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

constexpr DWORD kSorguHakki = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION
constexpr DWORD kSonlandirHakki = 1;   // PROCESS_TERMINATE
constexpr DWORD kModulGoruntusu = TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32;  // 0x18
constexpr UINT kKutuBicimi = MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST;  // 0x50030
static_assert(kModulGoruntusu == 0x18 && kKutuBicimi == 0x50030);
// The limit is counted in UTF-16 units, as GetWindowTextLengthW reports them. A 512-unit title is
// listed; a 513-unit title is skipped.
constexpr int kBaslikSiniri = 512;
// The buffer size is in wide characters. A longer path makes QueryFullProcessImageNameW fail, so
// surecYolu returns an empty string for it.
constexpr DWORD kYolTamponu = 1024;

// Closes the handle on every way out.
class Tutamac {
 public:
  explicit Tutamac(HANDLE h) : h_(h) {}
  ~Tutamac() {
    if (gecerli()) CloseHandle(h_);
  }
  Tutamac(const Tutamac&) = delete;
  Tutamac& operator=(const Tutamac&) = delete;
  // Both values count as invalid because OpenProcess reports failure with null, while
  // CreateToolhelp32Snapshot reports it with INVALID_HANDLE_VALUE.
  bool gecerli() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// n counts wchar_t units, not bytes.
std::string metin(const wchar_t* s, size_t n) { return utf16den(reinterpret_cast<const char16_t*>(s), n); }

std::wstring genis(const std::string& s) {
  std::u16string u = utf16ya(s);
  return std::wstring(u.begin(), u.end());
}

// The system's error code with its system text, as "islem: text".
Hata windowsHatasi(const char* islem, DWORD kod) {
  wchar_t* tampon = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, kod, 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  std::string t;
  if (n > 0 && tampon != nullptr) t = metin(tampon, n);
  if (tampon != nullptr) LocalFree(tampon);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ' || t.back() == '.')) t.pop_back();
  if (t.empty()) t = "Windows hatasi " + std::to_string(kod);
  std::string m = std::string(islem) + ": " + t;
  // Not-found codes become YokHata so callers can tell a missing object apart from other failures.
  if (kod == ERROR_FILE_NOT_FOUND || kod == ERROR_PATH_NOT_FOUND) {
    return Hata::YokHata(m, static_cast<int>(kod));
  }
  return Hata::Yeni(m, static_cast<int>(kod));
}

Hata sonHata(const char* islem) { return windowsHatasi(islem, GetLastError()); }

// The executable's full path; empty when it cannot be read.
std::string surecYolu(uint32_t pid) {
  // Identifiers 0 and 4 get no path, and no handle is opened for them; the tests expect an empty
  // Yol for both.
  if (pid == 0 || pid == 4) return "";
  Tutamac h(OpenProcess(kSorguHakki, FALSE, pid));
  if (!h.gecerli()) return "";
  wchar_t tampon[kYolTamponu];
  DWORD boyut = kYolTamponu;
  // boyut goes in as the buffer size and comes back as the number of characters written, without
  // the terminator.
  if (!QueryFullProcessImageNameW(h.get(), 0, tampon, &boyut)) return "";
  return metin(tampon, boyut);
}

// The window list shared by the enumeration callback, under its lock.
std::mutex pencereKilidi;
// pencereGeri appends here. Pencereler clears and swaps it out while holding pencereKilidi, so
// concurrent callers never mix their results.
std::vector<Pencere> pencereSonuc;

BOOL CALLBACK pencereGeri(HWND w, LPARAM) {
  if (!IsWindowVisible(w)) return TRUE;
  int uzunluk = GetWindowTextLengthW(w);
  if (uzunluk <= 0 || uzunluk > kBaslikSiniri) return TRUE;
  std::vector<wchar_t> tampon(static_cast<size_t>(uzunluk) + 1);
  // The buffer has room for the terminator. n can be shorter than uzunluk if the title shrank in
  // the meantime.
  int n = GetWindowTextW(w, tampon.data(), uzunluk + 1);
  if (n <= 0) return TRUE;  // the title went away between the two calls
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // pid stays 0 when GetWindowThreadProcessId cannot name the owner.
  pencereSonuc.push_back(Pencere{pid, metin(tampon.data(), static_cast<size_t>(n))});
  return TRUE;
}

// Made once and reused by every enumeration.
const WNDENUMPROC kPencereGeri = pencereGeri;

// The machine GUID that Windows sets up at installation.
bool makineGuid(std::string* guid) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &k) != ERROR_SUCCESS) {
    return false;
  }
  wchar_t tampon[128] = {};
  // One wchar_t is held back so a zero terminator always fits. boyut comes back in bytes and is
  // divided by sizeof(wchar_t) before conversion.
  DWORD boyut = sizeof(tampon) - sizeof(wchar_t);
  DWORD tur = 0;
  LONG r = RegQueryValueExW(k, L"MachineGuid", nullptr, &tur, reinterpret_cast<BYTE*>(tampon), &boyut);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || tur != REG_SZ) return false;
  *guid = metin(tampon, boyut / sizeof(wchar_t));
  return !guid->empty();
}

// The serial number of the volume that holds Windows.
bool sistemSeri(DWORD* seri) {
  wchar_t dizin[MAX_PATH + 1] = {};
  UINT n = GetWindowsDirectoryW(dizin, MAX_PATH);
  // 0 means the call failed, and more than MAX_PATH means the buffer was too small. Under 3
  // characters there is no "X:\" prefix to build the root from.
  if (n < 3 || n > MAX_PATH) return false;
  wchar_t kok[4] = {dizin[0], L':', L'\\', 0};
  return GetVolumeInformationW(kok, nullptr, 0, seri, nullptr, nullptr, nullptr, 0) != 0;
}

class gercek : public Sistem {
 public:
  Hata MakineID(std::string* id) override {
    id->clear();
    std::string guid;
    DWORD seri = 0;
    bool guidVar = makineGuid(&guid);
    bool seriVar = sistemSeri(&seri);
    if (!guidVar && !seriVar) return Hata::Yeni("makine kimligi okunamadi");
    std::string kaynak = "dorvanix-makine\n";
    // Either source alone is enough. The "guid=" and "seri=" labels keep a guid-only input from
    // hashing like a serial-only one. Lowercasing the GUID makes its letter case irrelevant.
    if (guidVar) kaynak += "guid=" + kucukHarf(guid) + "\n";
    if (seriVar) kaynak += "seri=" + std::to_string(seri) + "\n";
    *id = ortak::Sha256Hex(kaynak).substr(0, 16);
    return Hata();
  }

  Hata Moduller(uint32_t pid, std::vector<Modul>* liste) override {
    liste->clear();
    HANDLE anlik = INVALID_HANDLE_VALUE;
    // anlik keeps the handle from the last attempt. If it is still invalid, kod is what
    // windowsHatasi reports.
    DWORD kod = kotuUzunluktaYinele([&]() -> uint32_t {
      anlik = CreateToolhelp32Snapshot(kModulGoruntusu, pid);
      return anlik == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    });
    Tutamac h(anlik);
    if (!h.gecerli()) return windowsHatasi("CreateToolhelp32Snapshot", kod);
    modulGirdi g{};
    g.Size = sizeof(g);
    auto* sistemGirdi = reinterpret_cast<MODULEENTRY32W*>(&g);
    // A failed first entry is returned as an error. liste was cleared at the start, so it stays
    // empty, which is what the test for a nonexistent identifier expects.
    if (!Module32FirstW(h.get(), sistemGirdi)) return sonHata("Module32FirstW");
    std::vector<Modul> l;
    do {
      // Both names are read over their whole fixed arrays, 256 and 260 units.
      l.push_back(Modul{utf16den(g.Module, 256), utf16den(g.ExePath, 260)});
    } while (Module32NextW(h.get(), sistemGirdi));
    *liste = std::move(l);
    return Hata();
  }

  Hata Pencereler(std::vector<Pencere>* liste) override {
    liste->clear();
    std::lock_guard<std::mutex> kilit(pencereKilidi);
    pencereSonuc.clear();
    // A failed enumeration clears the partial list. A zero error code still yields an error, just
    // with a plain message.
    if (!EnumWindows(kPencereGeri, 0)) {
      DWORD kod = GetLastError();
      pencereSonuc.clear();
      if (kod == 0) return Hata::Yeni("EnumWindows: basarisiz");
      return windowsHatasi("EnumWindows", kod);
    }
    // The swap hands over the list without copying. pencereSonuc gets liste's old contents, which
    // were cleared at entry.
    liste->swap(pencereSonuc);
    return Hata();
  }

  Hata Sonlandir(uint32_t pid) override {
    Tutamac h(OpenProcess(kSonlandirHakki, FALSE, pid));
    if (!h.gecerli()) return sonHata("OpenProcess");
    // The ended process reports exit code 1, and SonlandirCikisKoduBir checks exactly that.
    if (!TerminateProcess(h.get(), 1)) return sonHata("TerminateProcess");
    return Hata();
  }

  Hata Surecler(std::vector<Surec>* liste) override {
    liste->clear();
    Tutamac h(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!h.gecerli()) return sonHata("CreateToolhelp32Snapshot");
    PROCESSENTRY32W e{};
    e.dwSize = sizeof(e);
    if (!Process32FirstW(h.get(), &e)) return sonHata("Process32FirstW");
    std::vector<Surec> l;
    do {
      uint32_t pid = e.th32ProcessID;
      // The snapshot's name is lowercased. The path comes from a separate query for each process
      // and is empty when it cannot be opened.
      l.push_back(Surec{pid, kucukHarf(metin(e.szExeFile, MAX_PATH)), surecYolu(pid)});
    } while (Process32NextW(h.get(), &e));
    *liste = std::move(l);
    return Hata();
  }
};

}  // namespace

std::shared_ptr<Sistem> YeniGercekSistem() { return std::make_shared<gercek>(); }

void MesajKutusu(const std::string& baslik, const std::string& metinArg) {
  std::wstring b = genis(baslik), m = genis(metinArg);
  // There is no owner window; kKutuBicimi keeps the box in front. MessageBoxW returns only after
  // the user dismisses it.
  MessageBoxW(nullptr, m.c_str(), b.c_str(), kKutuBicimi);
}

}  // namespace koruma
