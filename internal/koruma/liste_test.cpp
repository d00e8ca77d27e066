// The rule list's entry rules, its small helpers and the built-in defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/koruma/koruma.h"

namespace {

using koruma::Liste;
using V = std::vector<std::string>;

// Tests the rule list's entry parsers KuralEkle, DLLEkle and MakineEkle with tables of inputs,
// each applied to a fresh empty list. It also tests the helpers ekleBenzersiz, cikar and
// gecerliID. The default tests feed every built-in rule back through the entry rules and expect
// identical lists. They also check that no launcher, browser or system name is a rule, and that
// each Varsayilan call returns fresh storage.
bool icinde(const V& l, const std::string& s) {
  for (const std::string& x : l) {
    if (x == s) return true;
  }
  return false;
}

// A list with no defaults, so each case sees only its own entries.
Liste bos() { return Liste{}; }

// Each case applies its entries in order and gives the Surec, Pencere and Modul lists expected
// afterwards, order included.
struct KuralDurum {
  const char* ad;
  V girdiler;
  V surec, pencere, modul;
};

TEST(KuralEkle, Tablo) {
  const std::string seksen(80, 'a');
  // "ş" is two bytes in UTF-8, so 40 of them make 80 bytes, exactly the limit, and 41 make 82 and
  // are dropped; the limit counts bytes, not letters.
  std::string kirkIkiBayt;
  for (int i = 0; i < 40; ++i) kirkIkiBayt += "ş";
  // "izin sonra pencere" shows that izin removes only rules present at that point, so a later
  // entry adds the value back. "turkce tur yazimi" is dropped because kucult does not strip marks,
  // so "süreç" is an unknown kind.
  const KuralDurum durumlar[] = {
      {"buyuk harf ve bosluklar", {"  SUREC | Hile.EXE "}, {"hile.exe"}, {}, {}},
      {"ayni girdi iki kez", {"surec|a.exe", "SUREC|A.exe "}, {"a.exe"}, {}, {}},
      {"degerde boru", {"surec|a|b"}, {"a|b"}, {}, {}},
      {"borusuz", {"surec a.exe"}, {}, {}, {}},
      {"yorum", {"# surec|a.exe", "   #pencere|x"}, {}, {}, {}},
      {"bos girdi", {"", "   "}, {}, {}, {}},
      {"bilinmeyen tur", {"dosya|a.exe", "|a.exe"}, {}, {}, {}},
      {"bos deger", {"surec|", "surec|   "}, {}, {}, {}},
      {"esittir", {"surec|=", "surec| = "}, {}, {}, {}},
      {"iki esittir kabul", {"surec|=="}, {"=="}, {}, {}},
      {"80 bayt", {"surec|" + seksen}, {seksen}, {}, {}},
      {"81 bayt", {"surec|" + seksen + "a"}, {}, {}, {}},
      {"40 iki baytlik harf", {"surec|" + kirkIkiBayt}, {kirkIkiBayt}, {}, {}},
      {"41 iki baytlik harf", {"surec|" + kirkIkiBayt + "ş"}, {}, {}, {}},
      {"uc tur sirayla", {"modul|m.dll", "pencere|Baslik", "surec|s.exe"}, {"s.exe"}, {"baslik"}, {"m.dll"}},
      {"izin hepsinden siler", {"surec|x", "pencere|x", "modul|x", "surec|y", "izin|X"}, {"y"}, {}, {}},
      {"izin sonra pencere", {"surec|x", "modul|x", "izin|x", "pencere|x"}, {}, {"x"}, {}},
      {"izin olmayan deger", {"surec|a", "izin|b"}, {"a"}, {}, {}},
      {"tur kucultulur", {"PENCERE|Cheat"}, {}, {"cheat"}, {}},
      {"turkce tur yazimi", {"süreç|a.exe"}, {}, {}, {}},
  };
  for (const KuralDurum& d : durumlar) {
    Liste l = bos();
    l.KuralEkle(d.girdiler);
    EXPECT_EQ(l.Surec, d.surec) << d.ad;
    EXPECT_EQ(l.Pencere, d.pencere) << d.ad;
    EXPECT_EQ(l.Modul, d.modul) << d.ad;
  }
}

TEST(KuralEkle, IzinVarsayilanKurali) {
  Liste l = koruma::Varsayilan();
  ASSERT_TRUE(icinde(l.Surec, "ollydbg.exe"));
  ASSERT_TRUE(icinde(l.Pencere, "ollydbg"));
  size_t once = l.Surec.size();
  // Entries are normalised before matching, so "OllyDbg.exe" removes the lower-case default;
  // removal is by exact text, so the size drops by exactly one.
  l.KuralEkle({"izin|OllyDbg.exe", "izin|ollydbg"});
  EXPECT_FALSE(icinde(l.Surec, "ollydbg.exe"));
  EXPECT_FALSE(icinde(l.Pencere, "ollydbg"));
  EXPECT_EQ(l.Surec.size(), once - 1);
  // The rest keep their order.
  Liste v = koruma::Varsayilan();
  EXPECT_EQ(l.Surec, koruma::cikar(v.Surec, "ollydbg.exe"));
}

struct DLLDurum {
  const char* ad;
  std::string girdi;
  std::string saklanan;  // empty: dropped
};

TEST(DLLEkle, Tablo) {
  // 95 letters plus ".dll" is 99 bytes, the DLL limit; the "b" prefix below makes 100 bytes, which
  // is dropped.
  const std::string ad95 = std::string(95, 'a') + ".dll";  // 99 bytes
  const DLLDurum durumlar[] = {
      {"buyuk harf", "  ExtraLib.DLL ", "extralib.dll"},
      {"ters bolu", "alt\\a.dll", ""},
      {"iki nokta", "c:a.dll", ""},
      {"bolu", "alt/a.dll", ""},
      {"bos", "  ", ""},
      {"99 bayt", ad95, ad95},
      {"100 bayt", "b" + ad95, ""},
  };
  for (const DLLDurum& d : durumlar) {
    Liste l = bos();
    l.DLLEkle({d.girdi});
    if (d.saklanan.empty()) {
      EXPECT_TRUE(l.DLLIzin.empty()) << d.ad;
    } else {
      EXPECT_EQ(l.DLLIzin.size(), 1u) << d.ad;
      EXPECT_TRUE(l.DLLIzin.count(d.saklanan) && l.DLLIzin.at(d.saklanan)) << d.ad;
    }
  }
}

TEST(MakineEkle, Tablo) {
  // Reuses DLLDurum, where an empty saklanan means the identifier is rejected; a full-width digit
  // is not folded to ASCII, so it fails the hexadecimal check.
  const DLLDurum durumlar[] = {
      {"gecerli", "0123456789abcdef", "0123456789abcdef"},
      {"buyuk harf ve bosluk", " 0123456789ABCDEF\n", "0123456789abcdef"},
      {"15 karakter", "0123456789abcde", ""},
      {"17 karakter", "0123456789abcdef0", ""},
      {"f sonrasi harf", "0123456789abcdeg", ""},
      {"ic bosluk", "01234567 9abcdef", ""},
      {"tam genislik rakam", "０123456789abcde", ""},
  };
  for (const DLLDurum& d : durumlar) {
    Liste l = bos();
    l.MakineEkle({d.girdi});
    if (d.saklanan.empty()) {
      EXPECT_TRUE(l.YasakliMakine.empty()) << d.ad;
    } else {
      EXPECT_EQ(l.YasakliMakine.size(), 1u) << d.ad;
      EXPECT_TRUE(l.YasakliMakine.count(d.saklanan)) << d.ad;
    }
  }
}

TEST(ListeYardimci, EkleBenzersizCikarGecerliID) {
  EXPECT_EQ(koruma::ekleBenzersiz({"a", "b"}, "c"), (V{"a", "b", "c"}));
  EXPECT_EQ(koruma::ekleBenzersiz({"a", "b"}, "a"), (V{"a", "b"}));
  EXPECT_EQ(koruma::ekleBenzersiz({}, ""), (V{""}));
  EXPECT_EQ(koruma::cikar({"a", "b", "a", "c"}, "a"), (V{"b", "c"}));
  // cikar compares texts exactly without normalising, so "A" removes nothing.
  EXPECT_EQ(koruma::cikar({"a"}, "A"), (V{"a"}));
  EXPECT_TRUE(koruma::gecerliID("00000000ffffffff"));
  // Only lower-case hexadecimal passes, so callers must run kucult first, as MakineEkle does.
  EXPECT_FALSE(koruma::gecerliID("00000000FFFFFFFF"));  // only after normalisation
  EXPECT_FALSE(koruma::gecerliID(""));
}

TEST(Varsayilan, KurallarGirdiKurallarinaUyar) {
  Liste v = koruma::Varsayilan();
  EXPECT_FALSE(v.Surec.empty());
  EXPECT_FALSE(v.Pencere.empty());
  EXPECT_FALSE(v.Modul.empty());
  EXPECT_FALSE(v.DLLIzin.empty());
  EXPECT_FALSE(v.AltKlasorler.empty());
  EXPECT_TRUE(v.YasakliMakine.empty());
  // Feeding every default back through the entry rules gives the same lists:
  // each text is normalised, accepted and held once.
  Liste geri = bos();
  V girdiler;
  for (const auto& s : v.Surec) girdiler.push_back("surec|" + s);
  for (const auto& s : v.Pencere) girdiler.push_back("pencere|" + s);
  for (const auto& s : v.Modul) girdiler.push_back("modul|" + s);
  geri.KuralEkle(girdiler);
  EXPECT_EQ(geri.Surec, v.Surec);
  EXPECT_EQ(geri.Pencere, v.Pencere);
  EXPECT_EQ(geri.Modul, v.Modul);
  V dll;
  // DLLIzin is a map, so the names come back sorted; every stored value must be true.
  for (const auto& [ad, var] : v.DLLIzin) {
    EXPECT_TRUE(var);
    dll.push_back(ad);
  }
  geri.DLLEkle(dll);
  EXPECT_EQ(geri.DLLIzin, v.DLLIzin);
  // AltKlasorler has no entry rule, so its normal form and the absence of path separators are
  // checked directly.
  for (const auto& s : v.AltKlasorler) {
    EXPECT_EQ(koruma::kucult(s), s);
    EXPECT_EQ(s.find_first_of("/\\:"), std::string::npos) << s;
  }
}

TEST(Varsayilan, YanlisPozitifYok) {
  // Names that must never be rules: the launcher, browsers, common system
  // processes and the game itself.
  Liste v = koruma::Varsayilan();
  for (const char* ad : {"dorvanix-patcher.exe", "dorvanix patcher", "msedge.exe", "chrome.exe", "firefox.exe",
                         "explorer.exe", "svchost.exe", "csrss.exe", "lsass.exe", "winlogon.exe", "dwm.exe",
                         "taskmgr.exe", "conhost.exe", "metin2distribute.exe", "wine", "winedbg.exe",
                         "notepad.exe", "discord.exe", "steam.exe"}) {
    EXPECT_FALSE(icinde(v.Surec, ad)) << ad;
    EXPECT_FALSE(icinde(v.Pencere, ad)) << ad;
    EXPECT_FALSE(icinde(v.Modul, ad)) << ad;
  }
  for (const std::string& p : v.Pencere) {
    // A window rule found inside the launcher's own title would flag the launcher.
    EXPECT_EQ(std::string("dorvanix patcher").find(p), std::string::npos) << p;
    EXPECT_GE(p.size(), 5u) << "short title parts match ordinary titles: " << p;
  }
}

TEST(Varsayilan, HerCagriYeniKopya) {
  Liste a = koruma::Varsayilan();
  // Clearing one result must leave the next call's lists full.
  a.Surec.clear();
  a.DLLIzin.clear();
  Liste b = koruma::Varsayilan();
  EXPECT_FALSE(b.Surec.empty());
  EXPECT_FALSE(b.DLLIzin.empty());
}

TEST(Bulgu, Metin) {
  koruma::Bulgu b{"surec", "cheatengine.exe", 42, "yasakli program"};
  // PID is not part of the text, so 42 does not appear.
  EXPECT_EQ(b.String(), "surec: cheatengine.exe (yasakli program)");
}

}  // namespace
