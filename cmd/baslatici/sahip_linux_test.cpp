// Where VirtualBox's tool is looked for on Linux.
#include <gtest/gtest.h>

#include "cmd/baslatici/sahip.h"
#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"
#include "testdestek/sahte.h"

namespace baslatici {
namespace {

using testdestek::GeciciDizin;
using testdestek::OrtamDegiskeni;

TEST(VboxYolu, AramaYoluSonraSabitKlasorler) {
  GeciciDizin dizin;
  OrtamDegiskeni yol{"PATH", dizin.altYol("bos") + ":" + dizin.altYol("bin")};
  std::string arac = testdestek::sahteProgramKur(dizin, "bin/VBoxManage", {});
  EXPECT_EQ(vboxYolu(), arac);

  // A file that cannot be run is not the tool.
  (void)ortak::Sil(arac);
  dizin.yaz("bin/VBoxManage", "");
  std::string sabit;
  for (const char* aday : {"/usr/bin/VBoxManage", "/usr/lib/virtualbox/VBoxManage"}) {
    if (sabit.empty() && ortak::VarMi(aday)) sabit = aday;
  }
  EXPECT_EQ(vboxYolu(), sabit);
}

}  // namespace
}  // namespace baslatici
