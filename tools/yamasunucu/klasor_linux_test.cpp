#include <unistd.h>

#include <gtest/gtest.h>

#include "testdestek/destek.h"
#include "tools/yamasunucu/klasor.h"

namespace yamasunucu {
namespace {

// Links and names the launcher would refuse never enter the manifest, so they
// can never be served.
TEST(KlasorLinuxTest, BaglantilarVeGuvensizAdlarAtlanir) {
  testdestek::GeciciDizin dis;
  dis.yaz("gizli/parola.txt", "gizli");
  testdestek::GeciciDizin d;
  d.yaz("oyun/iyi.txt", "iyi");
  d.yaz("oyun/a:b", "iki nokta");
  d.yaz("oyun/bitis.", "nokta");
  d.yaz("oyun/sekme\tadi", "sekme");
  ASSERT_EQ(symlink(dis.altYol("gizli/parola.txt").c_str(), d.altYol("oyun/dosya_bag").c_str()), 0);
  ASSERT_EQ(symlink(dis.altYol("gizli").c_str(), d.altYol("oyun/klasor_bag").c_str()), 0);
  ASSERT_EQ(symlink("iyi.txt", d.altYol("oyun/ic_bag").c_str()), 0);

  Tarayici t(d.yol());
  Kurulum k;
  HATA_YOK(t.tara(&k));
  ASSERT_EQ(k.manifest.Dosyalar.size(), 1u);
  EXPECT_EQ(k.manifest.Dosyalar[0].Yol, "iyi.txt");
}

}  // namespace
}  // namespace yamasunucu
