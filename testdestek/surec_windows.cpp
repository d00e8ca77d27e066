/*
 * Gives the same interface on Windows: CreateProcessW runs the program with a quoted command line,
 * with its standard output and error on anonymous pipes. Each pipe is drained by its own thread
 * into a string under a shared mutex, and a condition variable is signalled on each chunk.
 * Calistir waits on the process handle within the limit and terminates the process on timeout. It
 * then cancels the pending reads, so the reader threads return even if another process still holds
 * the pipes. ArkaPlan keeps its readers running for the process's whole life, satirOku waits on
 * the condition variable, and bekle and oldur record the exit code once.
 */
#include "testdestek/surec.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "internal/ortak/dosya.h"

namespace testdestek {

namespace {

std::wstring genis(const std::string& s) { return ortak::YolDan(s).wstring(); }

// One argument quoted by the rules of CommandLineToArgvW.
std::wstring tirnak(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring s = L"\"";
  for (size_t i = 0;; ++i) {
    size_t ters = 0;
    while (i < a.size() && a[i] == L'\\') {
      ++i;
      ++ters;
    }
    if (i == a.size()) {
      s.append(ters * 2, L'\\');
      break;
    }
    if (a[i] == L'"') {
      s.append(ters * 2 + 1, L'\\');
    } else {
      s.append(ters, L'\\');
    }
    s += a[i];
  }
  return s + L"\"";
}

struct Boru {
  HANDLE oku = nullptr, yaz = nullptr;
};

bool boruAc(Boru* b) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  if (!CreatePipe(&b->oku, &b->yaz, &sa, 0)) return false;
  // Only the write end is inherited. A child holding the read end too would keep the pipe from
  // ever reporting end of file.
  SetHandleInformation(b->oku, HANDLE_FLAG_INHERIT, 0);
  return true;
}

HANDLE baslat(const std::string& program, const std::vector<std::string>& args, const std::string& klasor,
              Boru* o, Boru* e) {
  if (!boruAc(o) || !boruAc(e)) return nullptr;
  std::wstring satir = tirnak(genis(program));
  for (const auto& a : args) satir += L" " + tirnak(genis(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = o->yaz;
  si.hStdError = e->yaz;
  si.hStdInput = nullptr;
  PROCESS_INFORMATION pi{};
  std::wstring k = klasor.empty() ? std::wstring() : genis(klasor);
  // bInheritHandles must be TRUE for the child to receive the write ends.
  BOOL tamam = CreateProcessW(genis(program).c_str(), satir.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                              nullptr, k.empty() ? nullptr : k.c_str(), &si, &pi);
  // The parent's write ends are closed whether or not the start worked, so the readers see end of
  // file once the child's copies close.
  CloseHandle(o->yaz);
  CloseHandle(e->yaz);
  o->yaz = e->yaz = nullptr;
  if (!tamam) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

void hepsiniOku(HANDLE h, std::string* hedef, std::mutex* mu, std::condition_variable* cv, bool* bitti) {
  char t[4096];
  DWORD n = 0;
  // The loop ends when ReadFile fails on a broken pipe or a cancelled read, or when it returns
  // zero bytes.
  while (ReadFile(h, t, sizeof t, &n, nullptr) && n > 0) {
    std::lock_guard<std::mutex> k(*mu);
    hedef->append(t, n);
    cv->notify_all();
  }
  std::lock_guard<std::mutex> k(*mu);
  // bitti is null for streams whose end nobody waits on; the final notify still wakes waiters.
  if (bitti) *bitti = true;
  cv->notify_all();
}

}  // namespace

SurecSonucu Calistir(const std::string& program, const std::vector<std::string>& args, const std::string& klasor,
                     std::chrono::milliseconds sinir) {
  SurecSonucu s;
  Boru o, e;
  HANDLE p = baslat(program, args, klasor, &o, &e);
  if (!p) return s;
  std::mutex mu;
  std::condition_variable cv;
  std::thread to(hepsiniOku, o.oku, &s.cikti, &mu, &cv, nullptr);
  std::thread te(hepsiniOku, e.oku, &s.hata, &mu, &cv, nullptr);
  // A timeout or a wait failure both count as zimanAsimi; the limit in milliseconds is cast to
  // DWORD.
  if (WaitForSingleObject(p, static_cast<DWORD>(sinir.count())) != WAIT_OBJECT_0) {
    s.zamanAsimi = true;
    TerminateProcess(p, 1);
    WaitForSingleObject(p, INFINITE);
  } else {
    DWORD kod = 0;
    GetExitCodeProcess(p, &kod);
    s.cikisKodu = static_cast<int>(kod);
  }
  // Children that inherited the pipes may keep them open; do not wait for them.
  CancelIoEx(o.oku, nullptr);
  // The readers block in ReadFile, so without these cancels the joins below could wait forever.
  CancelIoEx(e.oku, nullptr);
  to.join();
  te.join();
  CloseHandle(o.oku);
  CloseHandle(e.oku);
  CloseHandle(p);
  return s;
}

struct ArkaPlan::Ic {
  HANDLE p = nullptr;
  Boru o, e;
  std::mutex mu;
  std::condition_variable cv;
  std::string cikti, hata;
  bool ciktiBitti = false;
  std::thread to, te;
  bool bitti = false;
  int kod = -1;
  DWORD pid = 0;
};

ArkaPlan::ArkaPlan(const std::string& program, const std::vector<std::string>& args, const std::string& klasor)
    : ic_(new Ic) {
  ic_->p = baslat(program, args, klasor, &ic_->o, &ic_->e);
  if (!ic_->p) return;
  ic_->pid = GetProcessId(ic_->p);
  // The threads hold raw pointers into Ic. The destructor joins them before ic_ is freed, and that
  // order must be kept.
  Ic* ic = ic_.get();
  ic_->to = std::thread(hepsiniOku, ic->o.oku, &ic->cikti, &ic->mu, &ic->cv, &ic->ciktiBitti);
  ic_->te = std::thread(hepsiniOku, ic->e.oku, &ic->hata, &ic->mu, &ic->cv, nullptr);
}

ArkaPlan::~ArkaPlan() {
  oldur();
  if (ic_->p) {
    CancelIoEx(ic_->o.oku, nullptr);
    CancelIoEx(ic_->e.oku, nullptr);
    if (ic_->to.joinable()) ic_->to.join();
    if (ic_->te.joinable()) ic_->te.join();
    CloseHandle(ic_->o.oku);
    CloseHandle(ic_->e.oku);
    CloseHandle(ic_->p);
  }
}

bool ArkaPlan::basladi() const { return ic_->p != nullptr; }
long ArkaPlan::pid() const { return static_cast<long>(ic_->pid); }

bool ArkaPlan::satirOku(std::string* satir, std::chrono::milliseconds sinir) {
  std::unique_lock<std::mutex> k(ic_->mu);
  // The wait ends early when a full line is buffered or standard output has ended.
  bool var = ic_->cv.wait_for(k, sinir, [&] {
    return ic_->cikti.find('\n') != std::string::npos || ic_->ciktiBitti;
  });
  size_t n = ic_->cikti.find('\n');
  // Text after the last newline is never returned as a line, even after the output has ended.
  if (!var || n == std::string::npos) return false;
  *satir = ic_->cikti.substr(0, n);
  if (!satir->empty() && satir->back() == '\r') satir->pop_back();
  ic_->cikti.erase(0, n + 1);
  return true;
}

bool ArkaPlan::bekle(std::chrono::milliseconds sinir, int* kod) {
  if (!ic_->p) return false;
  if (!ic_->bitti) {
    // A timeout leaves bitti false, so a later call can wait again.
    if (WaitForSingleObject(ic_->p, static_cast<DWORD>(sinir.count())) != WAIT_OBJECT_0) return false;
    DWORD k = 0;
    GetExitCodeProcess(ic_->p, &k);
    ic_->bitti = true;
    ic_->kod = static_cast<int>(k);
  }
  *kod = ic_->kod;
  return true;
}

void ArkaPlan::oldur() {
  if (!ic_->p || ic_->bitti) return;
  // A process ended here reports exit code 1.
  TerminateProcess(ic_->p, 1);
  WaitForSingleObject(ic_->p, INFINITE);
  DWORD k = 0;
  GetExitCodeProcess(ic_->p, &k);
  ic_->bitti = true;
  ic_->kod = static_cast<int>(k);
}

}  // namespace testdestek
