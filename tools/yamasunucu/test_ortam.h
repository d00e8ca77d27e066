// Test fixture shared by the server's tests: a patch folder in a temporary
// folder and a server on 127.0.0.1 with the development key.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/manifest.h"
#include "testdestek/destek.h"
#include "testdestek/http.h"
#include "tools/yamasunucu/rapor.h"
#include "tools/yamasunucu/sunucu.h"
#include "tools/yamasunucu/yayinci.h"

namespace yamasunucu {

inline std::vector<uint8_t> gelistirmeGizli() {
  std::vector<uint8_t> g;
  EXPECT_TRUE(ortak::HexCoz(testdestek::gelistirmeGizliAnahtar(), &g));
  return g;
}

// Checks the envelope's signature with the development public key and decodes
// its manifest.
inline ::testing::AssertionResult zarfCoz(const std::string& govde, ortak::Manifest* m) {
  ortak::Zarf z;
  if (!ortak::ZarfOku(govde, &z).ok()) return ::testing::AssertionFailure() << "zarf okunamadi: " << govde;
  std::vector<uint8_t> acik, imza;
  if (!ortak::HexCoz(testdestek::gelistirmeAcikAnahtar(), &acik)) return ::testing::AssertionFailure() << "anahtar";
  if (!ortak::Base64Coz(z.Imza, &imza) || !ortak::Ed25519Dogrula(acik, z.Manifest, imza)) {
    return ::testing::AssertionFailure() << "imza gecersiz";
  }
  if (!ortak::ManifestOku(z.Manifest, m).ok()) return ::testing::AssertionFailure() << "manifest okunamadi";
  return ::testing::AssertionSuccess();
}

// Sets a file's modification time back to a given value (a change that keeps
// the stamp, as a copy that preserves times would).
inline void zamanAyarla(const std::string& yol, std::filesystem::file_time_type t) {
  std::error_code ec;
  std::filesystem::last_write_time(ortak::YolDan(yol), t, ec);
  ASSERT_FALSE(ec) << ec.message();
}

class SunucuOrtami : public ::testing::Test {
 protected:
  void SetUp() override {
    klasor = d.altYol("YAMA");
    d.yaz("YAMA/oyun/a.txt", "merhaba");
    d.yaz("YAMA/surum.txt", "1.0\n");
  }
  void TearDown() override {
    if (sunucu) sunucu->durdur();
  }
  // Starts the server on a free loopback port.
  void baslat() {
    yayinci = std::make_unique<Yayinci>(klasor, gelistirmeGizli());
    std::shared_ptr<const Imzali> im;
    HATA_YOK(yayinci->guncelle(&im));
    raporcu = std::make_unique<Raporcu>(ortak::YolBirlestir(klasor, kRaporDosyasi));
    SunucuAyar a;
    a.adres = "127.0.0.1";
    a.port = 0;
    a.yenilemeAraligi = std::chrono::milliseconds(0);
    sunucu = std::make_unique<Sunucu>(*yayinci, *raporcu, a);
    HATA_YOK(sunucu->baslat());
  }
  testdestek::HttpCevap iste(const std::string& hedef,
                             const std::vector<std::pair<std::string, std::string>>& basliklar = {},
                             const std::string& yontem = "GET", const std::string& govde = "") {
    return testdestek::HttpIste("127.0.0.1", sunucu->port(), yontem, hedef, basliklar, govde);
  }
  ortak::Manifest manifest() {
    auto c = iste("/manifest");
    ortak::Manifest m;
    EXPECT_EQ(c.durum, 200);
    EXPECT_TRUE(zarfCoz(c.govde, &m));
    return m;
  }

  testdestek::GeciciDizin d;
  std::string klasor;
  std::unique_ptr<Yayinci> yayinci;
  std::unique_ptr<Raporcu> raporcu;
  std::unique_ptr<Sunucu> sunucu;
};

}  // namespace yamasunucu
