// The portable pieces of the system queries: text conversion from the system's
// UTF-16 and the module snapshot's retry rule.
#include "internal/koruma/sistem_ic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using koruma::utf16den;

// Each row gives n explicitly, so the table tests both ends of the text: the n limit and the first
// zero unit.
TEST(Utf16den, Tablo) {
  struct Durum {
    const char* ad;
    std::u16string girdi;
    size_t n;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {"ascii", u"Cheat Engine", 12, "Cheat Engine"},
      {"turkce", u"İşçi Ğ", 6, "İşçi Ğ"},
      {"vekil cifti", u"a\U00010400b", 4, "a\xF0\x90\x90\x80" "b"},
      {"yalniz yuksek vekil", std::u16string{u'a', char16_t(0xD800), u'b'}, 3, "a\xEF\xBF\xBD" "b"},
      {"yalniz dusuk vekil", std::u16string{char16_t(0xDC00), u'b'}, 2, "\xEF\xBF\xBD" "b"},
      {"sonda yuksek vekil", std::u16string{u'a', char16_t(0xDBFF)}, 2, "a\xEF\xBF\xBD"},
      {"ters cift", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ilk sifirda biter", std::u16string{u'a', 0, u'b'}, 3, "a"},
      {"n ile sinirli", u"abcdef", 3, "abc"},
  };
  for (const Durum& d : durumlar) {
    EXPECT_EQ(utf16den(d.girdi.data(), d.n), d.beklenen) << d.ad;
  }
}

// Valid UTF-8 must survive the round trip unchanged, including a four-byte character that becomes
// a surrogate pair.
TEST(Utf16ya, GidisDonus) {
  for (std::string s : {"", "abc", "İstanbul ş", "\xF0\x90\x90\x80 x"}) {
    std::u16string u = koruma::utf16ya(s);
    EXPECT_EQ(utf16den(u.data(), u.size()), s);
  }
  EXPECT_EQ(koruma::utf16Uzunluk("a\xF0\x90\x90\x80"), 3u);  // a surrogate pair counts two
  EXPECT_EQ(koruma::utf16Uzunluk("ş"), 1u);
}

// Each row scripts the codes the callback returns. The expected counts show that 24 is retried
// until five attempts in all, while 0 or any other code stops at once and is returned.
TEST(ModulGoruntusu, KotuUzunluktaBesKezDener) {
  struct Durum {
    const char* ad;
    std::vector<uint32_t> cevaplar;  // one per attempt; the last repeats
    int beklenenDeneme;
    uint32_t beklenenKod;
  };
  const Durum durumlar[] = {
      {"hep kotu uzunluk", {24}, 5, 24},
      {"erisim engellendi", {5}, 1, 5},
      {"ucuncude basarir", {24, 24, 0}, 3, 0},
      {"besincide basarir", {24, 24, 24, 24, 0}, 5, 0},
      {"once kotu sonra baska", {24, 87}, 2, 87},
      {"hemen basarir", {0}, 1, 0},
  };
  for (const Durum& d : durumlar) {
    int deneme = 0;
    uint32_t kod = koruma::kotuUzunluktaYinele([&]() -> uint32_t {
      // The index sticks at the last entry once attempts outnumber answers, so {24} answers 24
      // every time.
      size_t i = std::min<size_t>(static_cast<size_t>(deneme), d.cevaplar.size() - 1);
      ++deneme;
      return d.cevaplar[i];
    });
    EXPECT_EQ(deneme, d.beklenenDeneme) << d.ad;
    EXPECT_EQ(kod, d.beklenenKod) << d.ad;
  }
}

// The surrounding spaces are kept, and non-ASCII capitals such as İ, Ş and Ç are lowered as well
// as ASCII ones.
TEST(KucukHarf, KirpmadanKucultur) {
  EXPECT_EQ(koruma::kucukHarf(" CHEATENGINE-X86_64.EXE "), " cheatengine-x86_64.exe ");
  EXPECT_EQ(koruma::kucukHarf("İŞÇİ.EXE"), "işçi.exe");
}

}  // namespace
