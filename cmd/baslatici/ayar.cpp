/*
 * Turns the settings file's text into an Ayar record and back, and derives two things from the
 * record: the list of patch-server URLs and the game folder. Parsing reads key=value lines, skips
 * comments and unknown keys, and keeps the default for any value that fails its key's check;
 * writing emits the same keys with CRLF line ends, so the written text parses back to the same
 * fields. The path helpers clean a Windows or POSIX path, so that a relative oyun_klasoru can be
 * resolved against the launcher's folder.
 */
#include "cmd/baslatici/ayar.h"

#include "internal/ortak/dosya.h"

namespace baslatici {

namespace {

// Only the six ASCII white-space characters count here; Unicode blanks are left in keys and
// values.
bool bosluk(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view kirp(std::string_view s) {
  while (!s.empty() && bosluk(s.front())) s.remove_prefix(1);
  while (!s.empty() && bosluk(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII letters only; any byte outside 'A'..'Z', including parts of multi-byte characters, is
// copied unchanged.
std::string kucukHarf(std::string_view s) {
  std::string k(s);
  for (char& c : k) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

// At most five digits, so n cannot overflow a long; for example "08081" is accepted as 8081, while
// "0", "65536" and "80a" are rejected.
bool portGecerli(std::string_view d) {
  if (d.empty() || d.size() > 5) return false;
  long n = 0;
  for (char c : d) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 65535;
}

// A bare file name: any slash, backslash or drive colon makes the value a path and it is refused.
bool oyunExeGecerli(std::string_view d) {
  return !d.empty() && d.find_first_of("/\\:") == std::string_view::npos;
}

// An empty value passes, which oyunDizininiBul reads as the launcher's own folder; values of 240
// bytes or more are refused.
bool oyunKlasoruGecerli(std::string_view d) {
  return d.size() < 240 && d.find_first_of("\"*?<>|") == std::string_view::npos;
}

// Applies one key and value to the record; values that fail their key's test
// leave the earlier value in place.
void uygula(Ayar* a, const std::string& anahtar, std::string_view deger) {
  // The address and the two sahip texts are stored with no check; adresListesi filters the address
  // later.
  if (anahtar == "yama_adresi") {
    a->Adres = deger;
  } else if (anahtar == "oyun_exe") {
    if (oyunExeGecerli(deger)) a->OyunExe = deger;
  } else if (anahtar == "otomatik_baslat") {
    // Any value other than "0" or "hayir" (in any letter case) turns the option on, an empty value
    // included.
    a->Otomatik = !(deger == "0" || kucukHarf(deger) == "hayir");
  } else if (anahtar == "oyun_klasoru") {
    if (oyunKlasoruGecerli(deger)) a->OyunKlasoru = deger;
  } else if (anahtar == "sahip_vm") {
    a->SahipVM = deger;
  } else if (anahtar == "sahip_yama_klasoru") {
    a->SahipYama = deger;
  } else if (anahtar == "sahip_yama_port") {
    if (portGecerli(deger)) a->SahipYamaPort = deger;
  } else if (anahtar == "sahip_oyun_portu") {
    if (portGecerli(deger)) a->SahipOyunPort = deger;
  }
}

}  // namespace

Ayar ayarCoz(std::string_view metin) {
  Ayar a;
  std::string temiz;
  // Every CR is dropped before splitting, so CRLF and LF files parse alike, and a stray CR inside
  // a value disappears too.
  temiz.reserve(metin.size());
  for (char c : metin) {
    if (c != '\r') temiz += c;
  }
  std::string_view kalan = temiz;
  while (true) {
    size_t son = kalan.find('\n');
    std::string_view satir = kalan.substr(0, son);
    if (satir.substr(0, 3) == "\xEF\xBB\xBF") satir.remove_prefix(3);
    satir = kirp(satir);
    // Lines starting with '#' or ';' and lines without '=' are ignored; the split is at the first
    // '=', so a value may itself contain '='; a key given twice keeps its last valid value.
    if (!satir.empty() && satir[0] != '#' && satir[0] != ';') {
      size_t esit = satir.find('=');
      if (esit != std::string_view::npos) {
        uygula(&a, kucukHarf(kirp(satir.substr(0, esit))), kirp(satir.substr(esit + 1)));
      }
    }
    if (son == std::string_view::npos) break;
    kalan.remove_prefix(son + 1);
  }
  return a;
}

Ayar ayarOku(const std::string& klasor) {
  std::string icerik;
  // A missing or unreadable file gives the default record rather than an error.
  if (!ortak::DosyaOku(ortak::YolBirlestir(klasor, kAyarDosyasi), &icerik).ok()) return Ayar{};
  return ayarCoz(icerik);
}

// The key order is fixed; oyun_klasoru is written only when set and the sahip block only when
// sahipMi is true, so absent keys read back as their defaults.
std::string ayarMetni(const Ayar& a) {
  std::string s;
  auto satir = [&s](std::string_view t) {
    s += t;
    s += "\r\n";
  };
  satir("# Dorvanix Patcher ayarlari");
  satir("# yama_adresi: sunucu sahibinin verdigi adres (Radmin IP'si gibi). Birden fazla ise virgulle ayir.");
  satir("yama_adresi=" + a.Adres);
  satir("oyun_exe=" + a.OyunExe);
  if (!a.OyunKlasoru.empty()) satir("oyun_klasoru=" + a.OyunKlasoru);
  satir(std::string("otomatik_baslat=") + (a.Otomatik ? "1" : "0"));
  if (a.sahipMi()) {
    satir("");
    satir("# Sahip modu: bu bilgisayarda sunucu kurulu. Patcher sanal makineyi ve yama sunucusunu kendisi acar.");
    satir("sahip_vm=" + a.SahipVM);
    satir("sahip_yama_klasoru=" + a.SahipYama);
    satir("sahip_yama_port=" + a.SahipYamaPort);
    satir("sahip_oyun_portu=" + a.SahipOyunPort);
  }
  return s;
}

ortak::Hata ayarYaz(const std::string& klasor, const Ayar& a) {
  return ortak::DosyaYaz(ortak::YolBirlestir(klasor, kAyarDosyasi), ayarMetni(a));
}

std::vector<std::string> adresListesi(std::string_view metin) {
  std::vector<std::string> sonuc;
  while (true) {
    size_t virgul = metin.find(',');
    std::string_view girdi = kirp(metin.substr(0, virgul));
    while (!girdi.empty() && girdi.back() == '/') girdi.remove_suffix(1);
    if (!girdi.empty()) {
      std::string url(girdi);
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        size_t ikiNokta = url.rfind(':');
        // Port 8081 is added when there is no colon, or when a ']' follows the last colon (a
        // bracketed IPv6 address with no port, as "[::1]").
        if (ikiNokta == std::string::npos || url.find(']', ikiNokta) != std::string::npos) {
          url += ":8081";
        }
        url = "http://" + url;
      }
      // An entry containing a blank, a quote, an angle bracket or a backslash is dropped, and so
      // is an empty one.
      if (url.find_first_of(" \t\"'<>\\") == std::string::npos) sonuc.push_back(url);
    }
    if (virgul == std::string_view::npos) break;
    metin.remove_prefix(virgul + 1);
  }
  return sonuc;
}

namespace {

// Cleans the part of a path after its volume name, with sep as the separator.
std::string temizle(std::string_view yol, char sep) {
  // Empty and "." parts are dropped and ".." removes the part before it; e.g. "a/./b/../c" gives
  // "a/c". A leading ".." stays in a relative path ("../x") but is dropped under the root ("/.."
  // gives "/"); an empty result becomes ".".
  bool kokten = !yol.empty() && yol[0] == sep;
  std::vector<std::string_view> parcalar;
  size_t i = 0;
  // The <= lets the loop visit the segment after the last separator, which is empty when the path
  // ends in one.
  while (i <= yol.size()) {
    size_t j = yol.find(sep, i);
    if (j == std::string_view::npos) j = yol.size();
    std::string_view p = yol.substr(i, j - i);
    if (p.empty() || p == ".") {
      // dropped
    } else if (p == "..") {
      if (!parcalar.empty() && parcalar.back() != "..") {
        parcalar.pop_back();
      } else if (!kokten) {
        parcalar.push_back(p);
      }
    } else {
      parcalar.push_back(p);
    }
    i = j + 1;
  }
  std::string s = kokten ? std::string(1, sep) : std::string();
  for (size_t k = 0; k < parcalar.size(); ++k) {
    if (k > 0) s += sep;
    s += parcalar[k];
  }
  if (s.empty()) s = ".";
  return s;
}

// Length of the Windows volume name at the start of p (backslashes only):
// "C:" or "\\host\share".
size_t hacimUzunlugu(std::string_view p) {
  // "\\srv\pay\a" gives 9, the length of "\\srv\pay"; "C:x" gives 2; a host with no share, or a
  // share starting with '\' or '.', gives 0.
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
    return 2;
  }
  if (p.size() >= 5 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\' && p[2] != '.') {
    // "\\host\share": the host, one separator, then a share name that does not
    // begin with a separator or a dot; anything else has no volume name.
    size_t host = p.find('\\', 3);
    if (host == std::string_view::npos || host + 1 >= p.size()) return 0;
    if (p[host + 1] == '\\' || p[host + 1] == '.') return 0;
    size_t pay = p.find('\\', host + 1);
    return pay == std::string_view::npos ? p.size() : pay;
  }
  return 0;
}

// A drive letter followed by a separator, or two leading separators; "C:oyun" is relative to the
// drive and is not counted here.
bool windowsMutlak(std::string_view p) {
  auto ayirici = [](char c) { return c == '\\' || c == '/'; };
  if (p.size() >= 3 && p[1] == ':' && ayirici(p[2]) &&
      ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
    return true;
  }
  return p.size() >= 2 && ayirici(p[0]) && ayirici(p[1]);
}

}  // namespace

std::string yolTemizleWindows(std::string_view yol) {
  std::string p(yol);
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  size_t hacim = hacimUzunlugu(p);
  std::string on = p.substr(0, hacim);
  std::string_view geri = std::string_view(p).substr(hacim);
  if (geri.empty() && hacim > 0) return on;
  std::string temiz = temizle(geri, '\\');
  if (hacim > 0 && temiz == ".") return on;
  return on + temiz;
}

std::string yolTemizlePosix(std::string_view yol) { return temizle(yol, '/'); }

// An empty setting returns the launcher folder uncleaned; a relative one is joined and cleaned,
// e.g. "C:\Oyun\Patcher" with "..\Metin2" gives "C:\Oyun\Metin2".
std::string oyunDizininiBul(const std::string& baslaticiDizin, const Ayar& a, bool windows) {
  if (a.OyunKlasoru.empty()) return baslaticiDizin;
  if (windows) {
    if (windowsMutlak(a.OyunKlasoru)) return yolTemizleWindows(a.OyunKlasoru);
    return yolTemizleWindows(baslaticiDizin + "\\" + a.OyunKlasoru);
  }
  // On POSIX only a leading '/' marks an absolute path.
  if (a.OyunKlasoru[0] == '/') return yolTemizlePosix(a.OyunKlasoru);
  return yolTemizlePosix(baslaticiDizin + "/" + a.OyunKlasoru);
}

std::string oyunDizini(const std::string& baslaticiDizin, const Ayar& a) {
#ifdef _WIN32
  return oyunDizininiBul(baslaticiDizin, a, true);
#else
  return oyunDizininiBul(baslaticiDizin, a, false);
#endif
}

}  // namespace baslatici
