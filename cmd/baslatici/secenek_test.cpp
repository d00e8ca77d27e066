/*
 * Checks secenekAyristir on accepted command lines, on malformed ones and on help requests. It
 * compares every Secenekler field and the text left in cikti.
 */
#include "cmd/baslatici/secenek.h"

#include <gtest/gtest.h>

namespace baslatici {
namespace {

TEST(Secenek, GecerliSatirlar) {
  struct Durum {
    std::vector<std::string> args;
    Secenekler beklenen;
  };
  // ile starts from the defaults and applies one lambda, so each expected value names only the
  // fields it changes.
  auto ile = [](auto f) {
    Secenekler s;
    f(s);
    return s;
  };
  // The cases cover both dash styles and both value forms. They also cover a text flag taking
  // "-x", stopping at a non-option, "--" and "-", later repeats winning, and an empty value.
  const Durum durumlar[] = {
      {{}, Secenekler{}},
      {{"-port", "4000", "--token=abc"}, ile([](Secenekler& s) { s.port = "4000"; s.token = "abc"; })},
      {{"-pencere=false", "-yenilendi"}, ile([](Secenekler& s) { s.pencere = false; s.yenilendi = true; })},
      {{"--koruma=true", "-oyun", "C:\\Oyun Klasoru\\x.exe", "-oyundizin=C:\\Oyun Klasoru"},
       ile([](Secenekler& s) { s.koruma = true; s.oyun = "C:\\Oyun Klasoru\\x.exe"; s.oyundizin = "C:\\Oyun Klasoru"; })},
      {{"-token", "-x"}, ile([](Secenekler& s) { s.token = "-x"; })},  // a text takes the next argument as is
      {{"-port=1", "dosya", "-koruma"}, ile([](Secenekler& s) { s.port = "1"; })},  // stops at a non-option
      {{"--", "-koruma"}, Secenekler{}},
      {{"-", "-koruma"}, Secenekler{}},
      {{"-port=1", "-port=2"}, ile([](Secenekler& s) { s.port = "2"; })},
      {{"-token="}, Secenekler{}},
  };
  for (const Durum& d : durumlar) {
    Secenekler s;
    std::string cikti;
    // On failure the test stops at this case and prints cikti.
    ASSERT_EQ(secenekAyristir(d.args, "p", &s, &cikti), AyristirmaSonucu::Tamam) << cikti;
    EXPECT_EQ(s.port, d.beklenen.port);
    EXPECT_EQ(s.token, d.beklenen.token);
    EXPECT_EQ(s.pencere, d.beklenen.pencere);
    EXPECT_EQ(s.yenilendi, d.beklenen.yenilendi);
    EXPECT_EQ(s.koruma, d.beklenen.koruma);
    EXPECT_EQ(s.oyun, d.beklenen.oyun);
    EXPECT_EQ(s.oyundizin, d.beklenen.oyundizin);
  }
}

TEST(Secenek, HataliSatirlarListeyiYazar) {
  struct Durum {
    std::vector<std::string> args;
    std::string ilkSatir;
  } durumlar[] = {
      {{"-bilinmeyen"}, "flag provided but not defined: -bilinmeyen"},
      {{"-port"}, "flag needs an argument: -port"},
      {{"-pencere=hayir"}, "invalid boolean value \"hayir\" for -pencere: parse error"},
      {{"---port=1"}, "bad flag syntax: ---port=1"},
      {{"-=x"}, "bad flag syntax: -=x"},
  };
  for (const auto& d : durumlar) {
    Secenekler s;
    std::string cikti;
    EXPECT_EQ(secenekAyristir(d.args, "p", &s, &cikti), AyristirmaSonucu::Hata);
    // Only the first line, the error, is compared. The rest is the usage list, which is spotted by
    // one usage text.
    EXPECT_EQ(cikti.substr(0, cikti.find('\n')), d.ilkSatir);
    EXPECT_NE(cikti.find("yerel arayuz portu (otomatik)"), std::string::npos);
  }
}

TEST(Secenek, YardimListeyiYazar) {
  for (const char* a : {"-h", "--help", "-help"}) {
    Secenekler s;
    std::string cikti;
    // The leading -port=1 shows that help is still reported after valid flags, and cikti then
    // holds the usage list alone.
    EXPECT_EQ(secenekAyristir({"-port=1", a}, "Dorvanix-Patcher.exe", &s, &cikti), AyristirmaSonucu::Yardim);
    EXPECT_EQ(cikti, kullanim("Dorvanix-Patcher.exe"));
  }
  std::string k = kullanim("x");
  // This checks the exact layout: two spaces and a dash, " string" only for text options, then a
  // newline, four spaces and a tab, and "(default true)" only where a default exists.
  EXPECT_NE(k.find("  -pencere\n    \tarayuz penceresini ac (default true)\n"), std::string::npos);
  EXPECT_NE(k.find("  -oyun string\n    \tkoruma modunda acilacak oyun exe'si (tam yol)\n"), std::string::npos);
}

}  // namespace
}  // namespace baslatici
