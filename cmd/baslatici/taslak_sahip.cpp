// Placeholder until owner mode lands; remove this file with it.
#include "cmd/baslatici/motor.h"

namespace baslatici {
void Motor::sahipBaslat() {}
void Motor::sahipVM() {}
void Motor::sahipYama() {}
void Motor::sunucuAyarla(const std::string& durum, const std::string& mesaj) {
  ayarla([&](Durum& s) {
    s.Sunucu = durum;
    s.SunucuMesaj = mesaj;
  });
}
}  // namespace baslatici
