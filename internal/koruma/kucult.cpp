// kucult: the protection package's normalisation of names. Works on code points
// with the package's own Unicode tables, so the result does not depend on the
// C library's locale.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "internal/koruma/koruma.h"
#include "internal/koruma/kucult_tablo.h"
#include "internal/koruma/sistem_ic.h"

namespace koruma {

namespace {

bool bosluk(uint32_t cp) {
  const tablo::Aralik* son = tablo::kBosluk + tablo::kBoslukSayi;
  const tablo::Aralik* it =
      std::upper_bound(tablo::kBosluk, son, cp, [](uint32_t c, const tablo::Aralik& a) { return c < a.ilk; });
  return it != tablo::kBosluk && cp <= (it - 1)->son;
}

uint32_t kucuk(uint32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
  const tablo::KucultKosu* son = tablo::kKucult + tablo::kKucultSayi;
  const tablo::KucultKosu* it = std::upper_bound(
      tablo::kKucult, son, cp, [](uint32_t c, const tablo::KucultKosu& k) { return c < k.ilk; });
  if (it == tablo::kKucult) return cp;
  const tablo::KucultKosu& k = *(it - 1);
  if (cp > k.son || (cp - k.ilk) % k.adim != 0) return cp;
  return static_cast<uint32_t>(static_cast<int32_t>(cp) + k.fark);
}

// s without Unicode white space at both ends.
std::string bosluksuz(const std::string& s) {
  std::string_view v(s);
  size_t bas = 0;
  while (bas < v.size()) {
    size_t n;
    uint32_t cp = utf8Coz(s, bas, &n);
    if (!bosluk(cp)) break;
    bas += n;
  }
  // Walk forward and remember where the last non-blank character ended; UTF-8
  // cannot be decoded backwards safely when it may be invalid.
  size_t son = bas;
  for (size_t i = bas; i < v.size();) {
    size_t n;
    uint32_t cp = utf8Coz(s, i, &n);
    i += n;
    if (!bosluk(cp)) son = i;
  }
  return std::string(v.substr(bas, son - bas));
}

}  // namespace

std::string kucukHarf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n;
    uint32_t cp = utf8Coz(s, i, &n);
    i += n;
    utf8Yaz(kucuk(cp), &out);
  }
  return out;
}

std::string kucult(const std::string& s) { return kucukHarf(bosluksuz(s)); }

}  // namespace koruma
