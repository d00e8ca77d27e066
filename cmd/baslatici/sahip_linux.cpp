// Where VirtualBox's tool lives on Linux.
#include "cmd/baslatici/sahip.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

std::string vboxYolu() {
  std::string yol = programAra("VBoxManage");
  if (!yol.empty()) return yol;
  for (const char* aday : {"/usr/bin/VBoxManage", "/usr/lib/virtualbox/VBoxManage"}) {
    if (ortak::VarMi(aday)) return aday;
  }
  return "";
}

}  // namespace baslatici
