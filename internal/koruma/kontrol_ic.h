// Pieces of the checks that the watch shares and the tests look at directly.
// Internal to the protection package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/koruma/koruma.h"
#include "internal/koruma/sistem.h"

namespace koruma {

// A path in the form the checks compare: "/" as "\", no "\\?\" prefix, no
// trailing separator, kucult.
std::string yolAnahtar(std::string_view yol);

// Whether a normalised process or module name matches a rule (kontrol.cpp).
bool adEslesir(std::string_view ad, std::string_view kural);

// Whether a normalised window title matches a rule.
bool baslikEslesir(std::string_view baslik, std::string_view kural);

// The process and window check on a process list already taken; lists the
// windows itself and returns the error of that listing.
Hata surecleriTara(const std::vector<Surec>& surecler, Sistem& s, uint32_t kendiPID, const Liste& l,
                   std::vector<Bulgu>* bulgular);

}  // namespace koruma
