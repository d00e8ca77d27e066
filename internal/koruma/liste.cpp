// The protection rule list: its entry rules and the built-in defaults.
#include <string>
#include <vector>

#include "internal/koruma/koruma.h"
#include "internal/ortak/bicim.h"

namespace koruma {

namespace {

// Longest accepted rule value and DLL name, in UTF-8 bytes.
constexpr size_t kDegerSiniri = 80;
constexpr size_t kDLLSiniri = 99;

// Built-in rules. Process and module rules name the programs' files; a rule
// also matches the name with a suffix after a non-letter (the checks' business),
// so "cheatengine" covers every build of it. Window rules are parts of titles,
// long enough not to turn up in ordinary titles.
const char* const kSurecler[] = {
    // Cheat Engine and its renamed builds
    "cheatengine", "cheatengine-x86_64.exe", "cheatengine-x86_64-sse4-avx2.exe", "cheatengine-i386.exe",
    "cheat engine.exe",
    // memory editors and scanners
    "artmoney.exe", "tsearch.exe", "squalr.exe", "reclass.exe", "reclass.net.exe", "reclassex.exe",
    // debuggers and disassemblers
    "ollydbg.exe", "x64dbg.exe", "x32dbg.exe", "x96dbg.exe", "immunitydebugger.exe", "windbg.exe",
    "ida.exe", "ida64.exe", "idaq.exe", "idaq64.exe", "scylla.exe", "scylla_x64.exe", "scylla_x86.exe",
    // packet editors
    "wpe pro.exe", "wpepro.exe", "wpe.exe", "rpe.exe", "wpespy.exe",
    // injectors and bots
    "extreme injector v3.exe", "extreme injector.exe", "xenos.exe", "xenos64.exe", "m2bob.exe",
};

const char* const kPencereler[] = {
    "cheat engine", "ollydbg",  "x64dbg",     "x32dbg",    "immunity debugger", "wpe pro",
    "winsock packet editor", "redox packet editor", "artmoney", "reclass.net", "reclassex",
    "squalr",       "extreme injector", "xenos injector", "m2bob",
};

const char* const kModuller[] = {
    // Cheat Engine's helpers injected into the target
    "speedhack-x86_64.dll", "speedhack-i386.dll", "vehdebug-x86_64.dll", "vehdebug-i386.dll",
    "allochook-x86_64.dll", "allochook-i386.dll", "luaclient-x86_64.dll", "luaclient-i386.dll",
    // the packet editor's hook
    "wpespy.dll",
};

// DLL and Miles plug-in files a Metin2 client folder ships with.
const char* const kDLLIzin[] = {
    "mss32.dll",     "granny2.dll",     "devil.dll",       "ilu.dll",         "ilut.dll",
    "ijl15.dll",     "speedtreert.dll", "python22.dll",    "python27.dll",    "bugtrap.dll",
    "msvcp60.dll",   "msvcp71.dll",     "msvcr71.dll",     "msvcp90.dll",     "msvcr90.dll",
    "msvcp100.dll",  "msvcr100.dll",    "msvcp140.dll",    "vcruntime140.dll", "concrt140.dll",
    "mssmp3.asi",    "mssvoice.asi",
};

// Sub-folders of the game folder that hold files the client loads.
const char* const kAltKlasorler[] = {"miles", "lib", "pack"};

template <size_t N>
std::vector<std::string> liste(const char* const (&dizi)[N]) {
  std::vector<std::string> l;
  for (const char* s : dizi) l = ekleBenzersiz(std::move(l), kucult(s));
  return l;
}

}  // namespace

Liste Varsayilan() {
  Liste l;
  l.Surec = liste(kSurecler);
  l.Pencere = liste(kPencereler);
  l.Modul = liste(kModuller);
  for (const char* s : kDLLIzin) l.DLLIzin[kucult(s)] = true;
  l.AltKlasorler = liste(kAltKlasorler);
  return l;
}

std::vector<std::string> ekleBenzersiz(std::vector<std::string> liste, const std::string& s) {
  for (const std::string& x : liste) {
    if (x == s) return liste;
  }
  liste.push_back(s);
  return liste;
}

std::vector<std::string> cikar(const std::vector<std::string>& liste, const std::string& s) {
  std::vector<std::string> kalan;
  kalan.reserve(liste.size());
  for (const std::string& x : liste) {
    if (x != s) kalan.push_back(x);
  }
  return kalan;
}

bool gecerliID(const std::string& s) {
  if (s.size() != 16) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void Liste::KuralEkle(const std::vector<std::string>& girdiler) {
  for (const std::string& girdi : girdiler) {
    // Lower-casing leaves "#" and "|" alone, so the whole entry can be
    // normalised first; kind and value are then trimmed on their own.
    std::string t = kucult(girdi);
    if (t.empty() || t[0] == '#') continue;
    size_t ayirici = t.find('|');
    if (ayirici == std::string::npos) continue;
    std::string tur = kucult(t.substr(0, ayirici));
    std::string deger = kucult(t.substr(ayirici + 1));
    if (deger.empty() || deger.size() > kDegerSiniri || deger == "=") continue;
    if (tur == "surec") {
      Surec = ekleBenzersiz(std::move(Surec), deger);
    } else if (tur == "pencere") {
      Pencere = ekleBenzersiz(std::move(Pencere), deger);
    } else if (tur == "modul") {
      Modul = ekleBenzersiz(std::move(Modul), deger);
    } else if (tur == "izin") {
      Surec = cikar(Surec, deger);
      Pencere = cikar(Pencere, deger);
      Modul = cikar(Modul, deger);
    }
  }
}

void Liste::DLLEkle(const std::vector<std::string>& adlar) {
  for (const std::string& ad : adlar) {
    std::string s = kucult(ad);
    if (s.empty() || s.size() > kDLLSiniri) continue;
    if (s.find_first_of("/\\:") != std::string::npos) continue;
    DLLIzin[s] = true;
  }
}

void Liste::MakineEkle(const std::vector<std::string>& kimlikler) {
  for (const std::string& id : kimlikler) {
    std::string s = kucult(id);
    if (gecerliID(s)) YasakliMakine[s] = true;
  }
}

std::string Bulgu::String() const { return ortak::bicim("%s: %s (%s)", Tur, Ad, Neden); }

}  // namespace koruma
