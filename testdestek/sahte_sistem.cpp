/*
 * Implements the test Sistem. Each override takes mu_, records the call through kaydet and clears
 * its output. It then returns an armed failure from arizaAl, or the canned answer. Surecler walks
 * akis_ by the counter surecCagri_, clamped to the last step. Sonlandir checks the pid against
 * that position before it may erase the process from all canned lists.
 */
#include "testdestek/sahte_sistem.h"

#include <algorithm>
#include <utility>

namespace testdestek {

using koruma::Modul;
using koruma::Pencere;
using koruma::Surec;
using ortak::Hata;

const char* SahteSistem::ad(Islem islem) {
  switch (islem) {
    case Islem::MakineID: return "MakineID";
    case Islem::Moduller: return "Moduller";
    case Islem::Pencereler: return "Pencereler";
    case Islem::Sonlandir: return "Sonlandir";
    case Islem::Surecler: return "Surecler";
  }
  // Reached only for values outside the enum.
  return "?";
}

void SahteSistem::surecler(std::vector<Surec> l) {
  std::lock_guard<std::mutex> k(mu_);
  // surecCagri_ is kept as it is; with one step every index clamps to 0.
  akis_.clear();
  akis_.push_back(std::move(l));
}

void SahteSistem::surecAkisi(std::vector<std::vector<Surec>> l) {
  std::lock_guard<std::mutex> k(mu_);
  akis_ = std::move(l);
  // Restarts the sequence, so the next Surecler call gets l[0].
  surecCagri_ = 0;
}

void SahteSistem::pencereler(std::vector<Pencere> l) {
  std::lock_guard<std::mutex> k(mu_);
  pencereler_ = std::move(l);
}

void SahteSistem::moduller(uint32_t pid, std::vector<Modul> l) {
  std::lock_guard<std::mutex> k(mu_);
  moduller_[pid] = std::move(l);
}

void SahteSistem::makineID(std::string id) {
  std::lock_guard<std::mutex> k(mu_);
  makineID_ = std::move(id);
}

void SahteSistem::sonlandirKaldirir(bool evet) {
  std::lock_guard<std::mutex> k(mu_);
  kaldir_ = evet;
}

void SahteSistem::surecKancasi(std::function<void(int)> kanca) {
  std::lock_guard<std::mutex> k(mu_);
  kanca_ = std::move(kanca);
}

void SahteSistem::hataVer(Islem islem, Hata h, int kez) {
  std::lock_guard<std::mutex> k(mu_);
  arizalar_[islem] = Ariza{std::move(h), kez};
}

void SahteSistem::hatalariTemizle() {
  std::lock_guard<std::mutex> k(mu_);
  arizalar_.clear();
}

std::vector<std::string> SahteSistem::cagrilar() const {
  std::lock_guard<std::mutex> k(mu_);
  return cagrilar_;
}

int SahteSistem::cagriSayisi(Islem islem) const {
  std::lock_guard<std::mutex> k(mu_);
  auto it = sayilar_.find(islem);
  return it == sayilar_.end() ? 0 : it->second;
}

std::vector<uint32_t> SahteSistem::sonlandirilanlar() const {
  std::lock_guard<std::mutex> k(mu_);
  return sonlandirilan_;
}

bool SahteSistem::arizaAl(Islem islem, Hata* h) {
  auto it = arizalar_.find(islem);
  // kalan 0 means disarmed; a negative count is never decremented, so it fails for ever.
  // hataVer(op, h, 2) makes two calls fail, then the third succeeds.
  if (it == arizalar_.end() || it->second.kalan == 0) return false;
  *h = it->second.hata;
  if (it->second.kalan > 0) --it->second.kalan;
  return true;
}

void SahteSistem::kaydet(Islem islem, std::string cagri) {
  cagrilar_.push_back(std::move(cagri));
  ++sayilar_[islem];
}

Hata SahteSistem::MakineID(std::string* id) {
  std::lock_guard<std::mutex> k(mu_);
  // Recorded before the failure check, so failed calls appear in cagrilar and the counts.
  kaydet(Islem::MakineID, "MakineID");
  id->clear();
  Hata h;
  if (arizaAl(Islem::MakineID, &h)) return h;
  *id = makineID_;
  return Hata();
}

Hata SahteSistem::Moduller(uint32_t pid, std::vector<Modul>* liste) {
  std::lock_guard<std::mutex> k(mu_);
  kaydet(Islem::Moduller, "Moduller " + std::to_string(pid));
  liste->clear();
  Hata h;
  if (arizaAl(Islem::Moduller, &h)) return h;
  auto it = moduller_.find(pid);
  if (it != moduller_.end()) *liste = it->second;
  return Hata();
}

Hata SahteSistem::Pencereler(std::vector<Pencere>* liste) {
  std::lock_guard<std::mutex> k(mu_);
  kaydet(Islem::Pencereler, "Pencereler");
  liste->clear();
  Hata h;
  if (arizaAl(Islem::Pencereler, &h)) return h;
  *liste = pencereler_;
  return Hata();
}

Hata SahteSistem::Sonlandir(uint32_t pid) {
  std::lock_guard<std::mutex> k(mu_);
  kaydet(Islem::Sonlandir, "Sonlandir " + std::to_string(pid));
  sonlandirilan_.push_back(pid);
  Hata h;
  if (arizaAl(Islem::Sonlandir, &h)) return h;
  // The process must be in the list the next Surecler call would give.
  bool var = false;
  if (!akis_.empty()) {
    // surecCagri_ already counts past the last Surecler call, so index i is the list the next call
    // will give and i-1 the one just given; a pid in either is accepted. After two calls on a
    // three-step sequence it looks in akis_[2], then akis_[1].
    size_t i = std::min<size_t>(static_cast<size_t>(surecCagri_), akis_.size() - 1);
    for (const Surec& s : akis_[i]) var = var || s.PID == pid;
    if (!var && surecCagri_ > 0) {
      size_t onceki = std::min<size_t>(static_cast<size_t>(surecCagri_ - 1), akis_.size() - 1);
      for (const Surec& s : akis_[onceki]) var = var || s.PID == pid;
    }
  }
  // An unknown pid gets YokHata rather than success.
  if (!var) return Hata::YokHata("OpenProcess: sahte surec yok (" + std::to_string(pid) + ")");
  if (kaldir_) {
    // Erases from every step, earlier ones too, and from the windows, so later Surecler and
    // Pencereler calls no longer show the process.
    for (auto& adim : akis_) {
      adim.erase(std::remove_if(adim.begin(), adim.end(), [&](const Surec& s) { return s.PID == pid; }),
                 adim.end());
    }
    pencereler_.erase(std::remove_if(pencereler_.begin(), pencereler_.end(),
                                     [&](const Pencere& p) { return p.PID == pid; }),
                      pencereler_.end());
  }
  return Hata();
}

Hata SahteSistem::Surecler(std::vector<Surec>* liste) {
  // The hook is copied under the lock and called without it, so it can call the setters, which
  // take mu_, without deadlocking.
  std::function<void(int)> kanca;
  int no;
  {
    std::lock_guard<std::mutex> k(mu_);
    kanca = kanca_;
    no = surecCagri_;
  }
  if (kanca) kanca(no);
  std::lock_guard<std::mutex> k(mu_);
  kaydet(Islem::Surecler, "Surecler");
  liste->clear();
  // The counter advances even when the call fails, so a failing call uses up one step of the
  // sequence.
  size_t i = static_cast<size_t>(surecCagri_++);
  Hata h;
  if (arizaAl(Islem::Surecler, &h)) return h;
  if (!akis_.empty()) *liste = akis_[std::min(i, akis_.size() - 1)];
  return Hata();
}

}  // namespace testdestek
