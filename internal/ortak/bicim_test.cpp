/*
 * Checks each bicim verb and the tirnakla escapes against fixed expected texts, one comparison per
 * case.
 */
#include "internal/ortak/bicim.h"

#include <gtest/gtest.h>

namespace ortak {
namespace {

TEST(Bicim, Fiiller) {
  struct Durum {
    std::string sonuc, beklenen;
  } durumlar[] = {
      {bicim("HATA [%s] %s", "imza", "Güncelleme"), "HATA [imza] Güncelleme"},
      {bicim("(yenilendi=%v)", true), "(yenilendi=true)"},
      {bicim("deneme %d: %v", 3, Hata()), "deneme 3: <nil>"},
      {bicim("%v", Hata::Yeni("baglanti reddedildi")), "baglanti reddedildi"},
      {bicim("%v", std::vector<std::string>{"surec: x (y)", "dll: a (b)"}), "[surec: x (y) dll: a (b)]"},
      {bicim("%v", std::vector<std::string>{}), "[]"},
      {bicim("%d%%", 50), "50%"},
      {bicim("%q", std::string("a\"b\\c")), "\"a\\\"b\\\\c\""},
      {bicim("eksik %s"), "eksik %!s(MISSING)"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(d.sonuc, d.beklenen);
}

TEST(Bicim, Tirnakla) {
  EXPECT_EQ(tirnakla("C:\\Oyun\\x.exe"), "\"C:\\\\Oyun\\\\x.exe\"");
  EXPECT_EQ(tirnakla("satır\nsonu\t"), "\"satır\\nsonu\\t\"");
  // 0x01 is a control byte and 0xff cannot start a UTF-8 sequence, so both come out as \xNN
  // escapes.
  EXPECT_EQ(tirnakla(std::string("\x01\xff", 2)), "\"\\x01\\xff\"");
  EXPECT_EQ(tirnakla("\xC2\x85"), "\"\\u0085\"");
}

}  // namespace
}  // namespace ortak
