// The checks of the game protection.
//
// How names are compared (every rule text is already normalised by kucult):
//  - A process or module name is normalised by kucult too. A rule matches a
//    name when the two are equal; or when, both taken without a short file
//    extension (a final "." and 1 to 4 ASCII letters or digits, such as ".exe"
//    or ".dll"), they are equal; or when the name without extension begins with
//    the rule without extension and the next character is no letter ("-", "_",
//    ".", a blank or a digit). So "cheatengine" matches "cheatengine.exe" and
//    "cheatengine-x86_64.exe" but not "cheatenginefan.exe".
//  - A window title matches a rule when its kucult form contains the rule as a
//    run of bytes ("cheat engine" matches "Cheat Engine 7.5").
//  - Paths are compared after turning "/" into "\", dropping a "\\?\" prefix
//    and trailing separators, and kucult; the game folder is matched that way.
//
// What the checks pass over:
//  - the calling process, and every process of the same executable (the
//    launcher and its guard are one program);
//  - the system's own processes (a fixed list of names, counted only when
//    their path is unreadable or lies in the Windows folder, so a renamed tool
//    elsewhere is still seen) and their windows;
//  - the windows of web browsers (the launcher's own page, and whatever the
//    player reads); a browser's process name is still checked. When the
//    process list cannot be read, the windows' owners are unknown and the
//    window check is left out of that run;
//  - modules loaded from outside the game folder, unless a module rule names
//    them. Inside the game folder, modules whose file lies in the folder
//    itself or in one of the listed sub-folders and ends in ".dll" or ".asi"
//    (the sound library's plug-ins, a well-known way in) must carry an allowed
//    DLL name; the game's ".exe" and other plug-in kinds pass. The folder
//    check looks at the same places and the same two kinds of file.
#include <algorithm>
#include <filesystem>
#include <set>

#include "internal/koruma/izle.h"
#include "internal/koruma/kontrol_ic.h"
#include "internal/ortak/dosya.h"

namespace koruma {

namespace {

bool harf(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool harfRakam(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The system's own processes (Windows and Wine).
const std::set<std::string>& sistemSurecleri() {
  static const std::set<std::string> s{
      "system", "[system process]", "system idle process", "registry", "memory compression", "secure system",
      "smss.exe", "csrss.exe", "wininit.exe", "winlogon.exe", "services.exe", "lsass.exe", "lsaiso.exe",
      "svchost.exe", "fontdrvhost.exe", "dwm.exe", "explorer.exe", "sihost.exe", "taskhostw.exe",
      "runtimebroker.exe", "searchhost.exe", "searchapp.exe", "searchindexer.exe", "searchui.exe",
      "startmenuexperiencehost.exe", "shellexperiencehost.exe", "textinputhost.exe", "ctfmon.exe",
      "conhost.exe", "dllhost.exe", "spoolsv.exe", "audiodg.exe", "wmiprvse.exe", "msmpeng.exe",
      "nissrv.exe", "securityhealthservice.exe", "securityhealthsystray.exe", "smartscreen.exe",
      "applicationframehost.exe", "systemsettings.exe", "wudfhost.exe", "taskmgr.exe", "lockapp.exe",
      "useroobebroker.exe", "backgroundtaskhost.exe", "compattelrunner.exe", "sgrmbroker.exe",
      "winedevice.exe", "plugplay.exe", "rpcss.exe", "start.exe", "tabtip.exe", "wineboot.exe",
      "rundll32.exe", "mscorsvw.exe", "wineserver",
  };
  return s;
}

// Web browsers whose windows are passed over.
const std::set<std::string>& tarayicilar() {
  static const std::set<std::string> s{
      "msedge.exe", "chrome.exe", "firefox.exe", "opera.exe", "opera_gx.exe", "brave.exe", "vivaldi.exe",
      "iexplore.exe", "browser.exe", "chromium.exe", "msedgewebview2.exe",
      "msedge", "chrome", "chromium", "chromium-browser", "google-chrome", "firefox", "firefox-esr",
      "opera", "brave", "vivaldi",
  };
  return s;
}

std::string_view uzantisiz(std::string_view s) {
  size_t n = s.rfind('.');
  if (n == std::string_view::npos || n == 0) return s;
  size_t uz = s.size() - n - 1;
  if (uz < 1 || uz > 4) return s;
  for (size_t i = n + 1; i < s.size(); ++i) {
    if (!harfRakam(static_cast<unsigned char>(s[i]))) return s;
  }
  return s.substr(0, n);
}

std::string_view uzanti(std::string_view s) {
  std::string_view k = uzantisiz(s);
  return k.size() == s.size() ? std::string_view() : s.substr(k.size());
}

// Folder and sub-folder keys of the places whose DLL-like files must be allowed.
std::vector<std::string> denetlenenKlasorler(const std::string& oyunDizin, const Liste& l) {
  std::string kok = yolAnahtar(oyunDizin);
  std::vector<std::string> k{kok};
  for (const std::string& alt : l.AltKlasorler) {
    std::string a = yolAnahtar(alt);
    while (!a.empty() && a.front() == '\\') a.erase(a.begin());
    if (!a.empty()) k.push_back(kok + "\\" + a);
  }
  return k;
}

bool izinli(const Liste& l, const std::string& ad) {
  auto it = l.DLLIzin.find(kucult(ad));
  return it != l.DLLIzin.end() && it->second;
}

// The files the folder check holds against the allowed names: DLLs, and the
// ".asi" plug-ins the game's sound library loads on its own.
bool dllBenzeri(std::string_view ad) {
  std::string_view u = uzanti(ad);
  return u == ".dll" || u == ".asi";
}

}  // namespace

std::string yolAnahtar(std::string_view yol) {
  std::string s(yol);
  std::replace(s.begin(), s.end(), '/', '\\');
  if (s.rfind("\\\\?\\", 0) == 0) s.erase(0, 4);
  while (s.size() > 1 && s.back() == '\\') s.pop_back();
  return kucult(s);
}

bool adEslesir(std::string_view ad, std::string_view kural) {
  if (kural.empty() || ad.empty()) return false;
  if (ad == kural) return true;
  std::string_view a = uzantisiz(ad), k = uzantisiz(kural);
  if (k.empty()) return false;
  if (a == k) return true;
  return a.size() > k.size() && a.substr(0, k.size()) == k && !harf(static_cast<unsigned char>(a[k.size()]));
}

bool baslikEslesir(std::string_view baslik, std::string_view kural) {
  return !kural.empty() && baslik.find(kural) != std::string_view::npos;
}

Hata surecleriTara(const std::vector<Surec>& surecler, Sistem& s, uint32_t kendiPID, const Liste& l,
                   std::vector<Bulgu>* bulgular) {
  // The calling process's own executable: its copies are passed over too.
  std::string kendiYol, kendiAd;
  for (const Surec& p : surecler) {
    if (p.PID == kendiPID) {
      kendiYol = yolAnahtar(p.Yol);
      kendiAd = kucult(p.Ad);
    }
  }
  std::set<uint32_t> pencereAtla{kendiPID};
  for (const Surec& p : surecler) {
    std::string ad = kucult(p.Ad);
    std::string yol = yolAnahtar(p.Yol);
    bool kendisi = p.PID == kendiPID;
    if (!kendisi && !kendiAd.empty()) {
      kendisi = !kendiYol.empty() && !yol.empty() ? yol == kendiYol : ad == kendiAd;
    }
    bool sistem = p.PID == 0 || (sistemSurecleri().count(ad) > 0 &&
                                 (yol.empty() || yol.find("\\windows\\") != std::string::npos));
    if (kendisi || sistem) {
      pencereAtla.insert(p.PID);
      continue;
    }
    if (tarayicilar().count(ad) > 0) pencereAtla.insert(p.PID);
    for (const std::string& kural : l.Surec) {
      if (adEslesir(ad, kural)) {
        bulgular->push_back(Bulgu{"surec", p.Ad, p.PID, "yasakli program: " + kural});
        break;
      }
    }
  }
  std::vector<Pencere> pencereler;
  Hata h = s.Pencereler(&pencereler);
  for (const Pencere& w : pencereler) {
    if (pencereAtla.count(w.PID) > 0) continue;
    std::string baslik = kucult(w.Baslik);
    for (const std::string& kural : l.Pencere) {
      if (baslikEslesir(baslik, kural)) {
        bulgular->push_back(Bulgu{"pencere", w.Baslik, w.PID, "yasakli pencere: " + kural});
        break;
      }
    }
  }
  return h;
}

Hata TaraSurecPencere(Sistem& s, uint32_t kendiPID, const Liste& l, std::vector<Bulgu>* bulgular) {
  bulgular->clear();
  std::vector<Surec> surecler;
  Hata h = s.Surecler(&surecler);
  if (!h.ok()) return h;  // without the owners a browser's window could not be told apart
  return surecleriTara(surecler, s, kendiPID, l, bulgular);
}

Hata TaraModul(Sistem& s, const std::string& oyunDizin, uint32_t pid, const Liste& l,
               std::vector<Bulgu>* bulgular) {
  bulgular->clear();
  std::vector<Modul> moduller;
  Hata h = s.Moduller(pid, &moduller);
  if (!h.ok()) return h;
  std::vector<std::string> klasorler = denetlenenKlasorler(oyunDizin, l);
  std::string kok = klasorler.front();
  for (const Modul& m : moduller) {
    std::string ad = kucult(m.Ad.empty() ? ortak::DosyaAdi(m.Yol) : m.Ad);
    bool yasak = false;
    for (const std::string& kural : l.Modul) {
      if (adEslesir(ad, kural)) {
        bulgular->push_back(Bulgu{"modul", m.Ad, pid, "yasakli modul: " + kural});
        yasak = true;
        break;
      }
    }
    if (yasak || kok.empty() || !dllBenzeri(ad)) continue;
    std::string yol = yolAnahtar(m.Yol);
    size_t ayirici = yol.rfind('\\');
    std::string klasor = ayirici == std::string::npos ? "" : yol.substr(0, ayirici);
    if (std::find(klasorler.begin(), klasorler.end(), klasor) == klasorler.end()) continue;
    if (!izinli(l, ad)) bulgular->push_back(Bulgu{"dll", m.Ad, pid, "oyuna izinsiz dll yuklendi"});
  }
  return Hata();
}

std::vector<Bulgu> TaraKlasor(const std::string& oyunDizin, const Liste& l) {
  std::vector<Bulgu> bulgular;
  if (oyunDizin.empty()) return bulgular;
  std::vector<std::string> yerler{oyunDizin};
  for (const std::string& alt : l.AltKlasorler) yerler.push_back(ortak::YolBirlestir(oyunDizin, alt));
  for (const std::string& yer : yerler) {
    std::error_code ec;
    std::vector<std::string> adlar;
    for (std::filesystem::directory_iterator it(ortak::YolDan(yer), ec), son; !ec && it != son; it.increment(ec)) {
      std::error_code ec2;
      if (!it->is_regular_file(ec2)) continue;
      std::string ad = ortak::YolMetin(it->path().filename());
      if (dllBenzeri(kucult(ad)) && !izinli(l, ad)) adlar.push_back(ad);
    }
    std::sort(adlar.begin(), adlar.end());
    for (const std::string& ad : adlar) bulgular.push_back(Bulgu{"dll", ad, 0, "oyun klasorunde izinsiz dosya"});
  }
  return bulgular;
}

std::vector<Bulgu> OnKontrol(Sistem& s, const std::string& oyunDizin, uint32_t kendiPID, const Liste& l,
                             std::string* makineID) {
  makineID->clear();
  if (!s.MakineID(makineID).ok()) makineID->clear();
  if (!makineID->empty()) {
    auto it = l.YasakliMakine.find(*makineID);
    if (it != l.YasakliMakine.end() && it->second) {
      return {Bulgu{"makine", *makineID, 0, "bu bilgisayar yasakli"}};
    }
  }
  std::vector<Bulgu> bulgular;
  (void)TaraSurecPencere(s, kendiPID, l, &bulgular);
  std::vector<Bulgu> klasor = TaraKlasor(oyunDizin, l);
  bulgular.insert(bulgular.end(), klasor.begin(), klasor.end());
  return bulgular;
}

}  // namespace koruma
