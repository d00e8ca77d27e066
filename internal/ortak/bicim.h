// bicim: printf-like formatting with the verbs the log lines and error texts use:
//   %s  a text (or a number in decimal)
//   %d  a number in decimal
//   %v  a value's default text: an error's text or "<nil>", "true"/"false" for a
//       switch, a list as "[a b c]"
//   %q  a text in double quotes with backslash escapes (Go's strconv.Quote form)
//   %%  a literal percent sign
// A verb without a matching argument prints "%!v(MISSING)"; surplus arguments are
// ignored. Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/ortak/hata.h"

namespace ortak {

// One argument in the text forms the verbs may ask for.
struct BicimArg {
  std::string metin;  // %s, %v, %d
  bool metinMi = true;  // %q quotes texts; numbers and switches print as they are
};

BicimArg bicimArg(const std::string& s);
BicimArg bicimArg(std::string_view s);
BicimArg bicimArg(const char* s);
BicimArg bicimArg(bool b);
BicimArg bicimArg(const Hata& h);
BicimArg bicimArg(const std::vector<std::string>& liste);
BicimArg bicimArg(double d);
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
BicimArg bicimArg(T n) {
  return BicimArg{std::to_string(n), false};
}

std::string bicimUygula(std::string_view kalip, const std::vector<BicimArg>& argumanlar);

template <class... A>
std::string bicim(std::string_view kalip, const A&... argumanlar) {
  return bicimUygula(kalip, std::vector<BicimArg>{bicimArg(argumanlar)...});
}

// %q of a text: double quotes around it; backslash before every double quote and
// backslash; \a \b \f \n \r \t \v and \xNN for control bytes and bytes that are
// not valid UTF-8; \uNNNN for other characters that cannot be printed.
std::string tirnakla(std::string_view s);

// %v of a list of texts: "[a b c]".
std::string listeV(const std::vector<std::string>& liste);

}  // namespace ortak
