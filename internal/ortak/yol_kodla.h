// The encoding of manifest paths in download addresses ("/dosya/" + encoded
// path). The launcher encodes, the owner's patch server decodes.
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace ortak {

// One path segment: ASCII letters, digits and - _ . ~ stay; every other byte
// becomes "%XX" with upper-case hex digits (a space is "%20", "ş" is "%C5%9F").
std::string urlYol(std::string_view parca);

// Every "/"-separated segment encoded by urlYol; the "/" separators stay.
std::string yolKodla(std::string_view yol);

// The reverse of yolKodla for the server: "%XX" (either case) becomes its byte;
// false on a "%" not followed by two hex digits. "/" written as "%2F" decodes to
// "/" too, so callers check the result with GuvenliYol.
bool yolCoz(std::string_view kodlu, std::string* yol);

}  // namespace ortak
