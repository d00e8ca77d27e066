// Placeholder until the download code lands; remove this file with it.
#include "cmd/baslatici/motor.h"

namespace baslatici {
Hata Motor::manifestAl(const std::vector<std::string>&, ortak::Manifest*, std::string*) {
  return Hata::Yeni("manifestAl: henuz yok");
}
Hata Motor::indir(const std::string&, const std::string&, const std::function<void(int64_t)>&,
                  const std::string&, int64_t, const std::string&) {
  return Hata::Yeni("indir: henuz yok");
}
}  // namespace baslatici
