// One file download into its part file: resume, progress, inactivity limit,
// size and digest check.
#include <memory>

#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/akis.h"
#include "internal/ortak/bicim.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

namespace {

constexpr size_t kTampon = 131072;

// The bytes of an earlier attempt that this one keeps. A part file that is
// empty, or already as large as the whole file, cannot be resumed and goes.
int64_t devamNoktasi(const std::string& partYol, int64_t boyut) {
  ortak::DosyaBilgisi b;
  if (!ortak::DosyaBilgiAl(partYol, &b).ok() || !b.var || b.klasor) return 0;
  if (b.boyut == 0 || b.boyut >= boyut) {
    (void)ortak::Sil(partYol);
    return 0;
  }
  return b.boyut;
}

Hata dogrulanamadi(int64_t bulunan, int64_t beklenen) {
  return Hata::Yeni(ortak::bicim("dosya dogrulanamadi (boyut %d/%d)", bulunan, beklenen));
}

}  // namespace

Hata Motor::indir(const std::string& adres, const std::string& partYol,
                  const std::function<void(int64_t)>& ilerleme, const std::string& yol, int64_t boyut,
                  const std::string& ozet) {
  const int64_t ofset = devamNoktasi(partYol, boyut);
  Istek istek;
  istek.adres = adres;
  if (ofset > 0) istek.basliklar.emplace_back("Range", ortak::bicim("bytes=%d-", ofset));

  std::unique_ptr<Yanit> y;  // closed on every way out
  Hata h = istemci->gonder(istek, &y);
  if (!h.ok()) return h;

  ortak::YazmaDosyasi f;
  int64_t sayac = 0;
  if (y->durum() == 200) {
    h = f.ac(partYol, ortak::YazmaDosyasi::Kip::kesYarat);
  } else if (y->durum() == 206) {
    // Never created here: a 206 without a part file to continue cannot be right.
    h = f.ac(partYol, ortak::YazmaDosyasi::Kip::sonaEkle);
    sayac = ofset;
  } else {
    return Hata::Yeni(ortak::bicim("sunucu cevabi: %d", y->durum()));
  }
  if (!h.ok()) return ortak::diskHatasi(h);

  // The watchdog: a read that waits longer than this for data is cancelled and
  // the part file is kept for resuming.
  y->hareketsizlikAyarla(zaman.hareketsizlik);
  std::unique_ptr<char[]> tampon(new char[kTampon]);
  for (;;) {
    size_t n = 0;
    bool bitti = false;
    Hata okuma = y->oku(tampon.get(), kTampon, &n, &bitti);
    if (n > 0) {
      const int64_t yeniSayac = sayac + static_cast<int64_t>(n);
      if (yeniSayac > boyut) {
        // More than the manifest's size: a broken or hostile server would fill
        // the disk, so the transfer stops here.
        (void)f.kapat();
        (void)ortak::Sil(partYol);
        return dogrulanamadi(yeniSayac, boyut);
      }
      h = f.yaz(tampon.get(), n);
      if (!h.ok()) {
        (void)f.kapat();
        return ortak::diskHatasi(h);
      }
      sayac = yeniSayac;
      if (ilerleme) ilerleme(sayac);
    }
    if (!okuma.ok()) {
      (void)f.kapat();
      return okuma;
    }
    if (bitti) break;
  }

  h = f.kapat();
  if (!h.ok()) return ortak::diskHatasi(h);
  std::string bulunan;
  int64_t okunan = 0;
  h = ortak::DosyaSha(partYol, &bulunan, &okunan);
  if (!h.ok()) return ortak::diskHatasi(h);
  if (okunan == boyut && bulunan == ozet) return Hata();
  (void)ortak::Sil(partYol);
  return dogrulanamadi(okunan, boyut);
}

}  // namespace baslatici
