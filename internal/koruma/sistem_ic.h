// Portable pieces of the system queries that both platform files share and the
// tests check directly. Internal to the protection package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace koruma {

// Decodes the UTF-8 character at s[i] and sets *n to its byte count. A byte
// that does not begin a valid sequence (overlong forms and surrogates
// included) is one character U+FFFD.
uint32_t utf8Coz(const std::string& s, size_t i, size_t* n);
// Appends the UTF-8 form of the code point.
void utf8Yaz(uint32_t cp, std::string* out);

// UTF-16 (as the Windows API gives it) to UTF-8. The text ends at its first
// zero unit or after n units; an unpaired surrogate becomes U+FFFD.
std::string utf16den(const char16_t* s, size_t n);

// UTF-8 to UTF-16; bytes that are not valid UTF-8 become U+FFFD.
std::u16string utf16ya(const std::string& s);

// Number of UTF-16 units of a UTF-8 text (a window title's length as Windows
// counts it).
size_t utf16Uzunluk(const std::string& s);

// The lower-casing of kucult without the trimming (process names).
std::string kucukHarf(const std::string& s);

// The module snapshot's retry rule: the system answers ERROR_BAD_LENGTH (24)
// while the process's module list changes under it; any other error is final.
inline constexpr uint32_t kKotuUzunluk = 24;
inline constexpr int kModulDenemeSayisi = 5;

// Calls dene() until it succeeds (returns 0), fails with another code than
// kKotuUzunluk, or has been called kModulDenemeSayisi times; returns the last
// code (0 on success).
template <class F>
uint32_t kotuUzunluktaYinele(F dene) {
  uint32_t kod = 0;
  for (int i = 0; i < kModulDenemeSayisi; ++i) {
    kod = dene();
    if (kod != kKotuUzunluk) break;
  }
  return kod;
}

}  // namespace koruma
