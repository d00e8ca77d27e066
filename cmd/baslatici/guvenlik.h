// The launcher's side of the game protection: the list file
// "guvenlik_liste.json", the assembly of the rule list, the guard process and
// its security log.
#pragma once

#include <string>
#include <vector>

namespace baslatici {

// The guard process; returns when the guard is done.
void korumaModu(const std::string& baslatici, const std::string& oyun, const std::string& oyunDizin);

}  // namespace baslatici
