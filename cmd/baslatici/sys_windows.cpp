// The launcher's platform layer on Windows.
#include "cmd/baslatici/sys.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <mutex>

#include "internal/ortak/bicim.h"
#include "cmd/baslatici/windows_yardim.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

Hata kendiYolu(std::string* yol) {
  // 32768 wide characters is the longest path the system handles; a result that fills the buffer
  // is treated as truncated.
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
    // The handle from CreateFileW (no access rights, backup semantics so folders open too) serves
    // only to ask for the final path after links. A result of 0, or one too long for the buffer,
    // keeps the unresolved path.
    DWORD m = GetFinalPathNameByHandleW(h, son.data(), static_cast<DWORD>(son.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (m > 0 && m < son.size()) {
      son.resize(m);
      // "\\?\C:\..." -> "C:\...", "\\?\UNC\host\share" -> "\\host\share"
      if (son.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        // substr(8) drops the eight characters of "\\?\UNC\", and the two leading backslashes are
        // put back.
        son = L"\\\\" + son.substr(8);
      } else if (son.rfind(L"\\\\?\\", 0) == 0) {
        // substr(4) drops "\\?\", leaving a drive path such as "C:\...".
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
  // CommandLineToArgvW splits the line by the Windows quoting rules. Element 0, the program, is
  // skipped, so the result lines up with the Linux build, which drops argv[0].
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (w == nullptr) return args;
  for (int i = 1; i < n; ++i) args.push_back(utf8(w[i]));
  // The array from CommandLineToArgvW is one LocalAlloc block and must be released with LocalFree.
  LocalFree(w);
  return args;
}

namespace {
// Writes the bytes as they are, with no code page conversion. A process without a console has no
// standard handle, and then the text is dropped; the write result is not checked.
void tanitaYaz(DWORD hangi, const std::string& metin) {
  HANDLE h = GetStdHandle(hangi);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  DWORD yazilan = 0;
  WriteFile(h, metin.data(), static_cast<DWORD>(metin.size()), &yazilan, nullptr);
}
}  // namespace

void standartCikti(const std::string& metin) { tanitaYaz(STD_OUTPUT_HANDLE, metin); }
void standartHata(const std::string& metin) { tanitaYaz(STD_ERROR_HANDLE, metin); }

// ---- process launching and the window ----

namespace {

// A HANDLE owned by one object: closed when it goes.
class Tutamac {
 public:
  Tutamac() = default;
  explicit Tutamac(HANDLE h) : h_(h) {}
  ~Tutamac() { kapat(); }
  // The moved-from object is left holding nullptr, so only one of them ever closes the handle.
  Tutamac(Tutamac&& o) noexcept : h_(o.birak()) {}
  Tutamac& operator=(Tutamac&& o) noexcept {
    if (this != &o) {
      kapat();
      h_ = o.birak();
    }
    return *this;
  }
  Tutamac(const Tutamac&) = delete;
  Tutamac& operator=(const Tutamac&) = delete;

  HANDLE get() const { return h_; }
  // Both nullptr and INVALID_HANDLE_VALUE count as no handle, since Windows calls return one or
  // the other on failure depending on the call.
  bool gecerli() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  // Hands the handle over without closing it; the caller owns it afterwards.
  HANDLE birak() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void kapat() {
    if (gecerli()) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// UTF-8 to a wide string. A NUL inside the text cannot travel in a Windows
// string and is an error.
Hata genisYap(const std::string& s, std::wstring* w) {
  if (s.find('\0') != std::string::npos) return Hata::Yeni("geçersiz metin: NUL karakteri içeriyor");
  w->clear();
  if (s.empty()) return Hata();
  // The first call, without a buffer, returns the number of wide characters needed; the second
  // fills exactly that many.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  w->resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w->data(), n);
  return Hata();
}

// Conversion errors are ignored, so text holding a NUL becomes an empty wide string.
std::wstring genis(const std::string& s) {
  std::wstring w;
  (void)genisYap(s, &w);
  return w;
}

bool dosyaMi(const std::wstring& yol) {
  DWORD a = GetFileAttributesW(yol.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool varMi(const std::wstring& yol) { return GetFileAttributesW(yol.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ortamGenis(const wchar_t* ad) {
  // With no buffer the call returns the size including the terminator, so "abc" gives 4. The
  // second call returns the length without it, 3, and the resize cuts the terminator off; an unset
  // variable gives 0 and an empty result.
  DWORD n = GetEnvironmentVariableW(ad, nullptr, 0);
  if (n == 0) return L"";
  std::wstring deger(n, L'\0');
  n = GetEnvironmentVariableW(ad, deger.data(), n);
  deger.resize(n);
  return deger;
}

// Empty pieces are dropped, so "a;;b;" gives {"a", "b"}. The loop ends once bas passes the end by
// one.
std::vector<std::wstring> bol(const std::wstring& s, wchar_t ayirici) {
  std::vector<std::wstring> parcalar;
  size_t bas = 0;
  while (bas <= s.size()) {
    size_t son = s.find(ayirici, bas);
    if (son == std::wstring::npos) son = s.size();
    if (son > bas) parcalar.push_back(s.substr(bas, son - bas));
    bas = son + 1;
  }
  return parcalar;
}

std::wstring kucuk(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

}  // namespace

// The value goes through the wide form, so characters outside the ANSI code page survive as UTF-8.
std::string ortamDegiskeni(const std::string& ad) { return utf8(ortamGenis(genis(ad).c_str())); }

const char* programUzantisi() { return ".exe"; }

std::string programAra(const std::string& ad) {
  std::wstring w;
  if (ad.empty() || !genisYap(ad, &w).ok()) return "";
  std::vector<std::wstring> uzantilar = bol(ortamGenis(L"PATHEXT"), L';');
  // An unset or empty PATHEXT falls back to the usual four executable extensions.
  if (uzantilar.empty()) uzantilar = {L".com", L".exe", L".bat", L".cmd"};
  // A name that already ends in one of the listed extensions is tried as it is.
  bool uzantili = false;
  for (const std::wstring& u : uzantilar) {
    // The extension check ignores case, so "Setup.EXE" counts as having ".exe".
    if (w.size() >= u.size() && kucuk(w.substr(w.size() - u.size())) == kucuk(u)) uzantili = true;
  }
  // A name that has an extension is tried bare first; then each listed extension is appended in
  // PATHEXT order, so "x" tries "x.com", then "x.exe", and so on.
  auto dene = [&](const std::wstring& taban) -> std::wstring {
    if (uzantili && dosyaMi(taban)) return taban;
    for (const std::wstring& u : uzantilar) {
      if (dosyaMi(taban + u)) return taban + u;
    }
    return L"";
  };
  // A name with a separator or a drive colon is tried only as written, with no search on PATH.
  if (w.find_first_of(L"\\/:") != std::wstring::npos) return utf8(dene(w));
  for (std::wstring dizin : bol(ortamGenis(L"PATH"), L';')) {
    // PATH entries may be quoted; the quotes are removed before the entry is joined with the name.
    if (dizin.size() >= 2 && dizin.front() == L'"' && dizin.back() == L'"') dizin = dizin.substr(1, dizin.size() - 2);
    if (dizin.empty()) continue;
    if (dizin.back() != L'\\' && dizin.back() != L'/') dizin += L'\\';
    std::wstring bulunan = dene(dizin + w);
    if (!bulunan.empty()) return utf8(bulunan);
  }
  return "";
}

namespace {

// ---- the shell ----

using ShellExecuteWTuru = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

// ShellExecuteW of "shell32.dll", loaded and looked up on first use, once.
ShellExecuteWTuru kabukFonksiyonu() {
  static std::once_flag bir;
  static ShellExecuteWTuru fonksiyon = nullptr;
  // call_once makes the load and lookup happen a single time even with concurrent callers. A
  // failure leaves the pointer null for the rest of the process, and the library stays loaded, so
  // the pointer stays usable.
  std::call_once(bir, [] {
    HMODULE kutuphane = LoadLibraryW(L"shell32.dll");
    if (kutuphane != nullptr) {
      fonksiyon = reinterpret_cast<ShellExecuteWTuru>(
          reinterpret_cast<void*>(GetProcAddress(kutuphane, "ShellExecuteW")));
    }
  });
  return fonksiyon;
}

// The shell's result as a number: above 32 success, else its error code.
Hata kabukCalistir(const std::string& fiil, const std::string& dosya, const std::string& parametre,
                   const std::string& klasor, int goster, INT_PTR* sonuc) {
  std::wstring wFiil, wDosya, wParametre, wKlasor;
  // All four texts are converted before the call; a NUL in any of them ends the call with that
  // error.
  for (auto [metin, hedef] : {std::pair{&fiil, &wFiil}, std::pair{&dosya, &wDosya}, std::pair{&parametre, &wParametre},
                               std::pair{&klasor, &wKlasor}}) {
    Hata h = genisYap(*metin, hedef);
    if (!h.ok()) return h;
  }
  ShellExecuteWTuru fonksiyon = kabukFonksiyonu();
  if (fonksiyon == nullptr) return Hata::Yeni("shell32.dll ShellExecuteW bulunamadı");
  // An empty parameter or folder is passed as nullptr, so the shell applies its defaults instead
  // of an empty string.
  HINSTANCE h = fonksiyon(nullptr, wFiil.c_str(), wDosya.c_str(), parametre.empty() ? nullptr : wParametre.c_str(),
                          klasor.empty() ? nullptr : wKlasor.c_str(), goster);
  *sonuc = reinterpret_cast<INT_PTR>(h);
  return Hata();
}

// ---- direct process creation ----

// Creation with inheritable handles is serialised, so that the handles meant
// for one child never leak into another started at the same moment.
std::mutex mirasKilidi;

struct Baslatma {
  std::string klasor;        // working folder; "" keeps ours
  DWORD bayrak = 0;          // creation flags
  bool gizli = false;        // first window shown with SW_HIDE
  HANDLE cikti = nullptr;    // standard output (with stdHata: standard error too)
  bool stdHata = false;      // standard error into cikti as well (else the NUL device)
};

// The full path of the program: a bare name is searched for on the search
// path (never in the current folder or ours).
Hata programYolu(const std::string& program, std::string* yol) {
  // A path with a separator or drive colon is used as given, relative to the current folder if it
  // is relative.
  if (program.find_first_of("\\/:") != std::string::npos) {
    *yol = program;
    return Hata();
  }
  *yol = programAra(program);
  if (yol->empty()) {
    return Hata::YokHata(ortak::bicim("%s başlatılamadı: arama yolunda bulunamadı", program), ERROR_FILE_NOT_FOUND);
  }
  return Hata();
}

Hata surecBaslat(const std::string& program, const std::vector<std::string>& argumanlar, const Baslatma& b,
                 PROCESS_INFORMATION* pi) {
  std::string yol;
  Hata h = programYolu(program, &yol);
  if (!h.ok()) return h;
  // The command line starts with the resolved path, quoted by the same rules as the arguments, so
  // the child's argv[0] is the full path.
  std::string satir = windowsArgumanQuote(yol);
  for (const std::string& a : argumanlar) satir += " " + windowsArgumanQuote(a);
  std::wstring wYol, wSatir, wKlasor;
  if (!(h = genisYap(yol, &wYol)).ok() || !(h = genisYap(satir, &wSatir)).ok() || !(h = genisYap(b.klasor, &wKlasor)).ok()) {
    return h;
  }

  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (b.gizli) {
    si.dwFlags |= STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  *pi = PROCESS_INFORMATION{};
  // wSatir.data() is passed because CreateProcessW may write into the command line buffer, so it
  // cannot be a constant string.
  auto olustur = [&](BOOL miras) {
    if (CreateProcessW(wYol.c_str(), wSatir.data(), nullptr, nullptr, miras, b.bayrak, nullptr,
                       b.klasor.empty() ? nullptr : wKlasor.c_str(), &si, pi)) {
      return Hata();
    }
    DWORD kod = GetLastError();
    return windowsHatasi(ortak::bicim("%s başlatılamadı", program), kod);
  };
  // Without an output handle no handle is inherited, and the lock is not needed.
  if (b.cikti == nullptr) return olustur(FALSE);

  // Standard handles for the child: inheritable copies made, used and closed
  // under the lock.
  std::lock_guard<std::mutex> kilit(mirasKilidi);
  // bInheritHandle TRUE makes the NUL device handle inheritable for standard input, and for
  // standard error when stdHata is off.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Tutamac bos(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                          OPEN_EXISTING, 0, nullptr));
  HANDLE ham = nullptr;
  // An inheritable copy is made so the caller's handle itself stays non-inheritable. The lock is
  // declared before both Tutamac objects, so the copies are closed while it is still held, and no
  // other child can inherit them.
  if (!DuplicateHandle(GetCurrentProcess(), b.cikti, GetCurrentProcess(), &ham, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return windowsHatasi("DuplicateHandle", GetLastError());
  }
  Tutamac cikti(ham);
  si.dwFlags |= STARTF_USESTDHANDLES;
  si.hStdInput = bos.get();
  si.hStdOutput = cikti.get();
  // Without stdHata, standard error goes to the NUL device.
  si.hStdError = b.stdHata ? cikti.get() : bos.get();
  return olustur(TRUE);
}

// Runs a program with its output collected through a pipe and waits for it,
// at most sinir (negative: no limit). The program's tree is held in a job
// object so that the kill at the limit takes what it started with it.
struct Sonuc {
  // Set when the process was still running at the limit and had to be killed.
  bool olduruldu = false;
  // The exit code from GetExitCodeProcess, read once the wait is over.
  DWORD kod = 0;
};

Hata toplayarakCalistir(const std::string& program, const std::vector<std::string>& argumanlar,
                        std::chrono::milliseconds sinir, bool stdHata, std::string* cikti, Sonuc* sonuc) {
  cikti->clear();
  // Process id, call counter and tick count together make a pipe name that no other call or
  // process is using.
  static std::atomic<unsigned> sayac{0};
  std::wstring ad = L"\\\\.\\pipe\\dorvanix-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(sayac++) + L"-" + std::to_wstring(GetTickCount64());
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if the name already exists. The read end is
  // overlapped so that reads can be waited on with a timeout, and remote clients are refused.
  Tutamac okuma(CreateNamedPipeW(ad.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096,
                                 4096, 0, nullptr));
  if (!okuma.gecerli()) return windowsHatasi("CreateNamedPipe", GetLastError());
  Tutamac yazma(CreateFileW(ad.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!yazma.gecerli()) return windowsHatasi("CreateFile pipe", GetLastError());

  Baslatma b;
  b.bayrak = CREATE_NO_WINDOW;
  b.gizli = true;
  b.cikti = yazma.get();
  b.stdHata = stdHata;
  PROCESS_INFORMATION pi;
  Hata h = surecBaslat(program, argumanlar, b, &pi);
  // Our writer must be closed here. Otherwise the pipe would never report that its writers are
  // gone, and the read loop would wait for the limit.
  yazma.kapat();  // the child holds the only writer now
  if (!h.ok()) return h;
  Tutamac surec(pi.hProcess);
  CloseHandle(pi.hThread);
  Tutamac is(CreateJobObjectW(nullptr, nullptr));
  // When the job cannot be made or the process cannot join it, only the process itself is killed
  // at the limit.
  bool iste = is.gecerli() && AssignProcessToJobObject(is.get(), surec.get());

  using saat = std::chrono::steady_clock;
  // A negative limit means none; son is then simply now and is not used for the waits.
  const bool sinirli = sinir.count() >= 0;
  const auto son = saat::now() + (sinirli ? sinir : std::chrono::milliseconds(0));
  auto okumaSonu = son;
  bool bitti = false;
  auto oldur = [&] {
    if (iste) TerminateJobObject(is.get(), 1);
    TerminateProcess(surec.get(), 1);
  };
  auto kalan = [&](saat::time_point t) -> DWORD {
    auto k = std::chrono::duration_cast<std::chrono::milliseconds>(t - saat::now()).count();
    // Negative remainders are clamped to 0, so a wait past its deadline returns at once.
    return k <= 0 ? 0 : static_cast<DWORD>(k);
  };

  // A manual-reset event carries the completion of each overlapped read; it is reset before the
  // next ReadFile is issued.
  Tutamac olay(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!olay.gecerli()) {
    oldur();
    return windowsHatasi("CreateEvent", GetLastError());
  }
  OVERLAPPED ov{};
  ov.hEvent = olay.get();
  char tampon[4096];
  bool bekleyen = false;
  bool sondu = false;  // past the limit: killed, or a stray holder of the pipe
  while (true) {
    if (!bekleyen) {
      ResetEvent(olay.get());
      // A read that fails with anything other than "pending", such as a broken pipe, means no
      // writer remains.
      if (!ReadFile(okuma.get(), tampon, sizeof tampon, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING) break;
      bekleyen = true;
    }
    HANDLE beklenen[2] = {olay.get(), surec.get()};
    // Without a limit the wait is unbounded until the grace period after a kill starts; then only
    // the remaining grace is waited.
    DWORD sure = (sinirli || sondu) ? kalan(okumaSonu) : INFINITE;
    // Once the process has ended, only the read event is waited on, since the signalled process
    // handle would wake every wait at once.
    DWORD r = WaitForMultipleObjects(bitti ? 1 : 2, beklenen, FALSE, sure);
    if (r == WAIT_OBJECT_0) {
      bekleyen = false;
      DWORD n = 0;
      // A failure here, usually ERROR_BROKEN_PIPE, means every holder of the write end has closed
      // it.
      if (!GetOverlappedResult(okuma.get(), &ov, &n, FALSE)) break;  // ERROR_BROKEN_PIPE: every writer is gone
      cikti->append(tampon, n);
    } else if (r == WAIT_OBJECT_0 + 1) {
      bitti = true;
    } else if (r == WAIT_TIMEOUT && !sondu) {
      // The limit: a running program is killed; a program that has ended but
      // left a child holding the pipe loses that child.
      if (!bitti) sonuc->olduruldu = true;
      oldur();
      sondu = true;
      // After the kill, two more seconds are given for the pipe to report that its writers are
      // gone, before reading stops.
      okumaSonu = saat::now() + std::chrono::seconds(2);
    } else {
      // A timeout in the grace period, or a failed wait, stops reading.
      break;
    }
  }
  // A read still pending is cancelled and waited for, so the system writes into neither ov nor
  // tampon after they go out of scope.
  if (bekleyen) {
    CancelIoEx(okuma.get(), &ov);
    DWORD n = 0;
    GetOverlappedResult(okuma.get(), &ov, &n, TRUE);
  }
  // The process may outlive its closed output; it is waited on for what is left of the limit, then
  // killed and given up to five seconds to go.
  if (WaitForSingleObject(surec.get(), sinirli ? kalan(son) : INFINITE) == WAIT_TIMEOUT) {
    sonuc->olduruldu = true;
    oldur();
    WaitForSingleObject(surec.get(), 5000);
  }
  // A process ended by TerminateProcess or TerminateJobObject reports exit code 1.
  GetExitCodeProcess(surec.get(), &sonuc->kod);
  return Hata();
}

}  // namespace

Hata oyunuAc(const std::string& klasor, const std::string& program) {
  INT_PTR sonuc = 0;
  // "open" through the shell lets Windows choose how the file is run, including an elevation
  // prompt. A result above 32 is success.
  Hata h = kabukCalistir("open", program, "", klasor, SW_SHOWNORMAL, &sonuc);
  if (!h.ok()) return h;
  if (sonuc > 32) return Hata();
  if (sonuc == SE_ERR_ACCESSDENIED) {
    return Hata::Yeni("yönetici izni verilmedi veya erişim engellendi (kod 5)", static_cast<int>(sonuc));
  }
  return Hata::Yeni(ortak::bicim("Windows oyunu açamadı (kod %d)", static_cast<long long>(sonuc)), static_cast<int>(sonuc));
}

Hata korumaliBaslat(const std::string& oyunDizin, const std::string& oyun, const std::string& baslatici) {
  INT_PTR sonuc = 0;
  // "runas" asks for administrator rights; the protecting launcher starts hidden in its own
  // folder.
  Hata h = kabukCalistir("runas", baslatici, korumaParametreleri(oyunDizin, oyun), ortak::UstDizin(baslatici),
                         SW_HIDE, &sonuc);
  if (!h.ok()) return h;
  if (sonuc > 32) return Hata();
  if (sonuc == SE_ERR_ACCESSDENIED) {
    return Hata::Yeni("yönetici izni verilmedi (oyun yönetici izniyle açılır)", static_cast<int>(sonuc));
  }
  return Hata::Yeni(ortak::bicim("Windows oyunu açamadı (kod %d)", static_cast<long long>(sonuc)), static_cast<int>(sonuc));
}

bool oyunCalisiyor(const std::string& ad) {
  std::string cikti;
  Sonuc sonuc;
  // tasklist is filtered to the image name, without headers, with no limit and its error stream
  // going to the NUL device.
  Hata h = toplayarakCalistir("tasklist", {"/FI", "IMAGENAME eq " + ad, "/NH"}, std::chrono::milliseconds(-1),
                              false, &cikti, &sonuc);
  if (!h.ok() || sonuc.kod != 0) return false;
  // A case-insensitive substring search; any output line containing the name counts as running.
  return kucuk(genis(cikti)).find(kucuk(genis(ad))) != std::wstring::npos;
}

Hata yenidenBaslat(const std::string& yol, const std::string& port, const std::string& token) {
  Baslatma b;
  b.klasor = ortak::UstDizin(yol);
  // DETACHED_PROCESS gives the new launcher no console, and its own process group keeps console
  // Ctrl+C events aimed at ours away from it.
  b.bayrak = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
  PROCESS_INFORMATION pi;
  Hata h = surecBaslat(yol, {"-yenilendi", "-port", port, "-token", token, "-pencere=false"}, b, &pi);
  if (!h.ok()) return h;
  CloseHandle(pi.hThread);
  // Both handles are closed right away; the new process is never waited on.
  CloseHandle(pi.hProcess);
  return Hata();
}

Hata arkaplanBaslat(const std::string& klasor, const std::string& program, const std::vector<std::string>& argumanlar) {
  Baslatma b;
  b.klasor = klasor;
  b.bayrak = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP;
  b.gizli = true;
  PROCESS_INFORMATION pi;
  Hata h = surecBaslat(program, argumanlar, b, &pi);
  if (!h.ok()) return h;
  // Both handles go to arkadaBekle; the call returns without waiting for the program.
  arkadaBekle(pi.hProcess, pi.hThread);
  return Hata();
}

Hata gizliCalistir(std::chrono::milliseconds sinir, const std::string& program,
                   const std::vector<std::string>& argumanlar, std::string* cikti) {
  Sonuc sonuc;
  // stdHata is true here, so standard error is collected into the same output as standard output.
  Hata h = toplayarakCalistir(program, argumanlar, sinir, true, cikti, &sonuc);
  if (!h.ok()) return h;
  // The kill is checked first, since a killed process also has a non-zero exit code.
  if (sonuc.olduruldu) {
    return Hata::Yeni(ortak::bicim("%s süre sınırını (%d ms) aştı ve sonlandırıldı", program,
                                   static_cast<long long>(sinir.count())));
  }
  if (sonuc.kod != 0) {
    return Hata::Yeni(ortak::bicim("%s hata koduyla bitti (çıkış kodu %d)", program, static_cast<long long>(sonuc.kod)));
  }
  return Hata();
}

namespace {

class WindowsSurec : public BeklenenSurec {
 public:
  explicit WindowsSurec(HANDLE h) : h_(h) {}
  // The handle is owned by h_ and closed with the object. A process handle stays signalled after
  // exit, so a second bekle returns at once.
  void bekle() override { WaitForSingleObject(h_.get(), INFINITE); }

 private:
  Tutamac h_;
};

}  // namespace

Hata tarayiciAc(const std::string& adres, std::unique_ptr<BeklenenSurec>* surec) {
  surec->reset();
  struct Aday {
    const wchar_t* degisken;
    const wchar_t* yol;
  };
  // The candidates are tried in this order; the first path that exists and starts wins.
  static const Aday adaylar[] = {
      {L"ProgramFiles(x86)", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {L"ProgramFiles", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {L"ProgramFiles", L"Google\\Chrome\\Application\\chrome.exe"},
      {L"ProgramFiles(x86)", L"Google\\Chrome\\Application\\chrome.exe"},
      {L"LocalAppData", L"Google\\Chrome\\Application\\chrome.exe"},
  };
  wchar_t gecici[MAX_PATH + 2];
  // GetTempPathW returns a path ending in a backslash. Trailing separators are trimmed, but never
  // past three characters, so a root like "C:\" stays whole.
  DWORD n = GetTempPathW(MAX_PATH + 1, gecici);
  std::wstring profil(gecici, n);
  while (profil.size() > 3 && (profil.back() == L'\\' || profil.back() == L'/')) profil.pop_back();
  profil += L"\\dorvanix_baslatici_profil";
  std::vector<std::string> argumanlar{"--app=" + adres,       "--window-size=820,570",
                                      "--user-data-dir=" + utf8(profil), "--no-first-run",
                                      "--no-default-browser-check", "--disable-extensions",
                                      "--disable-sync"};
  for (const Aday& a : adaylar) {
    std::wstring kok = ortamGenis(a.degisken);
    // An unset variable skips the candidate rather than building a path from the folder root.
    if (kok.empty()) continue;
    if (kok.back() != L'\\' && kok.back() != L'/') kok += L'\\';
    std::wstring yol = kok + a.yol;
    if (!varMi(yol)) continue;
    PROCESS_INFORMATION pi;
    // A candidate that exists but fails to start gives way to the next one.
    if (!surecBaslat(utf8(yol), argumanlar, Baslatma{}, &pi).ok()) continue;
    CloseHandle(pi.hThread);
    *surec = std::make_unique<WindowsSurec>(pi.hProcess);
    return Hata();
  }
  Baslatma b;
  b.bayrak = CREATE_NO_WINDOW;
  b.gizli = true;
  PROCESS_INFORMATION pi;
  // With no browser found, rundll32 hands the address to the system's handler for its scheme. Its
  // handles are closed, and the non-ok Hata with a fixed text tells the caller that there is no
  // process to wait on.
  Hata h = surecBaslat("rundll32", {"url.dll,FileProtocolHandler", adres}, b, &pi);
  if (!h.ok()) return h;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return Hata::Yeni("varsayilan tarayici acildi");
}

}  // namespace baslatici
