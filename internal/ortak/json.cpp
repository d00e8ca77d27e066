/*
 * Implements the header's JSON rules on nlohmann::ordered_json. Writing dumps compactly, replacing
 * invalid UTF-8, and then runs kacisla over the dumped text. Reading parses without exceptions,
 * and every typed getter goes through JsonAnahtar, whose case-insensitive lookup rests on
 * HarfDuyarsizEsit. Each getter writes *out only after the value's type has been checked.
 */
#include "internal/ortak/json.h"

#include <limits>

namespace ortak {

namespace {

// Replaces the characters a browser could misread inside a script or page.
// Outside of strings none of them can appear in JSON, so a plain scan is safe.
std::string kacisla(const std::string& ham) {
  std::string s;
  s.reserve(ham.size() + 16);
  for (size_t i = 0; i < ham.size(); ++i) {
    char c = ham[i];
    if (c == '<') {
      s += "\\u003c";
    } else if (c == '>') {
      s += "\\u003e";
    } else if (c == '&') {
      s += "\\u0026";
    } else if (c == '\xE2' && i + 2 < ham.size() && ham[i + 1] == '\x80' &&
               (ham[i + 2] == '\xA8' || ham[i + 2] == '\xA9')) {
      // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9. Adding 2 to i skips the two
      // continuation bytes already handled here.
      s += ham[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      s += c;
    }
  }
  return s;
}

}  // namespace

std::string JsonYaz(const Json& j) {
  // Indent -1 gives compact output and false keeps non-ASCII as UTF-8. error_handler_t::replace
  // turns invalid UTF-8 into U+FFFD instead of throwing.
  return kacisla(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string JsonMetin(std::string_view s) { return JsonYaz(Json(std::string(s))); }

std::optional<Json> JsonOku(std::string_view metin) {
  // With allow_exceptions false, malformed text, including text left over after the value, yields
  // a discarded value instead of an exception.
  Json j = Json::parse(metin.begin(), metin.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

bool HarfDuyarsizEsit(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const Json* JsonAnahtar(const Json& nesne, std::string_view ad) {
  if (!nesne.is_object()) return nullptr;
  const Json* bulunan = nullptr;
  // An exact match returns at once; otherwise the loop keeps the last case-insensitive match. With
  // keys "Yol" then "YOL", a lookup of "yol" gives the value of "YOL".
  for (auto it = nesne.begin(); it != nesne.end(); ++it) {
    if (it.key() == ad) return &it.value();
    if (HarfDuyarsizEsit(it.key(), ad)) bulunan = &it.value();
  }
  return bulunan;
}

bool JsonAlMetin(const Json& nesne, std::string_view ad, std::string* out) {
  const Json* d = JsonAnahtar(nesne, ad);
  if (d == nullptr || d->is_null()) return true;
  if (!d->is_string()) return false;
  *out = d->get<std::string>();
  return true;
}

bool JsonAlTamsayi(const Json& nesne, std::string_view ad, int64_t* out) {
  const Json* d = JsonAnahtar(nesne, ad);
  if (d == nullptr || d->is_null()) return true;
  // Unsigned values are checked first, and one above INT64_MAX fails rather than wrapping. A
  // floating value such as 1.5 fails is_number_integer.
  if (d->is_number_unsigned()) {
    uint64_t u = d->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    *out = static_cast<int64_t>(u);
    return true;
  }
  if (!d->is_number_integer()) return false;
  *out = d->get<int64_t>();
  return true;
}

bool JsonAlMantik(const Json& nesne, std::string_view ad, bool* out) {
  const Json* d = JsonAnahtar(nesne, ad);
  if (d == nullptr || d->is_null()) return true;
  if (!d->is_boolean()) return false;
  *out = d->get<bool>();
  return true;
}

bool JsonAlMetinListe(const Json& nesne, std::string_view ad,
                      std::optional<std::vector<std::string>>* out) {
  const Json* d = JsonAnahtar(nesne, ad);
  if (d == nullptr) return true;
  if (d->is_null()) {
    out->reset();
    return true;
  }
  if (!d->is_array()) return false;
  std::vector<std::string> liste;
  for (const Json& e : *d) {
    // A null element becomes an empty text instead of failing. *out is assigned only after every
    // element has passed, so a failed read leaves it unchanged.
    if (e.is_null()) {
      liste.emplace_back();
      continue;
    }
    if (!e.is_string()) return false;
    liste.push_back(e.get<std::string>());
  }
  *out = std::move(liste);
  return true;
}

}  // namespace ortak
