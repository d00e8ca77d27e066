// The manifest fetch: the first address that delivers a validly signed
// envelope wins; a bad signature ends the fetch at once.
#include <algorithm>
#include <memory>

#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/bicim.h"
#include "internal/ortak/kripto.h"

namespace baslatici {

namespace {
constexpr size_t kManifestSiniri = 4194304;
}

Hata Motor::manifestAl(const std::vector<std::string>& adresler, ortak::Manifest* m, std::string* adres) {
  Hata son = Hata::Yeni("sunucu adresi yok");
  for (const std::string& a : adresler) {
    Istek istek;
    istek.adres = a + "/manifest";
    istek.sure = zaman.manifestSiniri;  // the whole exchange, body included
    int durum = 0;
    std::string govde;
    std::unique_ptr<Yanit> y;
    Hata h = istemci->gonder(istek, &y);
    if (!h.ok()) {
      son = h;
      continue;
    }
    durum = y->durum();
    // A longer body is cut at the limit; the cut text then fails as an envelope.
    Hata okuma;
    char tampon[16384];
    while (govde.size() < kManifestSiniri) {
      size_t n = 0;
      bool bitti = false;
      okuma = y->oku(tampon, std::min(sizeof tampon, kManifestSiniri - govde.size()), &n, &bitti);
      govde.append(tampon, n);
      if (!okuma.ok() || bitti) break;
    }
    y.reset();
    if (!okuma.ok() || durum != 200) {
      son = Hata::Yeni(ortak::bicim("%s: durum %d %v", a, durum, okuma));
      continue;
    }
    ortak::Zarf z;
    if (!ortak::ZarfOku(govde, &z).ok()) {
      son = Hata::Yeni(ortak::bicim("%s: gecersiz cevap", a));
      continue;
    }
    std::vector<uint8_t> imza;
    if (!ortak::Base64Coz(z.Imza, &imza) || imza.size() != 64 || !ortak::Ed25519Dogrula(pub, z.Manifest, imza)) {
      return ortak::imzaHatasi("imza dogrulanamadi: " + a);
    }
    ortak::Manifest okunan;
    if (!ortak::ManifestOku(z.Manifest, &okunan).ok()) {
      son = Hata::Yeni(ortak::bicim("%s: manifest okunamadi", a));
      continue;
    }
    *m = std::move(okunan);
    *adres = a;
    return Hata();
  }
  return son;
}

}  // namespace baslatici
