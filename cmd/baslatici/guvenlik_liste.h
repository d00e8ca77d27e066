// "guvenlik_liste.json": the manifest's protection fields and the address of the
// patch server that delivered them, kept for the next start and for the guard.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/koruma/koruma.h"
#include "internal/ortak/hata.h"

namespace baslatici {

using MetinListe = std::optional<std::vector<std::string>>;  // nullopt: not carried

struct korumaDosya {
  std::string Taban;
  MetinListe Yasak;
  MetinListe IzinliDLL;
  MetinListe YasakliMakine;
};

inline constexpr const char* kKorumaDosyasi = "guvenlik_liste.json";

// The built-in defaults, then the "yasak" entries, the "izinliDll" names and the
// "yasakliMakine" identifiers by the entry rules. The address takes no part; it
// is there so callers can hand over a whole korumaDosya.
koruma::Liste listeKur(const std::string& adres, const MetinListe& yasak, const MetinListe& izinliDll,
                       const MetinListe& yasakliMakine);
// Reads "guvenlik_liste.json" in klasor. Never fails: a missing or unreadable
// file, or one that is not a JSON object, gives the empty record. Keys match
// without regard to case; null and a value of the wrong type count as "not
// carried"; an array element that is not a text counts as an empty text.
korumaDosya listeOku(const std::string& klasor);
// The record from the file's text, by the same rules.
korumaDosya listeCoz(std::string_view metin);
// The file's text as listeYaz writes it.
std::string listeMetni(const std::string& adres, const MetinListe& yasak, const MetinListe& izinliDll,
                       const MetinListe& yasakliMakine);
// Writes "guvenlik_liste.json" in klasor in one write (0644): the four keys one
// a line indented by one blank, list elements by two, "[]" for an empty list,
// null for one not carried, no line feed after the closing brace. The lists are
// stored as given, neither normalised nor filtered. Returns the write's error.
ortak::Hata listeYaz(const std::string& klasor, const std::string& adres, const MetinListe& yasak,
                     const MetinListe& izinliDll, const MetinListe& yasakliMakine);

}  // namespace baslatici
