// JSON helpers on nlohmann::ordered_json with the rules the launcher's peers
// expect:
//  - writing escapes "<", ">" and "&" inside texts as \u003c, \u003e, \u0026 (and
//    U+2028, U+2029 as \u2028, \u2029), keeps other UTF-8 as it is and replaces
//    invalid UTF-8 by U+FFFD;
//  - reading matches keys without regard to letter case (an exact match wins,
//    else the last key that matches), ignores unknown keys, takes null as empty,
//    and reports a value of the wrong JSON type.
// Nothing here throws. Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ortak {

using Json = nlohmann::ordered_json;

// Compact JSON text of j (no blanks), with the escapes above.
std::string JsonYaz(const Json& j);

// One JSON text of s as it would stand inside JsonYaz's output, quotes included.
std::string JsonMetin(std::string_view s);

// Parses text; nullopt when it is not one well-formed JSON value.
std::optional<Json> JsonOku(std::string_view metin);

// The value of key `ad` in object `nesne`, matched as described above; nullptr
// when absent or when nesne is no object.
const Json* JsonAnahtar(const Json& nesne, std::string_view ad);

// Typed reads of one key. Absent or null: *out is left unchanged (the caller's
// default) and true is returned. A value of another type: false.
bool JsonAlMetin(const Json& nesne, std::string_view ad, std::string* out);
bool JsonAlTamsayi(const Json& nesne, std::string_view ad, int64_t* out);
bool JsonAlMantik(const Json& nesne, std::string_view ad, bool* out);
// A list of texts. Null sets *out to nullopt ("not carried"), absent leaves it.
// An element that is not a text makes the read fail.
bool JsonAlMetinListe(const Json& nesne, std::string_view ad,
                      std::optional<std::vector<std::string>>* out);

// ASCII letters compared without regard to case, other bytes exactly.
bool HarfDuyarsizEsit(std::string_view a, std::string_view b);

}  // namespace ortak
