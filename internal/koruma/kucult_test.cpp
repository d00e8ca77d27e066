// kucult: Unicode white space at both ends, then the simple lower-case mapping
// without language rules.
#include <gtest/gtest.h>

#include <string>

#include "internal/koruma/koruma.h"

namespace {

struct Durum {
  const char* ad;
  std::string girdi;
  std::string beklenen;
};

TEST(Kucult, Tablo) {
  const Durum durumlar[] = {
      {"ascii", "  CheatEngine-X86_64.EXE\t", "cheatengine-x86_64.exe"},
      {"bos", "", ""},
      {"yalniz bosluk", " \t\r\n\v\f", ""},
      // Turkish: both capitals become the plain small i; the dotless small ı
      // and the small letters with marks stay.
      {"turkce I", "IŞIK", "işik"},
      {"turkce noktali I", "\xC4\xB0STANBUL", "istanbul"},
      {"turkce harfler", "ÇĞÖŞÜ çğıöşü", "çğöşü çğıöşü"},
      {"yunanca", "ΣΟΦΊΑ", "σοφία"},
      {"kiril", "ДОРВАНИКС", "дорваникс"},
      {"ermenice", "ԱԲԳ", "աբգ"},
      {"gurcu mtavruli", "\xE1\xB2\x90", "\xE1\x83\x90"},  // U+1C90 -> U+10D0
      {"tam genislik", "ＡＢＣ", "ａｂｃ"},
      {"deseret dort bayt", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // U+10400 -> U+10428
      {"buyuk sert s", "\xE1\xBA\x9E", "ß"},
      {"kelvin", "\xE2\x84\xAA", "k"},
      {"baslik harfi", "\xC7\x85", "\xC7\x86"},  // U+01C5 -> U+01C6
      {"cjk degismez", "漢字", "漢字"},
      // White space as Unicode defines it, at both ends only.
      {"nbsp ve ideografik", "\xC2\xA0\xE3\x80\x80" "Ad Soyad\xE2\x80\xA8\xC2\x85", "ad soyad"},
      {"ogham ve ince", "\xE1\x9A\x80\xE2\x80\x89x\xE2\x80\xAF", "x"},
      {"ic bosluk kalir", "A\xC2\xA0\x42", "a\xC2\xA0\x62"},
      // Not white space: the zero-width space and the byte-order mark stay.
      {"sifir genislik", "\xE2\x80\x8B" "A", "\xE2\x80\x8B" "a"},
      {"bom", "\xEF\xBB\xBF" "A", "\xEF\xBB\xBF" "a"},
      // Broken UTF-8: each bad byte becomes U+FFFD.
      {"gecersiz", "A\xFF" "B\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"vekil", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Durum& d : durumlar) {
    EXPECT_EQ(koruma::kucult(d.girdi), d.beklenen) << d.ad;
  }
}

TEST(Kucult, KendisiyleSabit) {
  for (const char* s : {"İSTANBUL", " ΣΟΦΊΑ ", "Metin2Distribute.exe"}) {
    std::string bir = koruma::kucult(s);
    EXPECT_EQ(koruma::kucult(bir), bir) << s;
  }
}

}  // namespace
