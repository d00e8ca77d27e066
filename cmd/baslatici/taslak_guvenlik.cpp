// Placeholder until the protection code lands; remove this file with it.
#include "cmd/baslatici/guvenlik.h"
#include "cmd/baslatici/guvenlik_liste.h"
#include "cmd/baslatici/motor.h"

namespace baslatici {
koruma::Liste listeKur(const std::string&, const MetinListe&, const MetinListe&, const MetinListe&) {
  return koruma::Varsayilan();
}
korumaDosya listeOku(const std::string&) { return korumaDosya{}; }
ortak::Hata listeYaz(const std::string&, const std::string&, const MetinListe&, const MetinListe&,
                     const MetinListe&) {
  return ortak::Hata::Yeni("listeYaz: henuz yok");
}
void Motor::korumaListeGuncelle(const ortak::Manifest&, const std::string&) {}
std::string Motor::korumaOnKontrol(std::vector<koruma::Bulgu>* bulgular) {
  bulgular->clear();
  return "";
}
void korumaModu(const std::string&, const std::string&, const std::string&) {}
}  // namespace baslatici
