// Placeholder until the local interface lands; remove this file with it.
#include "cmd/baslatici/arayuz.h"
#include "cmd/baslatici/dinleyici.h"

namespace baslatici {
void arayuzSun(std::shared_ptr<Dinleyici>, std::shared_ptr<arayuz>) {}
}  // namespace baslatici
