// The owner's signing key: an Ed25519 private seed of 32 bytes, kept as 64
// hexadecimal characters in a file of its own (by default "yama_anahtar.gizli"
// in the working folder) that only its owner may read. The private key is never
// logged or served; only its public half is printed.
// Thread-safety: no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/ortak/hata.h"

namespace yamasunucu {

inline constexpr const char* kAnahtarDosyasi = "yama_anahtar.gizli";

// Makes a new key pair and stores the private seed in yol, created with
// permission bits 0600. An existing file is never replaced: that is an error.
// On success *acikHex holds the public key as 64 lower-case hex characters.
ortak::Hata AnahtarUret(const std::string& yol, std::string* acikHex);

// Reads the private seed from yol (64 hex characters, white space around them
// allowed).
ortak::Hata AnahtarOku(const std::string& yol, std::vector<uint8_t>* gizli);

// The public half of a seed as 64 lower-case hex characters.
ortak::Hata AcikAnahtarHex(const std::vector<uint8_t>& gizli, std::string* acikHex);

// Creates the file with permission bits 0600, failing when anything exists at
// yol, and writes icerik. Platform file.
ortak::Hata GizliDosyaYarat(const std::string& yol, const std::string& icerik);

}  // namespace yamasunucu
