// The launcher's version texts.
#pragma once

namespace baslatici {

// Printed in the start line, published in the status record and sent in reports.
inline constexpr const char* baslaticiSurum = "1.0";

// Printed right after the version in the start line; "-gelistirme" for builds
// that carry the development key.
#ifndef BASLATICI_SURUM_EKI
#define BASLATICI_SURUM_EKI ""
#endif
inline constexpr const char* surumEki = BASLATICI_SURUM_EKI;

// The built-in Ed25519 public key (64 hex characters), set by the build.
#ifndef BASLATICI_ACIK_ANAHTAR_METNI
#define BASLATICI_ACIK_ANAHTAR_METNI ""
#endif
inline constexpr const char* gomuluAnahtar = BASLATICI_ACIK_ANAHTAR_METNI;

// Current and older file names of the launcher.
inline constexpr const char* kBaslaticiAdi = "Dorvanix-Patcher.exe";
inline constexpr const char* kEskiBaslaticiAdi = "Quelsarn-Patcher.exe";
inline constexpr const char* kEskiAltKlasor = "RIDAZAR_UVOVUDA";

}  // namespace baslatici
