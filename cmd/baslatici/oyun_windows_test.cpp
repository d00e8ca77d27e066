// The direct start of the game on Windows.
#include "cmd/baslatici/oyun.h"

#include <gtest/gtest.h>

#include "testdestek/destek.h"

namespace baslatici {
namespace {

TEST(OyunuDogrudanBaslat, BaslarVeHataVerir) {
  testdestek::GeciciDizin d;
  // A program that ends by itself, started in the temporary folder.
  HATA_YOK(oyunuDogrudanBaslat("C:\\Windows\\System32\\hostname.exe", d.yol()));
  ortak::Hata h = oyunuDogrudanBaslat(d.altYol("yok.exe"), d.yol());
  EXPECT_NE(h.metin().find("baslatilamadi"), std::string::npos) << h.metin();
  h = oyunuDogrudanBaslat("C:\\Windows\\System32\\hostname.exe", d.altYol("olmayan_klasor"));
  EXPECT_FALSE(h.ok());
}

TEST(DosyayaEkle, EklerVeOlusturur) {
  testdestek::GeciciDizin d;
  HATA_YOK(dosyayaEkle(d.altYol("guvenlik.log"), "bir\n"));
  HATA_YOK(dosyayaEkle(d.altYol("guvenlik.log"), "iki\n"));
  EXPECT_EQ(d.oku("guvenlik.log"), "bir\niki\n");
  EXPECT_FALSE(dosyayaEkle(d.altYol("yok/guvenlik.log"), "x").ok());
}

}  // namespace
}  // namespace baslatici
