// SahteSistem: a Sistem for tests. It answers from canned lists of processes,
// windows and modules, records every call (with Sonlandir's identifiers kept
// apart), and has switches that make the next calls of one operation fail.
//
// Process lists can also be given as a sequence ("the first Surecler call sees
// this, the second that, ..."), so a watch can be led through a game that
// appears, runs and closes. Sonlandir removes the ended process from the canned
// list (and from every later step of the sequence) unless that is switched off.
//
// Thread-safety: every member may be called from any task; one lock guards the
// whole state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/koruma/sistem.h"
#include "internal/ortak/hata.h"

namespace testdestek {

class SahteSistem : public koruma::Sistem {
 public:
  // The operations, for the failure switches and the call counts.
  enum class Islem { MakineID, Moduller, Pencereler, Sonlandir, Surecler };

  SahteSistem() = default;

  // --- canned answers ---
  // The process list every Surecler call gives (replaces any sequence).
  void surecler(std::vector<koruma::Surec> l);
  // A sequence of process lists: call i gives l[i]; calls past the end keep
  // giving the last one. An empty sequence gives empty lists.
  void surecAkisi(std::vector<std::vector<koruma::Surec>> l);
  void pencereler(std::vector<koruma::Pencere> l);
  // The modules of one process; a process without canned modules has none.
  void moduller(uint32_t pid, std::vector<koruma::Modul> l);
  // The identifier MakineID gives ("0123456789abcdef" unless set).
  void makineID(std::string id);
  // Whether Sonlandir removes the process from the canned lists (default: yes).
  void sonlandirKaldirir(bool evet);
  // Called at the start of every Surecler call with its number (from 0), outside
  // the lock, so a test can change the canned lists between cycles.
  void surecKancasi(std::function<void(int cagri)> k);

  // --- failures ---
  // The next `kez` calls of the operation fail with h (kez < 0: every call from
  // now on). A failing call gives an empty list (or an empty identifier).
  void hataVer(Islem islem, ortak::Hata h, int kez = 1);
  // Clears all failure switches.
  void hatalariTemizle();

  // --- records ---
  // Every call in order, as "Surecler", "Pencereler", "Moduller 42",
  // "Sonlandir 42", "MakineID".
  std::vector<std::string> cagrilar() const;
  int cagriSayisi(Islem islem) const;
  // The identifiers handed to Sonlandir, in order (failed calls included).
  std::vector<uint32_t> sonlandirilanlar() const;

  // --- Sistem ---
  ortak::Hata MakineID(std::string* id) override;
  ortak::Hata Moduller(uint32_t pid, std::vector<koruma::Modul>* liste) override;
  ortak::Hata Pencereler(std::vector<koruma::Pencere>* liste) override;
  ortak::Hata Sonlandir(uint32_t pid) override;
  ortak::Hata Surecler(std::vector<koruma::Surec>* liste) override;

  static const char* ad(Islem islem);

 private:
  struct Ariza {
    ortak::Hata hata;
    int kalan = 0;  // < 0: for ever
  };
  // Takes one failure of the operation, if one is armed. REQUIRES: mu_ held.
  bool arizaAl(Islem islem, ortak::Hata* h);
  void kaydet(Islem islem, std::string cagri);

  mutable std::mutex mu_;
  std::vector<std::vector<koruma::Surec>> akis_;  // size 1 for a fixed list
  int surecCagri_ = 0;
  std::vector<koruma::Pencere> pencereler_;
  std::map<uint32_t, std::vector<koruma::Modul>> moduller_;
  std::string makineID_ = "0123456789abcdef";
  bool kaldir_ = true;
  std::function<void(int)> kanca_;
  std::map<Islem, Ariza> arizalar_;
  std::vector<std::string> cagrilar_;
  std::map<Islem, int> sayilar_;
  std::vector<uint32_t> sonlandirilan_;
};

}  // namespace testdestek
