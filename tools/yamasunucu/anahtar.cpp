/*
 * Creates, loads and derives the public half of the 32-byte Ed25519 signing seed that is kept as
 * hex text. AnahtarUret draws random bytes, derives the public key and only then writes the file,
 * so a failed derivation leaves no file. AnahtarOku trims white space and accepts exactly 32
 * decoded bytes.
 */
#include "tools/yamasunucu/anahtar.h"

#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"

namespace yamasunucu {

ortak::Hata AcikAnahtarHex(const std::vector<uint8_t>& gizli, std::string* acikHex) {
  std::vector<uint8_t> acik;
  ortak::Hata h = ortak::Ed25519AcikAnahtar(gizli, &acik);
  if (!h.ok()) return h;
  *acikHex = ortak::HexYaz(acik);
  return ortak::Hata();
}

ortak::Hata AnahtarUret(const std::string& yol, std::string* acikHex) {
  // GizliDosyaYarat also refuses an existing path, so a file appearing between the two checks is
  // not replaced either.
  if (ortak::VarMi(yol)) return ortak::Hata::Yeni("anahtar dosyasi zaten var, uzerine yazilmaz: " + yol);
  std::vector<uint8_t> gizli(32);
  ortak::Hata h = ortak::RastgeleBayt(gizli.data(), gizli.size());
  if (h.ok()) h = AcikAnahtarHex(gizli, acikHex);
  if (h.ok()) h = GizliDosyaYarat(yol, ortak::HexYaz(gizli) + "\n");
  // The seed in memory is zeroed whether or not any step failed.
  std::fill(gizli.begin(), gizli.end(), 0);
  return h;
}

ortak::Hata AnahtarOku(const std::string& yol, std::vector<uint8_t>* gizli) {
  std::string metin;
  ortak::Hata h = ortak::DosyaOku(yol, &metin);
  if (!h.ok()) return h.sar("anahtar okunamadi");
  auto bosluk = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!metin.empty() && bosluk(metin.back())) metin.pop_back();
  size_t bas = 0;
  while (bas < metin.size() && bosluk(metin[bas])) ++bas;
  // A 62- or 66-character string decodes to 31 or 33 bytes and is rejected by the size check;
  // non-hex input fails HexCoz. Either way the output is cleared.
  if (!ortak::HexCoz(std::string_view(metin).substr(bas), gizli) || gizli->size() != 32) {
    gizli->clear();
    return ortak::Hata::Yeni("anahtar dosyasi gecersiz (64 onaltilik karakter bekleniyor): " + yol);
  }
  return ortak::Hata();
}

}  // namespace yamasunucu
