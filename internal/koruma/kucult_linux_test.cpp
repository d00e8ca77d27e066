// The generated tables behind kucult against the Unicode Character Database
// that Debian's unicode-data package installs: every simple lower-case mapping
// and no other, every White_Space character and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "internal/koruma/koruma.h"
#include "internal/koruma/sistem_ic.h"
#include "testdestek/destek.h"

namespace {

// Checks kucukHarf and kucult against the Unicode Character Database files under kUcd, across
// every code point up to U+10FFFF except surrogates. The fixture reads the installed ReadMe and
// skips the tests when it is missing or names a different database version than the one in the
// generated table's header, so a mismatch skips rather than fails. One test builds the simple
// lower-case map from UnicodeData.txt and compares each code point's result. The other builds the
// White_Space set from PropList.txt and checks that kucult trims exactly those characters from a
// short string.
const char* kUcd = "/usr/share/unicode";

// A file that cannot be opened yields an empty string; SetUp relies on this to detect that the
// database is not installed.
std::string oku(const std::string& yol) {
  std::ifstream f(yol);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string metin(uint32_t cp) {
  std::string s;
  koruma::utf8Yaz(cp, &s);
  return s;
}

// The database version named in the generated file's header, and in the
// installed database's ReadMe.
std::string tabloSurumu() {
  std::string s = oku(testdestek::kaynakDizini() + "/internal/koruma/kucult_tablo.cpp");
  // The first find lands on the first comment, the second on the next line starting with "// "; i
  // + 4 skips the newline, both slashes and the space, and the first word there is taken as the
  // version.
  size_t i = s.find("// ");
  i = s.find("\n// ", i);
  if (i == std::string::npos) return "";
  std::istringstream ss(s.substr(i + 4));
  std::string surum;
  ss >> surum;
  return surum;
}

class KucultTablo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string readme = oku(std::string(kUcd) + "/ReadMe.txt");
    if (readme.empty()) GTEST_SKIP() << "unicode-data is not installed";
    std::string surum = tabloSurumu();
    ASSERT_FALSE(surum.empty());
    // The trailing space makes the version match only as a whole word, so "15.1" does not match
    // "Version 15.1.0".
    if (readme.find("Version " + surum + " ") == std::string::npos) {
      GTEST_SKIP() << "the installed database is not " << surum << "; run scripts/kucult_tablo.py";
    }
  }
};

TEST_F(KucultTablo, HerEslemeVeBaskaHicbiri) {
  std::map<uint32_t, uint32_t> esleme;
  std::istringstream ss(oku(std::string(kUcd) + "/UnicodeData.txt"));
  std::string satir;
  while (std::getline(ss, satir)) {
    std::vector<std::string> alan;
    std::istringstream a(satir);
    for (std::string p; std::getline(a, p, ';');) alan.push_back(p);
    // Field 13 of a UnicodeData.txt line is the simple lower-case mapping; lines where it is empty
    // are left out, so those code points are expected to map to themselves.
    if (alan.size() < 14 || alan[13].empty()) continue;
    esleme[static_cast<uint32_t>(std::stoul(alan[0], nullptr, 16))] =
        static_cast<uint32_t>(std::stoul(alan[13], nullptr, 16));
  }
  ASSERT_GT(esleme.size(), 1000u);
  int hata = 0;
  // The scan stops after ten mismatches so that a broken table does not flood the output, and it
  // skips the surrogates because they are not scalar values.
  for (uint32_t cp = 0; cp <= 0x10FFFF && hata < 10; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    auto it = esleme.find(cp);
    uint32_t beklenen = it == esleme.end() ? cp : it->second;
    if (koruma::kucukHarf(metin(cp)) != metin(beklenen)) {
      ADD_FAILURE() << std::hex << "U+" << cp << " -> U+" << beklenen;
      ++hata;
    }
  }
}

TEST_F(KucultTablo, BoslukOzelligi) {
  std::set<uint32_t> bosluk;
  std::istringstream ss(oku(std::string(kUcd) + "/PropList.txt"));
  std::string satir;
  while (std::getline(ss, satir)) {
    // The comment part is cut off first; Pattern_White_Space lines also contain the text
    // "White_Space", which is why they are skipped separately.
    satir = satir.substr(0, satir.find('#'));
    size_t nokta = satir.find(';');
    if (nokta == std::string::npos || satir.find("White_Space", nokta) == std::string::npos) continue;
    if (satir.find("Pattern_White_Space") != std::string::npos) continue;
    std::string kod = satir.substr(0, nokta);
    size_t iki = kod.find("..");
    uint32_t a = static_cast<uint32_t>(std::stoul(kod, nullptr, 16));
    uint32_t b = iki == std::string::npos ? a : static_cast<uint32_t>(std::stoul(kod.substr(iki + 2), nullptr, 16));
    for (uint32_t c = a; c <= b; ++c) bosluk.insert(c);
  }
  // Checking the exact size guards the parsing: a missed or extra range changes the count.
  ASSERT_EQ(bosluk.size(), 25u);
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // The code point is put on both sides of "a". For U+3000 the expected result is "a". For 'A'
    // nothing is trimmed, so the result must equal kucukHarf("AaA"), which is "aaa".
    std::string s = metin(cp) + "a" + metin(cp);
    std::string beklenen = bosluk.count(cp) ? "a" : koruma::kucukHarf(s);
    ASSERT_EQ(koruma::kucult(s), beklenen) << std::hex << "U+" << cp;
  }
}

}  // namespace
