/*
 * Turns each argument into a BicimArg text once, then bicimUygula walks the pattern and fills each
 * verb with the next argument in order. Only %q and %% get special handling; any other letter, %d
 * included, prints the argument's text as it is. tirnakla builds the %q form by decoding UTF-8
 * with utf8Coz and escaping whatever yazdirilabilir rejects or whatever is not valid UTF-8.
 */
#include "internal/ortak/bicim.h"

#include <cstdio>

namespace ortak {

BicimArg bicimArg(const std::string& s) { return BicimArg{s, true}; }
BicimArg bicimArg(std::string_view s) { return BicimArg{std::string(s), true}; }
BicimArg bicimArg(const char* s) { return BicimArg{s ? s : "", true}; }
BicimArg bicimArg(bool b) { return BicimArg{b ? "true" : "false", false}; }
BicimArg bicimArg(const Hata& h) { return BicimArg{v(h), true}; }
BicimArg bicimArg(const std::vector<std::string>& liste) { return BicimArg{listeV(liste), true}; }
BicimArg bicimArg(double d) {
  char tampon[64];
  // %g picks the shorter of fixed and exponent form, so 0.5 prints as 0.5 and 1e20 as 1e+20; the
  // value is marked as not a text, so %q leaves it unquoted.
  std::snprintf(tampon, sizeof tampon, "%g", d);
  return BicimArg{tampon, false};
}

std::string listeV(const std::vector<std::string>& liste) {
  std::string s = "[";
  for (size_t i = 0; i < liste.size(); ++i) {
    if (i > 0) s += ' ';
    s += liste[i];
  }
  s += ']';
  return s;
}

std::string bicimUygula(std::string_view kalip, const std::vector<BicimArg>& argumanlar) {
  std::string sonuc;
  size_t sira = 0;
  for (size_t i = 0; i < kalip.size(); ++i) {
    char c = kalip[i];
    // A lone '%' at the very end of the pattern has no verb after it, so it is copied as it is.
    if (c != '%' || i + 1 >= kalip.size()) {
      sonuc += c;
      continue;
    }
    char fiil = kalip[++i];
    if (fiil == '%') {
      sonuc += '%';
      continue;
    }
    if (sira >= argumanlar.size()) {
      // The marker carries the actual verb letter, so a missing argument for %s prints
      // %!s(MISSING).
      sonuc += std::string("%!") + fiil + "(MISSING)";
      continue;
    }
    const BicimArg& a = argumanlar[sira++];
    if (fiil == 'q' && a.metinMi) {
      sonuc += tirnakla(a.metin);
    } else {
      sonuc += a.metin;
    }
  }
  return sonuc;
}

namespace {

// Decodes one UTF-8 character at s[i]; returns its length, or 0 when the bytes
// there are not valid UTF-8.
size_t utf8Coz(std::string_view s, size_t i, uint32_t* kod) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t k;
  if (b < 0x80) {
    *kod = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2;
    k = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    k = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    k = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t j = 1; j < n; ++j) {
    unsigned char d = static_cast<unsigned char>(s[i + j]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For C2 85, the lead byte gives 0x02, then (0x02 << 6)
    // | 0x05 = 0x85.
    k = (k << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are invalid.
  static const uint32_t enAz[] = {0, 0, 0x80, 0x800, 0x10000};
  // enAz is indexed by length. A two-byte form below 0x80, such as C0 80, is an overlong encoding
  // and is rejected.
  if (k < enAz[n] || k > 0x10FFFF || (k >= 0xD800 && k <= 0xDFFF)) return 0;
  *kod = k;
  return n;
}

bool yazdirilabilir(uint32_t k) {
  if (k < 0x20 || k == 0x7F) return false;
  if (k >= 0x80 && k < 0xA0) return false;  // C1 controls
  if (k == 0xAD || k == 0x2028 || k == 0x2029 || k == 0xFEFF) return false;
  if (k >= 0x200B && k <= 0x200F) return false;
  if (k >= 0xE000 && k <= 0xF8FF) return false;  // private use
  return true;
}

}  // namespace

std::string tirnakla(std::string_view s) {
  std::string q = "\"";
  char tampon[16];
  for (size_t i = 0; i < s.size();) {
    uint32_t kod = 0;
    size_t n = utf8Coz(s, i, &kod);
    if (n == 0) {
      std::snprintf(tampon, sizeof tampon, "\\x%02x", static_cast<unsigned char>(s[i]));
      q += tampon;
      // A bad byte is escaped and skipped on its own, so decoding starts again at the next byte
      // and the rest of the text is kept.
      i += 1;
      continue;
    }
    switch (kod) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\a': q += "\\a"; break;
      case '\b': q += "\\b"; break;
      case '\f': q += "\\f"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      case '\v': q += "\\v"; break;
      default:
        if (yazdirilabilir(kod)) {
          q.append(s.substr(i, n));
        } else if (kod < 0x80) {
          std::snprintf(tampon, sizeof tampon, "\\x%02x", kod);
          q += tampon;
        } else if (kod < 0x10000) {
          std::snprintf(tampon, sizeof tampon, "\\u%04x", kod);
          q += tampon;
        } else {
          std::snprintf(tampon, sizeof tampon, "\\U%08x", kod);
          q += tampon;
        }
    }
    i += n;
  }
  q += '"';
  return q;
}

}  // namespace ortak
