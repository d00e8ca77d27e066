/*
 * Parses the launcher's flags against one fixed definition table and builds the usage list from
 * that same table. secenekAyristir reads the arguments left to right. It finds each name with bul,
 * decodes switch values with mantikCoz and stores them through ata; a repeated flag overwrites the
 * earlier value.
 */
#include "cmd/baslatici/secenek.h"

namespace baslatici {

namespace {

// The anahtar field picks switch or text handling in the parser, and it also decides whether "
// string" appears in the usage line.
struct Tanim {
  const char* ad;
  bool anahtar;  // a switch, else a text
  const char* kullanim;
  const char* varsayilan;  // shown when not the zero value
};

// In name order, as the option list prints them.
const Tanim kTanimlar[] = {
    {"koruma", true, "oyunu acip hile korumasi ile izle (gizli, yonetici)", nullptr},
    {"oyun", false, "koruma modunda acilacak oyun exe'si (tam yol)", nullptr},
    {"oyundizin", false, "koruma modunda oyun klasoru", nullptr},
    {"pencere", true, "arayuz penceresini ac", "true"},
    {"port", false, "yerel arayuz portu (otomatik)", nullptr},
    {"token", false, "yerel arayuz anahtari (otomatik)", nullptr},
    {"yenilendi", true, "baslatici kendini yeni guncelledi", nullptr},
};

// This is a linear search; unknown names, including h and help, return nullptr.
const Tanim* bul(const std::string& ad) {
  for (const Tanim& t : kTanimlar) {
    if (ad == t.ad) return &t;
  }
  return nullptr;
}

// Exactly these twelve spellings are accepted. Anything else, such as "yes" or "", fails and
// leaves *v unchanged.
bool mantikCoz(const std::string& d, bool* v) {
  if (d == "1" || d == "t" || d == "T" || d == "true" || d == "TRUE" || d == "True") {
    *v = true;
    return true;
  }
  if (d == "0" || d == "f" || d == "F" || d == "false" || d == "FALSE" || d == "False") {
    *v = false;
    return true;
  }
  return false;
}

// Only the field named by ad is set: text fields take metin and switches take mantik. An unknown
// name changes nothing.
void ata(Secenekler* s, const std::string& ad, const std::string& metin, bool mantik) {
  if (ad == "port") s->port = metin;
  else if (ad == "token") s->token = metin;
  else if (ad == "oyun") s->oyun = metin;
  else if (ad == "oyundizin") s->oyundizin = metin;
  else if (ad == "pencere") s->pencere = mantik;
  else if (ad == "yenilendi") s->yenilendi = mantik;
  else if (ad == "koruma") s->koruma = mantik;
}

}  // namespace

std::string kullanim(const std::string& programAdi) {
  std::string s = "Usage of " + programAdi + ":\n";
  for (const Tanim& t : kTanimlar) {
    s += std::string("  -") + t.ad;
    if (!t.anahtar) s += " string";
    s += std::string("\n    \t") + t.kullanim;
    if (t.varsayilan) s += std::string(" (default ") + t.varsayilan + ")";
    s += "\n";
  }
  return s;
}

AyristirmaSonucu secenekAyristir(const std::vector<std::string>& args, const std::string& programAdi,
                                 Secenekler* s, std::string* cikti) {
  cikti->clear();
  auto hata = [&](const std::string& ileti) {
    *cikti = ileti + "\n" + kullanim(programAdi);
    return AyristirmaSonucu::Hata;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" or any argument without a leading dash stops parsing, so it and everything after
    // it are left unread.
    if (a.size() < 2 || a[0] != '-') break;
    size_t tire = 1;
    if (a[1] == '-') {
      tire = 2;
      if (a.size() == 2) break;  // "--" ends the options
    }
    std::string ad = a.substr(tire);
    // After up to two dashes are removed, a name that still starts with "-" or "=" is rejected.
    // For example, "---port=1" leaves "-port=1".
    if (ad.empty() || ad[0] == '-' || ad[0] == '=') return hata("bad flag syntax: " + a);
    std::string deger;
    bool degerVar = false;
    // Only the first "=" splits the argument, so "-token=a=b" sets token to "a=b".
    size_t esit = ad.find('=');
    if (esit != std::string::npos) {
      deger = ad.substr(esit + 1);
      ad = ad.substr(0, esit);
      degerVar = true;
    }
    const Tanim* t = bul(ad);
    if (t == nullptr) {
      if (ad == "h" || ad == "help") {
        *cikti = kullanim(programAdi);
        return AyristirmaSonucu::Yardim;
      }
      return hata("flag provided but not defined: -" + ad);
    }
    if (t->anahtar) {
      bool v = true;
      if (degerVar && !mantikCoz(deger, &v)) {
        return hata("invalid boolean value \"" + deger + "\" for -" + ad + ": parse error");
      }
      ata(s, ad, "", v);
      continue;
    }
    if (!degerVar) {
      if (i + 1 >= args.size()) return hata("flag needs an argument: -" + ad);
      // A text option takes the next argument as is, even when it starts with a dash.
      deger = args[++i];
    }
    ata(s, ad, deger, false);
  }
  return AyristirmaSonucu::Tamam;
}

}  // namespace baslatici
