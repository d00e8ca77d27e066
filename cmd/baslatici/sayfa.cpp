/*
 * Looks up an embedded file by name, scanning kGomuluDosyalar up to its null-named terminator.
 */
#include "cmd/baslatici/sayfa.h"

namespace baslatici {

std::string_view gomuluDosya(std::string_view ad) {
  for (const GomuluDosya* d = kGomuluDosyalar; d->ad != nullptr; ++d) {
    if (ad == d->ad) return d->veri;
  }
  return {};
}

}  // namespace baslatici
