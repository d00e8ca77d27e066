// Where VirtualBox's tool is looked for on Windows (run under Wine).
#include <gtest/gtest.h>

#include "cmd/baslatici/sahip.h"
#include "testdestek/destek.h"
#include "testdestek/sahte.h"

namespace baslatici {
namespace {

using testdestek::GeciciDizin;
using testdestek::OrtamDegiskeni;

// Each case creates only some candidate files and checks that the earliest one present is
// returned, then the search-path file, then an empty string.
TEST(VboxYolu, AdaylarSiraylaSonraAramaYolu) {
  struct Durum {
    const char* ad;
    std::vector<std::string> kurulu;  // files made, relative to the temporary folder
    bool msiVar;                      // VBOX_MSI_INSTALL_PATH points at "msi"
    std::string beklenen;             // relative path, "" for none
  } durumlar[] = {
      {"kurulum klasoru", {"msi/VBoxManage.exe", "pf/Oracle/VirtualBox/VBoxManage.exe"}, true, "msi/VBoxManage.exe"},
      {"kurulum klasoru bos", {"pf/Oracle/VirtualBox/VBoxManage.exe"}, true, "pf/Oracle/VirtualBox/VBoxManage.exe"},
      {"ProgramFiles", {"pf/Oracle/VirtualBox/VBoxManage.exe", "w64/Oracle/VirtualBox/VBoxManage.exe"}, false,
       "pf/Oracle/VirtualBox/VBoxManage.exe"},
      {"ProgramW6432", {"w64/Oracle/VirtualBox/VBoxManage.exe", "x86/Oracle/VirtualBox/VBoxManage.exe"}, false,
       "w64/Oracle/VirtualBox/VBoxManage.exe"},
      {"ProgramFiles(x86)", {"x86/Oracle/VirtualBox/VBoxManage.exe", "bin/VBoxManage.exe"}, false,
       "x86/Oracle/VirtualBox/VBoxManage.exe"},
      {"arama yolu", {"bin/VBoxManage.exe"}, false, "bin/VBoxManage.exe"},
      {"hicbiri", {}, false, ""},
  };
  // Each case gets a fresh temporary folder and fresh variables, so one case's files cannot
  // satisfy the next.
  for (const Durum& d : durumlar) {
    GeciciDizin dizin;
    OrtamDegiskeni msi{"VBOX_MSI_INSTALL_PATH", d.msiVar ? std::optional<std::string>(dizin.altYol("msi")) : std::nullopt};
    // All Program Files variables and PATH point into the temporary folder, so each case sees only
    // the files it creates.
    OrtamDegiskeni pf{"ProgramFiles", dizin.altYol("pf")};
    OrtamDegiskeni w64{"ProgramW6432", dizin.altYol("w64")};
    OrtamDegiskeni x86{"ProgramFiles(x86)", dizin.altYol("x86")};
    OrtamDegiskeni yol{"PATH", dizin.altYol("bin")};
    // The files are written empty, because the cases depend only on which paths exist.
    for (const std::string& f : d.kurulu) dizin.yaz(f, "");
    // The "hicbiri" case creates no file at all, so it expects the lookup, search path included,
    // to come back empty.
    EXPECT_EQ(vboxYolu(), d.beklenen.empty() ? "" : dizin.altYol(d.beklenen)) << d.ad;
  }
}

}  // namespace
}  // namespace baslatici
