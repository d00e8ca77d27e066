// Where VirtualBox's tool lives on Windows.
#include "cmd/baslatici/sahip.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

// Candidates are checked in order: the MSI install folder, then Oracle\VirtualBox under each
// Program Files variable. The first that exists wins; otherwise the search path decides.
std::string vboxYolu() {
  std::vector<std::string> adaylar;
  std::string kurulum = ortamDegiskeni("VBOX_MSI_INSTALL_PATH");
  if (!kurulum.empty()) adaylar.push_back(ortak::YolBirlestir(kurulum, "VBoxManage.exe"));
  for (const char* degisken : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
    std::string kok = ortamDegiskeni(degisken);
    // An unset or empty variable adds no candidate, and the rest keep their order.
    if (!kok.empty()) adaylar.push_back(ortak::YolBirlestir(kok, "Oracle\\VirtualBox\\VBoxManage.exe"));
  }
  for (const std::string& aday : adaylar) {
    if (ortak::VarMi(aday)) return aday;
  }
  return programAra("VBoxManage");
}

}  // namespace baslatici
