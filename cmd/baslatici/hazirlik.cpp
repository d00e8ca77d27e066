/*
 * Prepares the game client's pack folder before a start. For each of four account file names it
 * reads the file, creates it empty when it is absent, and empties it when its whole content is
 * exactly the empty-field marker. Every failure is logged, and the loop moves on to the next file.
 */
#include "cmd/baslatici/hazirlik.h"

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"

namespace baslatici {

namespace {
constexpr const char* kHesapDosyalari[] = {"hesap1.cfg", "hesap2.cfg", "hesap3.cfg", "hesap4.cfg"};
// Account fields with no values between their separators.
constexpr std::string_view kBosHesap = "|||";
}  // namespace

void istemciHazirla(const std::string& oyunDizin) {
  std::string pack = ortak::YolBirlestir(oyunDizin, "pack");
  if (!ortak::KlasorMu(pack)) return;
  for (const char* ad : kHesapDosyalari) {
    std::string yol = ortak::YolBirlestir(pack, ad);
    std::string icerik;
    ortak::Hata h = ortak::DosyaOku(yol, &icerik);
    // A missing file shows up as a failed read with h.yok(). Any other read error falls through to
    // the next branch.
    if (!h.ok() && h.yok()) {
      ortak::Hata y = ortak::DosyaYaz(yol, "");
      if (y.ok()) {
        ortak::Loglaf("pack/%s yoktu, bos olarak olusturuldu", ad);
      } else {
        ortak::Loglaf("%s olusturulamadi: %v", ad, y);
      }
      continue;
    }
    if (!h.ok()) {
      ortak::Loglaf("%s okunamadi: %v", ad, h);
      continue;
    }
    // The comparison is exact, so "|||\n" or any other content stays as it is.
    if (icerik == kBosHesap) {
      ortak::Hata y = ortak::DosyaYaz(yol, "");
      if (!y.ok()) ortak::Loglaf("%s temizlenemedi: %v", ad, y);
    }
  }
}

}  // namespace baslatici
