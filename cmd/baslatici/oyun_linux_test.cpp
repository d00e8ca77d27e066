// The direct start of the game on Linux: working folder, no arguments, errors.
#include "cmd/baslatici/oyun.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

TEST(OyunuDogrudanBaslat, KlasorVeArgumansiz) {
  testdestek::GeciciDizin d;
  // The script records its argument count and working folder under a temporary name, then renames
  // the file, so the test never reads a half-written file.
  std::string program = d.yaz("oyun/sahteoyun", "#!/bin/sh\necho \"$# $(pwd)\" > ../iz.txt.gecici\nmv ../iz.txt.gecici ../iz.txt\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  HATA_YOK(oyunuDogrudanBaslat(program, d.altYol("oyun")));
  // The game runs detached, so the test polls for the file: up to 200 × 20 ms = 4 s.
  for (int i = 0; i < 200 && !ortak::VarMi(d.altYol("iz.txt")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(d.oku("iz.txt"), "0 " + d.altYol("oyun") + "\n");
}

TEST(OyunuDogrudanBaslat, Hatalar) {
  testdestek::GeciciDizin d;
  std::string calismaz = d.yaz("oyun/calismaz", "x");  // not executable
  // Covers three failures: a missing program and a non-executable file fail at exec, and a missing
  // folder fails at chdir.
  ortak::Hata h = oyunuDogrudanBaslat(d.altYol("oyun/yok"), d.altYol("oyun"));
  EXPECT_NE(h.metin().find("baslatilamadi"), std::string::npos) << h.metin();
  h = oyunuDogrudanBaslat(calismaz, d.altYol("oyun"));
  EXPECT_NE(h.metin().find("baslatilamadi"), std::string::npos) << h.metin();
  std::string program = d.yaz("sahteoyun", "#!/bin/sh\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  h = oyunuDogrudanBaslat(program, d.altYol("olmayan_klasor"));
  EXPECT_FALSE(h.ok());
}

}  // namespace
}  // namespace baslatici
