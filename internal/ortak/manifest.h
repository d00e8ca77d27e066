// The records of the signed update manifest, the safe-path rule for manifest
// paths and the file digest. Shared by the launcher and the owner's patch server.
//
// Reading rules for all three records: keys matched without regard to letter
// case, unknown keys ignored, null taken as empty, a value of the wrong JSON type
// makes the whole record unreadable. Writing: "baslatici", "yasak", "izinliDll"
// and "yasakliMakine" are left out when empty; every other key is written.
// Thread-safety: pure functions and plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ortak/hata.h"

namespace ortak {

// One file entry.
struct Dosya {
  std::string Yol;     // "yol": relative path with "/" separators
  int64_t Boyut = 0;   // "boyut": exact size in bytes
  std::string Sha256;  // "sha256": 64 lower-case hex characters
  bool operator==(const Dosya&) const = default;
};

struct Manifest {
  std::string Surum;                   // "surum"
  std::vector<std::string> Haberler;   // "haberler"
  std::vector<Dosya> Dosyalar;         // "dosyalar"
  std::vector<std::string> Sil;        // "sil"
  std::optional<Dosya> Baslatici;      // "baslatici", absent: no self-update
  // The protection fields keep "not carried" (nullopt) apart from "empty list".
  std::optional<std::vector<std::string>> Yasak;          // "yasak"
  std::optional<std::vector<std::string>> IzinliDLL;      // "izinliDll"
  std::optional<std::vector<std::string>> YasakliMakine;  // "yasakliMakine"
  bool operator==(const Manifest&) const = default;
};

// The signed envelope: the manifest's JSON text and its Ed25519 signature over
// the UTF-8 bytes of that text, in standard Base64.
struct Zarf {
  std::string Manifest;  // "manifest"
  std::string Imza;      // "imza"
};

Hata ZarfOku(std::string_view json, Zarf* z);
std::string ZarfYaz(const Zarf& z);
Hata ManifestOku(std::string_view json, Manifest* m);
std::string ManifestYaz(const Manifest& m);

// The safe-path rule for manifest paths: not empty, at most 220 bytes, none of
// \ : * ? " < > |, no leading or trailing "/", and every "/"-separated segment
// non-empty, not "." or "..", not ending with "." or a space, without control
// characters (code below 32).
bool GuvenliYol(std::string_view yol);

// SHA-256 of the whole file as 64 lower-case hex characters, and the number of
// bytes read. On error the digest is empty.
Hata DosyaSha(const std::string& yol, std::string* ozet, int64_t* okunan);

}  // namespace ortak
