// The checks, driven by the fake Sistem.
#include <gtest/gtest.h>

#include "internal/koruma/izle.h"
#include "internal/koruma/kontrol_ic.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_sistem.h"

namespace koruma {
namespace {

using testdestek::SahteSistem;

// Rules are written in lower case because adEslesir compares them as given. conhost.exe is a
// system name, so it is found only where its path lies outside the Windows folder.
Liste kurallar() {
  Liste l;
  l.Surec = {"cheatengine", "artmoney.exe", "conhost.exe"};
  l.Pencere = {"cheat engine"};
  l.Modul = {"speedhack-x86_64.dll"};
  l.DLLIzin = {{"mss32.dll", true}, {"mssmp3.asi", true}};
  l.AltKlasorler = {"miles", "lib"};
  return l;
}

// "tur ad pid" of each finding, for compact comparisons.
std::vector<std::string> ozet(const std::vector<Bulgu>& bulgular) {
  std::vector<std::string> v;
  for (const Bulgu& b : bulgular) v.push_back(b.Tur + " " + b.Ad + " " + std::to_string(b.PID));
  return v;
}

using V = std::vector<std::string>;

// Worked cases, without extensions: cheatengine-x86_64-sse4-avx2 begins with cheatengine-x86_64
// and then a dash, so it matches. cheatengine7.4.exe loses only .exe, and a digit follows
// cheatengine. artmoney equals artmoney.exe without its extension. art is shorter than the rule
// and fails.
TEST(AdEslesir, Kurallar) {
  struct Durum {
    const char* ad;
    const char* kural;
    bool eslesir;
  } durumlar[] = {
      {"cheatengine.exe", "cheatengine", true},
      {"cheatengine-x86_64.exe", "cheatengine", true},
      {"cheatengine-x86_64.exe", "cheatengine-x86_64.exe", true},
      {"cheatengine-x86_64-sse4-avx2.exe", "cheatengine-x86_64.exe", true},
      {"cheatengine7.4.exe", "cheatengine", true},
      {"cheatenginefan.exe", "cheatengine", false},
      {"mycheatengine.exe", "cheatengine", false},
      {"artmoney.exe", "artmoney.exe", true},
      {"artmoney", "artmoney.exe", true},
      {"artmoney_se.exe", "artmoney.exe", true},
      {"art.exe", "artmoney.exe", false},
      {"wpe pro.exe", "wpe pro.exe", true},
      {"notepad.exe", "", false},
      {"", "x", false},
  };
  for (const Durum& d : durumlar) EXPECT_EQ(adEslesir(d.ad, d.kural), d.eslesir) << d.ad << " / " << d.kural;
  EXPECT_TRUE(baslikEslesir("cheat engine 7.5", "cheat engine"));
  // A title matches only on an exact run of bytes, so a dash in place of the blank misses.
  EXPECT_FALSE(baslikEslesir("cheat-engine", "cheat engine"));
}

TEST(YolAnahtar, Bicim) {
  // Slashes become backslashes, the trailing separator goes and letters fold; the second case also
  // drops the long-path prefix.
  EXPECT_EQ(yolAnahtar("C:/Oyun/M2/"), "c:\\oyun\\m2");
  EXPECT_EQ(yolAnahtar("\\\\?\\C:\\Oyun\\M2\\x.DLL"), "c:\\oyun\\m2\\x.dll");
}

class SurecPencere : public ::testing::Test {
 protected:
  void SetUp() override {
    // PID 101's path differs from the caller's only in letter case, so its key is equal and it is
    // passed over. Conhost in System32 and csrss without a path count as the system's; conhost in
    // Downloads does not. Notepad is no system name, so its window is checked.
    s.surecler({
        {100, "dorvanix-patcher.exe", "C:\\Oyun\\Dorvanix-Patcher.exe"},  // the caller
        {101, "dorvanix-patcher.exe", "c:\\oyun\\dorvanix-patcher.exe"},  // its other instance
        {5, "conhost.exe", "C:\\Windows\\System32\\conhost.exe"},
        {6, "csrss.exe", ""},
        {7, "conhost.exe", "C:\\Users\\ali\\Downloads\\conhost.exe"},  // not the system's
        {200, "msedge.exe", "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"},
        {300, "notepad.exe", "C:\\Windows\\notepad.exe"},
        {400, "cheatengine-x86_64.exe", "C:\\CE\\cheatengine-x86_64.exe"},
        {401, "cheatenginefan.exe", "C:\\x\\cheatenginefan.exe"},
        {402, "artmoney.exe", ""},
    });
    // The caller's and the browser's windows are passed over whatever their title. PID 301 has no
    // listed process and is checked, but no rule matches its title.
    s.pencereler({
        {100, "Cheat Engine"},                                   // the caller's own window
        {200, "Cheat Engine indir - Microsoft Edge"},  // a browser
        {200, "Dorvanix Patcher"},
        {300, "Cheat Engine 7.5 - Not Defteri"},
        {301, "Hesap Makinesi"},
    });
  }
  SahteSistem s;
};

TEST_F(SurecPencere, YasaklilariBulurSiradanlaraDokunmaz) {
  std::vector<Bulgu> b;
  HATA_YOK(TaraSurecPencere(s, 100, kurallar(), &b));
  // Findings come in process listing order, then windows. cheatenginefan.exe is spared because a
  // letter follows the rule.
  EXPECT_EQ(ozet(b), (V{"surec conhost.exe 7", "surec cheatengine-x86_64.exe 400", "surec artmoney.exe 402",
                        "pencere Cheat Engine 7.5 - Not Defteri 300"}));
  EXPECT_FALSE(b[1].Neden.empty());
}

TEST_F(SurecPencere, BasarisizListelemeDigerineEngelOlmaz) {
  std::vector<Bulgu> b;
  // Without a count the fake fails only the next call. The first run gets no processes, so windows
  // are never listed. The second run fails only on windows and keeps its three process findings.
  s.hataVer(SahteSistem::Islem::Surecler, ortak::Hata::Yeni("surec listesi yok"));
  ortak::Hata h = TaraSurecPencere(s, 100, kurallar(), &b);
  EXPECT_EQ(h.metin(), "surec listesi yok");
  EXPECT_TRUE(b.empty());  // the browser's window could not be told apart
  EXPECT_EQ(s.cagriSayisi(SahteSistem::Islem::Pencereler), 0);

  s.hataVer(SahteSistem::Islem::Pencereler, ortak::Hata::Yeni("pencere listesi yok"));
  h = TaraSurecPencere(s, 100, kurallar(), &b);
  EXPECT_EQ(h.metin(), "pencere listesi yok");
  EXPECT_EQ(b.size(), 3u);
}

TEST(TaraModul, OyunKlasoruVeKurallar) {
  SahteSistem s;
  // The .exe is not DLL-like and is skipped. MSS32.DLL folds to an allowed name. The d3d9.dll in
  // the game folder is not allowed, while the System32 copy lies outside. The speedhack rule hits
  // regardless of place. hook.asi's slash path keys to the listed miles folder. .m3d is another
  // plug-in kind, and baska is not listed.
  s.moduller(42, {
                     {"Metin2Distribute.exe", "C:\\Oyun\\M2\\Metin2Distribute.exe"},
                     {"MSS32.DLL", "c:\\oyun\\m2\\MSS32.DLL"},          // allowed, other letter case
                     {"d3d9.dll", "C:\\Oyun\\M2\\d3d9.dll"},            // not allowed, in the folder
                     {"d3d9.dll", "C:\\Windows\\System32\\d3d9.dll"},   // the system's
                     {"speedhack-x86_64.dll", "C:\\Users\\a\\Temp\\speedhack-x86_64.dll"},
                     {"hook.asi", "C:/Oyun/M2/miles/hook.asi"},          // a listed sub-folder
                     {"mssmp3.asi", "C:\\Oyun\\M2\\miles\\mssmp3.asi"},
                     {"mssa3d.m3d", "C:\\Oyun\\M2\\miles\\mssa3d.m3d"},  // another plug-in kind
                     {"x.dll", "C:\\Oyun\\M2\\baska\\x.dll"},        // an unlisted sub-folder
                 });
  std::vector<Bulgu> b;
  // yolAnahtar drops the trailing backslash of the game folder, so module folders still match.
  HATA_YOK(TaraModul(s, "C:\\Oyun\\M2\\", 42, kurallar(), &b));
  EXPECT_EQ(ozet(b), (V{"dll d3d9.dll 42", "modul speedhack-x86_64.dll 42", "dll hook.asi 42"}));

  s.hataVer(SahteSistem::Islem::Moduller, ortak::Hata::Yeni("erisim engellendi"));
  // b still holds three findings here; the failed listing clears them.
  ortak::Hata h = TaraModul(s, "C:\\Oyun\\M2", 42, kurallar(), &b);
  EXPECT_EQ(h.metin(), "erisim engellendi");
  EXPECT_TRUE(b.empty());
}

TEST(TaraKlasor, IzinsizDosyalar) {
  testdestek::GeciciDizin d;
  d.yaz("Metin2Distribute.exe", "x");
  d.yaz("mss32.dll", "x");
  d.yaz("zhack.dll", "x");
  d.yaz("Ahook.DLL", "x");
  d.yaz("benioku.txt", "x");
  d.yaz("klasor.dll/icinde.txt", "x");  // a folder named like a DLL
  d.yaz("miles/mssmp3.asi", "x");
  d.yaz("miles/enjekte.asi", "x");
  d.yaz("lib/x.dll", "x");
  d.yaz("baska/y.dll", "x");  // not a listed sub-folder
  // Each place is sorted by raw bytes, so capital A puts Ahook.DLL before zhack.dll. Places follow
  // the root, then miles and lib in rule order; klasor.dll is no regular file.
  EXPECT_EQ(ozet(TaraKlasor(d.yol(), kurallar())),
            (V{"dll Ahook.DLL 0", "dll zhack.dll 0", "dll enjekte.asi 0", "dll x.dll 0"}));
  EXPECT_TRUE(TaraKlasor(d.altYol("yok"), kurallar()).empty());
  EXPECT_TRUE(TaraKlasor("", kurallar()).empty());
}

TEST(OnKontrol, YasakliMakineTekBulgu) {
  testdestek::GeciciDizin d;
  d.yaz("hack.dll", "x");
  SahteSistem s;
  s.makineID("00000000deadbeef");
  s.surecler({{400, "cheatengine.exe", ""}});
  Liste l = kurallar();
  // The ban hit returns the machine finding alone, despite hack.dll and a forbidden process. It
  // has the identifier as name and PID 0.
  l.YasakliMakine["00000000deadbeef"] = true;
  std::string id;
  std::vector<Bulgu> b = OnKontrol(s, d.yol(), 1, l, &id);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].Tur, "makine");
  EXPECT_EQ(b[0].Ad, "00000000deadbeef");
  EXPECT_EQ(b[0].PID, 0u);
  EXPECT_EQ(id, "00000000deadbeef");
  EXPECT_EQ(Mesaj(b), "Bu bilgisayarın Dorvanix'ye girişi kapatıldı. Yanlışlık olduğunu düşünüyorsan yönetici ile görüş.");
}

TEST(OnKontrol, SurecVePencereSonraKlasor) {
  testdestek::GeciciDizin d;
  d.yaz("hack.dll", "x");
  SahteSistem s;
  s.surecler({{400, "cheatengine.exe", ""}});
  s.pencereler({{500, "Cheat Engine"}});
  std::string id;
  std::vector<Bulgu> b = OnKontrol(s, d.yol(), 1, kurallar(), &id);
  EXPECT_EQ(ozet(b), (V{"surec cheatengine.exe 400", "pencere Cheat Engine 500", "dll hack.dll 0"}));
  // This test sets no identifier, so the value is the fake's own.
  EXPECT_EQ(id, "0123456789abcdef");

  // An unreadable identifier: empty, the ban test is skipped, the rest runs.
  s.hataVer(SahteSistem::Islem::MakineID, ortak::Hata::Yeni("makine kimligi okunamadi"));
  Liste l = kurallar();
  l.YasakliMakine[""] = true;
  b = OnKontrol(s, d.yol(), 1, l, &id);
  EXPECT_EQ(id, "");
  EXPECT_EQ(b.size(), 3u);
}

TEST(OnKontrol, TemizMakinedeBulguYok) {
  testdestek::GeciciDizin d;
  d.yaz("mss32.dll", "x");
  SahteSistem s;
  // explorer.exe without a path counts as the system's, so its window is passed over, like the
  // caller's; the folder's only file is allowed.
  s.surecler({{1, "dorvanix-patcher.exe", "C:\\Oyun\\Dorvanix-Patcher.exe"}, {9, "explorer.exe", ""}});
  s.pencereler({{9, "Oyun"}, {1, "Dorvanix Patcher"}});
  std::string id;
  EXPECT_TRUE(OnKontrol(s, d.yol(), 1, kurallar(), &id).empty());
}

}  // namespace
}  // namespace koruma

namespace koruma {
namespace {

// The built-in list on an ordinary player's computer: nothing is found; a
// well-known tool is.
TEST(VarsayilanListe, SiradanBilgisayar) {
  testdestek::GeciciDizin d;
  // Only the .dll and .asi files are held against the allowed names; the .m3d plug-in and other
  // files pass.
  for (const char* ad : {"Metin2Distribute.exe", "Dorvanix-Patcher.exe", "mss32.dll", "granny2.dll", "devil.dll",
                         "python27.dll", "launcher.log", "miles/mssmp3.asi", "miles/mssvoice.asi",
                         "miles/mssa3d.m3d", "pack/root.eix"}) {
    d.yaz(ad, "x");
  }
  const std::string oyun = d.yol();
  SahteSistem s;
  // PID 0 passes by its PID, and 900 shares the path of the caller 901, so it is passed over.
  // Chrome's window about the tool is spared because it belongs to a browser.
  s.surecler({
      {0, "[system process]", ""},
      {4, "system", ""},
      {300, "explorer.exe", "C:\\Windows\\explorer.exe"},
      {310, "svchost.exe", "C:\\Windows\\System32\\svchost.exe"},
      {400, "chrome.exe", "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
      {410, "msedge.exe", "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"},
      {420, "discord.exe", "C:\\Users\\a\\AppData\\Local\\Discord\\app-1.0\\Discord.exe"},
      {430, "steam.exe", "C:\\Program Files (x86)\\Steam\\steam.exe"},
      {440, "radmin vpn.exe", "C:\\Program Files (x86)\\Radmin VPN\\Radmin VPN.exe"},
      {450, "notepad.exe", "C:\\Windows\\System32\\notepad.exe"},
      {900, "dorvanix-patcher.exe", oyun + "\\Dorvanix-Patcher.exe"},
      {901, "dorvanix-patcher.exe", oyun + "\\Dorvanix-Patcher.exe"},
      {950, "metin2distribute.exe", oyun + "\\Metin2Distribute.exe"},
  });
  s.pencereler({
      {410, "Dorvanix Patcher"},
      {400, "Cheat Engine nedir? - Google Chrome"},
      {420, "#genel | Discord"},
      {450, "notlar.txt - Not Defteri"},
      {950, "METIN2"},
  });
  s.moduller(950, {
                      {"Metin2Distribute.exe", oyun + "\\Metin2Distribute.exe"},
                      {"ntdll.dll", "C:\\Windows\\SYSTEM32\\ntdll.dll"},
                      {"d3d8.dll", "C:\\Windows\\SYSTEM32\\d3d8.dll"},
                      {"mss32.dll", oyun + "\\mss32.dll"},
                      {"granny2.dll", oyun + "\\granny2.dll"},
                      {"mssmp3.asi", oyun + "\\miles\\mssmp3.asi"},
                      {"mssa3d.m3d", oyun + "\\miles\\mssa3d.m3d"},
                  });
  Liste l = Varsayilan();
  std::string id;
  EXPECT_TRUE(OnKontrol(s, oyun, 901, l, &id).empty());
  std::vector<Bulgu> b;
  // Modules loaded from outside the game folder pass unless a module rule names them.
  HATA_YOK(TaraModul(s, oyun, 950, l, &b));
  // The message is built only when the check fails, so front() is read only when b is not empty.
  EXPECT_TRUE(b.empty()) << b.front().String();

  // With the lists replaced, the process finding comes before the window finding of the same PID
  // 700.
  s.surecler({{700, "cheatengine-x86_64-sse4-avx2.exe", "C:\\CE\\cheatengine-x86_64-sse4-avx2.exe"}});
  s.pencereler({{700, "Cheat Engine 7.5"}});
  EXPECT_EQ(ozet(OnKontrol(s, oyun, 901, l, &id)),
            (V{"surec cheatengine-x86_64-sse4-avx2.exe 700", "pencere Cheat Engine 7.5 700"}));
}

}  // namespace
}  // namespace koruma
