/*
 * Tests the folder scanner on temporary folders. They cover the manifest built from a full layout,
 * the empty values left by missing list files and the failure without a game-files folder. They
 * also check digest reuse counted through okunanBayt, the excluded key file and the line splitter.
 */
#include "tools/yamasunucu/klasor.h"

#include <gtest/gtest.h>

#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "tools/yamasunucu/test_ortam.h"

namespace yamasunucu {
namespace {

TEST(KlasorTest, ManifestKlasorDuzenindenKurulur) {
  testdestek::GeciciDizin d;
  d.yaz("oyun/b.txt", "bbb");
  d.yaz("oyun/alt klasör/ş.dat", "veri");
  d.yaz("oyun/.gizli/x", "");
  d.yaz("baslatici/Dorvanix-Patcher.exe", "MZ-yeni");
  // The leading empty line and the spaces and CR around the version are dropped; the second line
  // is ignored.
  d.yaz("surum.txt", "\n  2.4.1 \r\nikinci satir\n");
  // The BOM and CRLF go away, and the "#" line stays because news keep comment lines.
  d.yaz("haberler.txt", "\xEF\xBB\xBFHoş geldin!\r\n\r\n# etkinlik cumartesi\r\n");
  // The "../" path fails the safe-path rule and is left out of Sil.
  d.yaz("sil.txt", "# eski dosyalar\neski.dll\n../disari.txt\npack/eski.eix\n");
  d.yaz("yasak.txt", "surec|cheatengine\n# yorum\n\nizin|x\n");
  // An empty file gives an empty list, not a missing key.
  d.yaz("yasakli_makine.txt", "");

  Tarayici t(d.yol());
  Kurulum k;
  HATA_YOK(t.tara(&k));
  const ortak::Manifest& m = k.manifest;
  EXPECT_EQ(m.Surum, "2.4.1");
  EXPECT_EQ(m.Haberler, (std::vector<std::string>{"Hoş geldin!", "# etkinlik cumartesi"}));
  EXPECT_EQ(m.Sil, (std::vector<std::string>{"eski.dll", "pack/eski.eix"}));
  ASSERT_TRUE(m.Yasak.has_value());
  EXPECT_EQ(*m.Yasak, (std::vector<std::string>{"surec|cheatengine", "izin|x"}));
  EXPECT_FALSE(m.IzinliDLL.has_value()) << "eksik dosya anahtari manifestten cikarir";
  ASSERT_TRUE(m.YasakliMakine.has_value());
  EXPECT_TRUE(m.YasakliMakine->empty());

  // The expected order is the byte order of the relative paths; the empty file has size 0 and the
  // digest of empty input.
  std::vector<ortak::Dosya> beklenen = {
      {".gizli/x", 0, ortak::Sha256Hex("")},
      {"alt klasör/ş.dat", 4, ortak::Sha256Hex("veri")},
      {"b.txt", 3, ortak::Sha256Hex("bbb")},
  };
  EXPECT_EQ(m.Dosyalar, beklenen);
  ASSERT_TRUE(m.Baslatici.has_value());
  EXPECT_EQ(*m.Baslatici, (ortak::Dosya{"Dorvanix-Patcher.exe", 7, ortak::Sha256Hex("MZ-yeni")}));
  ASSERT_TRUE(k.baslatici.has_value());
  EXPECT_EQ(k.dosyalar.at("alt klasör/ş.dat").tamYol, d.altYol("oyun/alt klasör/ş.dat"));
}

TEST(KlasorTest, EksikMetinDosyalariBosDegerVerir) {
  testdestek::GeciciDizin d;
  d.yaz("oyun/a", "1");
  Tarayici t(d.yol());
  Kurulum k;
  HATA_YOK(t.tara(&k));
  EXPECT_EQ(k.manifest.Surum, "");
  EXPECT_TRUE(k.manifest.Haberler.empty());
  EXPECT_TRUE(k.manifest.Sil.empty());
  EXPECT_FALSE(k.manifest.Yasak || k.manifest.IzinliDLL || k.manifest.YasakliMakine || k.manifest.Baslatici);
  // Without the optional keys the signed text carries none of them.
  std::string metin = ortak::ManifestYaz(k.manifest);
  EXPECT_EQ(metin.find("baslatici"), std::string::npos);
  EXPECT_EQ(metin.find("yasak"), std::string::npos);
}

// With no oyun folder the iterator fails at once, so tara returns an error.
TEST(KlasorTest, OyunKlasoruYoksaHata) {
  testdestek::GeciciDizin d;
  Tarayici t(d.yol());
  Kurulum k;
  EXPECT_FALSE(t.tara(&k).ok());
}

TEST(KlasorTest, DegismeyenDosyaYenidenOkunmaz) {
  testdestek::GeciciDizin d;
  std::string buyuk(1 << 20, 'x');
  d.yaz("oyun/buyuk.bin", buyuk);
  d.yaz("oyun/kucuk.txt", "1");
  Tarayici t(d.yol());
  Kurulum k;
  HATA_YOK(t.tara(&k));
  // The first scan reads both files in full: 1048576 + 1 bytes.
  EXPECT_EQ(t.okunanBayt(), (1 << 20) + 1);

  HATA_YOK(t.tara(&k));
  EXPECT_EQ(t.okunanBayt(), (1 << 20) + 1) << "degismeyen klasor yeniden okunmamali";

  d.yaz("oyun/kucuk.txt", "22");
  HATA_YOK(t.tara(&k));
  // Only the two bytes of the changed small file are added.
  EXPECT_EQ(t.okunanBayt(), (1 << 20) + 3) << "yalniz degisen dosya okunur";
  EXPECT_EQ(k.dosyalar.at("kucuk.txt").sha256, ortak::Sha256Hex("22"));

  // Same size, same stamp, other content: only a forgotten digest shows it.
  auto zaman = std::filesystem::last_write_time(ortak::YolDan(d.altYol("oyun/kucuk.txt")));
  d.yaz("oyun/kucuk.txt", "33");
  // Restoring the old stamp on same-size content makes the cache hit, so the stale digest stays
  // until unut.
  zamanAyarla(d.altYol("oyun/kucuk.txt"), zaman);
  HATA_YOK(t.tara(&k));
  EXPECT_EQ(k.dosyalar.at("kucuk.txt").sha256, ortak::Sha256Hex("22"));
  t.unut(d.altYol("oyun/kucuk.txt"));
  HATA_YOK(t.tara(&k));
  EXPECT_EQ(k.dosyalar.at("kucuk.txt").sha256, ortak::Sha256Hex("33"));

  // After deletion the file is gone from the manifest, and its cache entry is pruned.
  HATA_YOK(ortak::Sil(d.altYol("oyun/buyuk.bin")));
  HATA_YOK(t.tara(&k));
  EXPECT_EQ(k.manifest.Dosyalar.size(), 1u);
}

// The private key is never listed, so never served, even when the owner keeps
// it among the game files.
TEST(KlasorTest, GizliAnahtarListelenmez) {
  testdestek::GeciciDizin d;
  d.yaz("oyun/a.txt", "a");
  d.yaz("oyun/yama_anahtar.gizli", "gizli");
  Tarayici t(d.yol());
  // The exclusion is registered before the scan; haricMi matches it by file name and file
  // identity.
  t.haricTut(d.altYol("oyun/yama_anahtar.gizli"));
  Kurulum k;
  HATA_YOK(t.tara(&k));
  ASSERT_EQ(k.manifest.Dosyalar.size(), 1u);
  EXPECT_EQ(k.manifest.Dosyalar[0].Yol, "a.txt");
}

TEST(KlasorTest, Satirlar) {
  struct Durum {
    std::string metin;
    bool yorum;
    std::vector<std::string> beklenen;
  } durumlar[] = {
      {"", true, {}},
      {"a\nb", true, {"a", "b"}},
      {"\xEF\xBB\xBF" "a\r\n  b  \r\n\r\n", true, {"a", "b"}},
      {"#x\n a # b\n", true, {"a # b"}},
      {"#x\n", false, {"#x"}},
  };
  // The case text is printed on failure to show which row broke.
  for (const auto& c : durumlar) EXPECT_EQ(satirlar(c.metin, c.yorum), c.beklenen) << c.metin;
}

}  // namespace
}  // namespace yamasunucu
