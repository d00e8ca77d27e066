/*
 * Checks that secenekCoz keeps the defaults for unset options, accepts every option form, and
 * refuses bad ports, unknown names, bare words and a missing value.
 */
#include "tools/yamasunucu/secenek.h"

#include <gtest/gtest.h>

namespace yamasunucu {
namespace {

TEST(SecenekTest, BaslaticininVerdigiKomutSatiri) {
  Secenekler s;
  std::string hata;
  // Only folder and port are given, so every other field must keep its default.
  ASSERT_TRUE(secenekCoz({"-klasor", "YAMA", "-port", "8081"}, &s, &hata)) << hata;
  EXPECT_EQ(s.klasor, "YAMA");
  EXPECT_EQ(s.port, 8081);
  EXPECT_EQ(s.adres, "0.0.0.0");
  EXPECT_EQ(s.anahtar, "yama_anahtar.gizli");
  EXPECT_FALSE(s.anahtarUret);
}

TEST(SecenekTest, Bicimler) {
  Secenekler s;
  std::string hata;
  // Mixes "--x=v", "-x=v", "-x v" and a bare flag in one list; the last value "-" is taken as a
  // value, not as an option.
  ASSERT_TRUE(secenekCoz({"--klasor=D", "-port=0", "-anahtar-uret", "-anahtar", "k.hex", "-yayinla", "OUT",
                          "-adres", "127.0.0.1", "-raporlar=r.jsonl", "-gunluk", "-"},
                         &s, &hata))
      << hata;
  EXPECT_EQ(s.klasor, "D");
  EXPECT_EQ(s.port, 0);
  EXPECT_TRUE(s.anahtarUret);
  EXPECT_EQ(s.anahtar, "k.hex");
  EXPECT_EQ(s.yayinla, "OUT");
  EXPECT_EQ(s.adres, "127.0.0.1");
  EXPECT_EQ(s.raporlar, "r.jsonl");
  EXPECT_EQ(s.gunluk, "-");

  // Each list fails for a different reason: out of range, not digits, no value, unknown name, no
  // dash, and "-1" taken as the value and then refused by the digit check.
  for (std::vector<std::string> bozuk : {std::vector<std::string>{"-port", "65536"}, {"-port", "x"}, {"-port"},
                                         {"-bilinmeyen"}, {"klasor"}, {"-port", "-1"}}) {
    Secenekler t;
    EXPECT_FALSE(secenekCoz(bozuk, &t, &hata)) << bozuk[0];
  }
}

}  // namespace
}  // namespace yamasunucu
