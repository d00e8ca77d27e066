// Client preparation before every game start: the game client's four account
// files in its "pack" folder exist, and none holds only empty account fields.
// Thread-safety: touches only files; callers do not run it twice at once.
#pragma once

#include <string>

namespace baslatici {

// Makes sure "pack/hesap1.cfg" to "pack/hesap4.cfg" exist in the game folder and
// empties those that hold exactly "|||". Does nothing when there is no "pack"
// folder. Never fails: every problem ends in a log line and the next file.
void istemciHazirla(const std::string& oyunDizin);

}  // namespace baslatici
