/*
 * Round-trip tests for the path encoding: every case is encoded, then decoded back to its start,
 * and malformed escapes are rejected.
 */
#include "internal/ortak/yol_kodla.h"

#include <gtest/gtest.h>

namespace ortak {
namespace {

TEST(YolKodla, Tablo) {
  struct {
    const char* yol;
    const char* kodlu;
  } durumlar[] = {
      {"pack/a.epk", "pack/a.epk"},
      {"yeni klasör/şehir.txt", "yeni%20klas%C3%B6r/%C5%9Fehir.txt"},
      {"a-b_c.d~e/AZaz09", "a-b_c.d~e/AZaz09"},
      {"x+y/100%#?&=", "x%2By/100%25%23%3F%26%3D"},
      {"", ""},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(yolKodla(d.yol), d.kodlu) << d.yol;
    std::string geri;
    ASSERT_TRUE(yolCoz(d.kodlu, &geri)) << d.kodlu;
    EXPECT_EQ(geri, d.yol);
  }
  // urlYol on its own also escapes "/", unlike yolKodla.
  EXPECT_EQ(urlYol("a/b"), "a%2Fb");
  EXPECT_EQ(urlYol("ş"), "%C5%9F");
  std::string s;
  EXPECT_FALSE(yolCoz("a%2", &s));
  EXPECT_FALSE(yolCoz("a%zz", &s));
  // Lower-case hex digits decode as well as upper-case ones.
  EXPECT_TRUE(yolCoz("a%c5%9f", &s));
  EXPECT_EQ(s, "aş");
}

}  // namespace
}  // namespace ortak
