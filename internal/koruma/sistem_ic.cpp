/*
 * Handwritten UTF-8 encoding and decoding, with UTF-16 to UTF-8 conversion in both directions
 * built on them. utf16den joins surrogate pairs into one code point and passes each code point to
 * utf8Yaz. utf16ya decodes with utf8Coz, which turns bad input into U+FFFD one byte at a time, and
 * splits code points above U+FFFF into surrogate pairs. utf16Uzunluk counts the units of that
 * conversion.
 */
#include "internal/koruma/sistem_ic.h"

namespace koruma {

// The byte count follows the range. For example U+015F gives 0xC0|5 = 0xC5 and then 0x80|0x1F =
// 0x9F.
void utf8Yaz(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

uint32_t utf8Coz(const std::string& s, size_t i, size_t* n) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  *n = 1;
  // *n is 1 here and stays 1 on every U+FFFD return, so a caller skips exactly one bad byte.
  if (c < 0x80) return c;
  size_t uzunluk;
  uint32_t cp, alt;
  if (c >= 0xC2 && c <= 0xDF) {
    uzunluk = 2, cp = c & 0x1F, alt = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    uzunluk = 3, cp = c & 0x0F, alt = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    uzunluk = 4, cp = c & 0x07, alt = 0x10000;
  } else {
    return 0xFFFD;
  }
  // This rejects a sequence cut off by the end of the string.
  if (i + uzunluk > s.size()) return 0xFFFD;
  for (size_t k = 1; k < uzunluk; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // alt is the smallest code point that needs this many bytes. E0 80 80 decodes to 0, which is
  // below 0x800, and is rejected as overlong.
  if (cp < alt || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *n = uzunluk;
  return cp;
}

std::string utf16den(const char16_t* s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n && s[i] != 0; ++i) {
    uint32_t c = s[i];
    // A high surrogate joins the next unit only when that unit lies within n and is a low
    // surrogate. D801 DC00 gives 0x10000 + (1 << 10) + 0 = U+10400.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8Yaz(c, &out);
  }
  return out;
}

std::u16string utf16ya(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n;
    uint32_t cp = utf8Coz(s, i, &n);
    i += n;
    // For U+10400: minus 0x10000 leaves 0x400, giving a high unit of D800+1 = D801 and a low unit
    // of DC00+0 = DC00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The whole UTF-16 string is built only to count its units.
size_t utf16Uzunluk(const std::string& s) { return utf16ya(s).size(); }

}  // namespace koruma
