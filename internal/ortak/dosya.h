// Small file helpers shared by the launcher and the owner's tools. Paths are
// UTF-8 texts; on Windows they are turned into wide paths here, so no caller
// deals with code pages. Every error carries the operation and the path.
// Thread-safety: no shared state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "internal/ortak/hata.h"

namespace ortak {

// The platform's separator: '\\' on Windows, '/' elsewhere.
char YolAyirici();

// UTF-8 text <-> std::filesystem::path.
std::filesystem::path YolDan(std::string_view utf8);
std::string YolMetin(const std::filesystem::path& p);

// a joined with b by the platform's separator (b may hold '/' separators, which
// are turned into the platform's).
std::string YolBirlestir(std::string_view a, std::string_view b);

// The folder part of a path (lexical) and the last element.
std::string UstDizin(std::string_view yol);
std::string DosyaAdi(std::string_view yol);

struct DosyaBilgisi {
  bool var = false;
  bool klasor = false;
  int64_t boyut = 0;
};

// Information about what is at yol (links followed). A missing path is no error:
// var is false then.
Hata DosyaBilgiAl(std::string_view yol, DosyaBilgisi* bilgi);
bool VarMi(std::string_view yol);
bool KlasorMu(std::string_view yol);

// Reads the whole file. A missing file gives an error with yok() set.
Hata DosyaOku(std::string_view yol, std::string* icerik);

// Creates or replaces the file with icerik in one write; new files get 0644.
Hata DosyaYaz(std::string_view yol, std::string_view icerik);

// Removes a file or an empty folder. A missing path gives an error with yok().
Hata Sil(std::string_view yol);

// Renames eski to yeni, replacing a file at yeni.
Hata YenidenAdlandir(std::string_view eski, std::string_view yeni);

// Makes the folder with all missing parents (0755). An existing folder is fine.
Hata KlasorOlustur(std::string_view yol);

// Turns a std::error_code into our error, as "islem yol: system text".
Hata SistemHatasi(const std::string& islem, std::string_view yol, const std::error_code& ec);

}  // namespace ortak
