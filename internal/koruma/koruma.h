// The protection package: the rule list and its entry rules, the checks, the
// watch of the game, findings, user messages and reports.
// Thread-safety: a Liste is never changed after assembly, so copies may be
// shared between tasks; the functions keep no shared state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "internal/koruma/sistem.h"

namespace koruma {

// The protection rule list. Every text is normalised by kucult; the rule lists
// keep their order and hold no text twice.
struct Liste {
  std::vector<std::string> Surec;
  std::vector<std::string> Pencere;
  std::vector<std::string> Modul;
  std::map<std::string, bool> DLLIzin;
  std::vector<std::string> AltKlasorler;
  std::map<std::string, bool> YasakliMakine;

  // Applies "yasak" entries ("tur|deger").
  void KuralEkle(const std::vector<std::string>& girdiler);
  // Applies "izinliDll" entries.
  void DLLEkle(const std::vector<std::string>& adlar);
  // Applies "yasakliMakine" entries.
  void MakineEkle(const std::vector<std::string>& kimlikler);
};

// A new list with the built-in defaults (fresh storage on every call):
// process, window and module rules for well-known cheat tools, memory editors,
// packet editors and debuggers, the DLL names of a Metin2 client folder and its
// sub-folders. YasakliMakine starts empty.
Liste Varsayilan();

// Trims white space (the Unicode White_Space property) at both ends, then
// lower-cases by the simple Unicode case mapping without language rules ("I"
// and "İ" both become "i"). Bytes that are not valid UTF-8 become U+FFFD
// each, so the result is always valid UTF-8. Independent of the C locale.
std::string kucult(const std::string& s);

// The list with s appended, unless an equal text is already in it.
std::vector<std::string> ekleBenzersiz(std::vector<std::string> liste, const std::string& s);
// A new list of the texts not equal to s, in their order.
std::vector<std::string> cikar(const std::vector<std::string>& liste, const std::string& s);
// Exactly 16 characters, each 0-9 or a-f (a normalised machine identifier).
bool gecerliID(const std::string& s);

// One finding of a check.
struct Bulgu {
  std::string Tur;    // "makine", "surec", "pencere", "modul", "dll"
  std::string Ad;
  uint32_t PID = 0;
  std::string Neden;
  // "%s: %s (%s)" with kind, name and reason.
  std::string String() const;
};

}  // namespace koruma
