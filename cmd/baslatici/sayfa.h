// The interface page and its pictures, built into the executable.
#pragma once

#include <string_view>

namespace baslatici {

struct GomuluDosya {
  const char* ad;
  std::string_view veri;
};

// Ends with an entry whose name is null.
extern const GomuluDosya kGomuluDosyalar[];

// The embedded file with this name; empty when there is none.
std::string_view gomuluDosya(std::string_view ad);

}  // namespace baslatici
