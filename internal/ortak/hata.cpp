/*
 * Builds and transforms Hata values. Yeni and YokHata create failures, while sar and iptalOlarak
 * copy an error and change only its text or its cancellation flag. The two friend helpers set the
 * signature and disk markers, which every later sar keeps because it copies the whole object. v
 * and PrintTo render an error as text, for example Hata("x", os=2, disk).
 */
#include "internal/ortak/hata.h"

#include <utility>

namespace ortak {

Hata Hata::Yeni(std::string metin, int osKodu) {
  Hata h;
  h.var_ = true;
  h.metin_ = std::move(metin);
  h.osKodu_ = osKodu;
  return h;
}

Hata Hata::YokHata(std::string metin, int osKodu) {
  Hata h = Yeni(std::move(metin), osKodu);
  h.yok_ = true;
  return h;
}

// Copies the whole object, so osKodu and every marker carry over and only the text grows: sar("a")
// on text "b" gives "a: b".
Hata Hata::sar(const std::string& onek) const {
  Hata h = *this;
  h.var_ = true;
  h.metin_ = onek + ": " + metin_;
  return h;
}

Hata Hata::iptalOlarak() const {
  Hata h = *this;
  h.iptal_ = true;
  return h;
}

Hata imzaHatasi(std::string s) {
  Hata h = Hata::Yeni(std::move(s));
  h.imza_ = true;
  return h;
}

// Keeps e's text, os code and other markers; only var_ and disk_ are set.
Hata diskHatasi(Hata e) {
  e.var_ = true;
  e.disk_ = true;
  return e;
}

std::string v(const Hata& h) { return h.ok() ? "<nil>" : h.metin(); }

void PrintTo(const Hata& h, std::ostream* os) {
  if (h.ok()) {
    *os << "Hata(yok)";
    return;
  }
  *os << "Hata(\"" << h.metin() << "\"";
  if (h.osKodu() != 0) *os << ", os=" << h.osKodu();
  if (h.imza()) *os << ", imza";
  if (h.disk()) *os << ", disk";
  if (h.yok()) *os << ", yok";
  if (h.iptal()) *os << ", iptal";
  *os << ")";
}

}  // namespace ortak
