// Placeholder until the protection package lands; remove this file with it.
#include "internal/koruma/koruma.h"

namespace koruma {
void Liste::KuralEkle(const std::vector<std::string>&) {}
void Liste::DLLEkle(const std::vector<std::string>&) {}
void Liste::MakineEkle(const std::vector<std::string>&) {}
Liste Varsayilan() { return Liste{}; }
std::string kucult(const std::string& s) { return s; }
std::string Bulgu::String() const { return Tur + ": " + Ad + " (" + Neden + ")"; }
}  // namespace koruma
