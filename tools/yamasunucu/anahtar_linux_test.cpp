/*
 * Checks that a new key file has exactly mode 0600 even under an umask of 0, where nothing would
 * narrow a wider creation mode.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testdestek/destek.h"
#include "tools/yamasunucu/anahtar.h"

namespace yamasunucu {
namespace {

TEST(AnahtarLinuxTest, GizliAnahtarYalnizSahibineAcik) {
  testdestek::GeciciDizin d;
  // The old umask is put back right after creation, so the other tests run under it.
  mode_t eski = umask(0);
  std::string acik;
  ortak::Hata h = AnahtarUret(d.altYol(kAnahtarDosyasi), &acik);
  umask(eski);
  HATA_YOK(h);
  struct stat st {};
  ASSERT_EQ(stat(d.altYol(kAnahtarDosyasi).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace yamasunucu
