/*
 * Keeps one process-wide logger state behind a mutex: an open log file or, while none is open,
 * standard error, plus a numbered map of listeners. Logla stamps a line with TarihSaat and writes
 * and flushes it under the lock. It then copies the listeners and calls them, after the lock is
 * released, with the unstamped text. GunlukDosyaAc swaps the output file, and GunlukDinleyiciEkle
 * and GunlukDinleyiciKaldir manage listeners. GunlukYakalayici is one such listener that stores
 * lines for later queries, and Cik flushes the same state before ending the process.
 */
#include "internal/ortak/gunluk.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "internal/ortak/dosya.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ortak {

namespace {

struct GunlukDurum {
  std::mutex mu;
  FILE* dosya = nullptr;
  std::map<int, GunlukDinleyici> dinleyiciler;
  int sonNo = 0;
};

GunlukDurum& durum() {
  // Because it is never deleted, Logla and Cik can still lock its mutex while other static objects
  // are being destroyed.
  static GunlukDurum* d = new GunlukDurum;  // lives for the whole process
  return *d;
}

}  // namespace

std::string TarihSaat() {
  std::time_t t = std::time(nullptr);
  std::tm yerel{};
#ifdef _WIN32
  localtime_s(&yerel, &t);
#else
  localtime_r(&t, &yerel);
#endif
  char tampon[32];
  std::strftime(tampon, sizeof tampon, "%Y/%m/%d %H:%M:%S", &yerel);
  return tampon;
}

void Logla(const std::string& satir) {
  std::string tam = TarihSaat() + " " + satir;
  // Only the written text gains the date prefix and a trailing newline, so "abc" is written as
  // "YYYY/MM/DD HH:MM:SS abc\n". Listeners still receive satir exactly as passed.
  if (tam.empty() || tam.back() != '\n') tam += '\n';
  GunlukDurum& d = durum();
  std::vector<GunlukDinleyici> dinleyiciler;
  {
    std::lock_guard<std::mutex> kilit(d.mu);
    FILE* hedef = d.dosya ? d.dosya : stderr;
    std::fwrite(tam.data(), 1, tam.size(), hedef);
    std::fflush(hedef);
    // Listeners are copied under the lock and called only after it is released. A listener may
    // therefore log itself, or add and remove listeners, without deadlocking on d.mu.
    for (auto& [no, f] : d.dinleyiciler) dinleyiciler.push_back(f);
  }
  for (auto& f : dinleyiciler) f(satir);
}

bool GunlukDosyaAc(const std::string& yol) {
  FILE* f = nullptr;
#ifdef _WIN32
  f = _wfopen(YolDan(yol).wstring().c_str(), L"ab");
#else
  // O_APPEND keeps every write at the end of the file, and O_CLOEXEC keeps the descriptor out of
  // processes started later.
  int fd = ::open(yol.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    f = fdopen(fd, "ab");
    if (f == nullptr) ::close(fd);
  }
#endif
  if (f == nullptr) return false;
  GunlukDurum& d = durum();
  std::lock_guard<std::mutex> kilit(d.mu);
  // The old file is closed only once the new one is open, so a failed call leaves logging going
  // where it went before.
  if (d.dosya) std::fclose(d.dosya);
  d.dosya = f;
  return true;
}

int GunlukDinleyiciEkle(GunlukDinleyici f) {
  GunlukDurum& d = durum();
  std::lock_guard<std::mutex> kilit(d.mu);
  // Numbers start at 1 and are never reused. Removing a number that is not in the map does
  // nothing.
  int no = ++d.sonNo;
  d.dinleyiciler[no] = std::move(f);
  return no;
}

void GunlukDinleyiciKaldir(int no) {
  GunlukDurum& d = durum();
  std::lock_guard<std::mutex> kilit(d.mu);
  d.dinleyiciler.erase(no);
}

struct GunlukYakalayici::Ic {
  mutable std::mutex mu;
  std::vector<std::string> satirlar;
};

GunlukYakalayici::GunlukYakalayici() : ic_(new Ic) {
  Ic* ic = ic_;
  // The lambda captures the Ic pointer rather than this. The destructor removes the listener first
  // and only then deletes that block.
  no_ = GunlukDinleyiciEkle([ic](const std::string& s) {
    std::lock_guard<std::mutex> kilit(ic->mu);
    ic->satirlar.push_back(s);
  });
}

GunlukYakalayici::~GunlukYakalayici() {
  GunlukDinleyiciKaldir(no_);
  delete ic_;
}

std::vector<std::string> GunlukYakalayici::satirlar() const {
  std::lock_guard<std::mutex> kilit(ic_->mu);
  return ic_->satirlar;
}

bool GunlukYakalayici::iceriyor(std::string_view parca) const { return say(parca) > 0; }

int GunlukYakalayici::say(std::string_view parca) const {
  std::lock_guard<std::mutex> kilit(ic_->mu);
  int n = 0;
  for (const auto& s : ic_->satirlar) {
    if (s.find(parca) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace ortak

#include <cstdlib>

namespace ortak {
void Cik(int kod) {
  {
    GunlukDurum& d = durum();
    std::lock_guard<std::mutex> kilit(d.mu);
    if (d.dosya) std::fflush(d.dosya);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit runs no atexit handlers and no static destructors, so the log file and both standard
  // streams are flushed by hand first.
  std::_Exit(kod);
}
}  // namespace ortak
