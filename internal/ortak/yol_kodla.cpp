/*
 * Turns manifest paths into download-address text and back. yolKodla splits a path at "/" and
 * passes each segment to urlYol, which keeps the unreserved characters and writes every other byte
 * as %XX. yolCoz reverses this over the whole string and does not look at "/" boundaries.
 */
#include "internal/ortak/yol_kodla.h"

#include <utility>

namespace ortak {

namespace {
// The unreserved characters of RFC 3986: ASCII letters, digits and - _ . ~.
bool serbest(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}
// Returns -1 for any character that is not a hex digit, which yolCoz uses to reject the input.
int hexDeger(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string urlYol(std::string_view parca) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  // The size of the input is a lower bound, since each escaped byte takes three characters.
  s.reserve(parca.size());
  for (char ch : parca) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (serbest(c)) {
      s += ch;
    } else {
      s += '%';
      // The high and low halves of the byte pick the two digits. A space (0x20) becomes "%20".
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  return s;
}

std::string yolKodla(std::string_view yol) {
  std::string s;
  size_t bas = 0;
  for (;;) {
    size_t son = yol.find('/', bas);
    // An empty path, or a path with a trailing "/", ends with an empty last segment, which encodes
    // to nothing. So "" gives "".
    if (son == std::string_view::npos) {
      s += urlYol(yol.substr(bas));
      return s;
    }
    s += urlYol(yol.substr(bas, son - bas));
    s += '/';
    bas = son + 1;
  }
}

bool yolCoz(std::string_view kodlu, std::string* yol) {
  std::string s;
  s.reserve(kodlu.size());
  for (size_t i = 0; i < kodlu.size(); ++i) {
    if (kodlu[i] != '%') {
      s += kodlu[i];
      continue;
    }
    // Two characters must follow the "%". For "a%2" the size is 3 and i is 1, so 3 >= 3 and the
    // input is rejected.
    if (i + 2 >= kodlu.size()) return false;
    int y = hexDeger(kodlu[i + 1]);
    int a = hexDeger(kodlu[i + 2]);
    if (y < 0 || a < 0) return false;
    // For "%c5" this gives 12*16+5 = 197, the byte 0xC5. A "+" is left as it is.
    s += static_cast<char>(y * 16 + a);
    i += 2;
  }
  *yol = std::move(s);
  return true;
}

}  // namespace ortak
