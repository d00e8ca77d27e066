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

// Defaults plus the three lists' entries.
koruma::Liste listeKur(const std::string& adres, const MetinListe& yasak, const MetinListe& izinliDll,
                       const MetinListe& yasakliMakine);
// Never fails: anything unreadable gives the empty record.
korumaDosya listeOku(const std::string& klasor);
// The record from the file's text, by the same rules.
korumaDosya listeCoz(std::string_view metin);
// The file's text as listeYaz writes it.
std::string listeMetni(const std::string& adres, const MetinListe& yasak, const MetinListe& izinliDll,
                       const MetinListe& yasakliMakine);
ortak::Hata listeYaz(const std::string& klasor, const std::string& adres, const MetinListe& yasak,
                     const MetinListe& izinliDll, const MetinListe& yasakliMakine);

}  // namespace baslatici
