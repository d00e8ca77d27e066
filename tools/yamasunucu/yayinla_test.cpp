/*
 * Exports a snapshot and checks the layout, the plain file names and the envelope. It then edits
 * the source folder, rescans and exports again into the same folder. After that it checks the
 * updated file, the removed stale file and launcher, the replaced manifest and that no temporary
 * manifest remains.
 */
#include "tools/yamasunucu/yayinla.h"

#include <gtest/gtest.h>

#include "tools/yamasunucu/test_ortam.h"

namespace yamasunucu {
namespace {

TEST(YayinlaTest, StatikKlasorYazilirVeGuncellenir) {
  testdestek::GeciciDizin d;
  d.yaz("YAMA/oyun/a.txt", "a");
  d.yaz("YAMA/oyun/alt klasör/ş.bin", "ş");
  d.yaz("YAMA/oyun/eski.txt", "eski");
  // The export must carry this content to CIKIS/baslatici.
  d.yaz("YAMA/baslatici/Dorvanix-Patcher.exe", "MZ");
  Yayinci y(d.altYol("YAMA"), gelistirmeGizli());
  std::shared_ptr<const Imzali> im;
  HATA_YOK(y.guncelle(&im));
  std::string cikis = d.altYol("CIKIS");
  HATA_YOK(Yayinla(*im, cikis));

  // The manifest file must hold exactly the envelope text of the snapshot.
  EXPECT_EQ(d.oku("CIKIS/manifest"), im->zarf);
  ortak::Manifest m;
  EXPECT_TRUE(zarfCoz(d.oku("CIKIS/manifest"), &m));
  // Stored under the plain manifest path: a web server decodes the launcher's
  // "/dosya/alt%20klas%C3%B6r/%C5%9F.bin" to this name.
  EXPECT_EQ(d.oku("CIKIS/dosya/alt klasör/ş.bin"), "ş");
  EXPECT_EQ(d.oku("CIKIS/dosya/a.txt"), "a");
  EXPECT_EQ(d.oku("CIKIS/baslatici"), "MZ");

  // These three changes must each show up in the second export into the same folder.
  HATA_YOK(ortak::Sil(d.altYol("YAMA/oyun/eski.txt")));
  HATA_YOK(ortak::Sil(d.altYol("YAMA/baslatici/Dorvanix-Patcher.exe")));
  d.yaz("YAMA/oyun/a.txt", "yeni a");
  HATA_YOK(y.guncelle(&im));
  HATA_YOK(Yayinla(*im, cikis));
  EXPECT_EQ(d.oku("CIKIS/dosya/a.txt"), "yeni a");
  EXPECT_EQ(d.oku("CIKIS/dosya/eski.txt"), "<yok>");
  EXPECT_EQ(d.oku("CIKIS/baslatici"), "<yok>");
  EXPECT_EQ(d.oku("CIKIS/manifest"), im->zarf);
  // The temporary manifest name must be gone after its rename.
  EXPECT_FALSE(ortak::VarMi(d.altYol("CIKIS/manifest.yayin_gecici")));
}

}  // namespace
}  // namespace yamasunucu
