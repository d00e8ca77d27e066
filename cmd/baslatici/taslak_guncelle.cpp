// Placeholder until the update run lands; remove this file with it.
#include "cmd/baslatici/motor.h"

namespace baslatici {
void Motor::calis() { yenilendiAyarla(false); }
bool Motor::oyunAcikMi() { return false; }
Hata Motor::kendiniGuncelle(const std::string&, const ortak::Dosya&) {
  return Hata::Yeni("kendiniGuncelle: henuz yok");
}
}  // namespace baslatici
