// Placeholder until the protection code lands; remove this file with it.
#include "cmd/baslatici/guvenlik.h"
#include "cmd/baslatici/guvenlik_liste.h"
#include "cmd/baslatici/motor.h"

namespace baslatici {
std::string Motor::korumaOnKontrol(std::vector<koruma::Bulgu>* bulgular) {
  bulgular->clear();
  return "";
}
void korumaModu(const std::string&, const std::string&, const std::string&) {}
}  // namespace baslatici
