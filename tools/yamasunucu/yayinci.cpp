/*
 * Keeps the latest signed snapshot of the patch folder. guncelle lets one scan run at a time
 * through taramaMu_. It reuses a snapshot whose scan began after the request, or it scans and
 * calls imzala only when the manifest, file map or launcher differ. imzala signs the serialised
 * manifest, builds the envelope and swaps son_ under mu_, which also guards sonTaramaBasi_.
 * uyusmazlik makes the scanner forget one path so the next scan reads it again.
 */
#include "tools/yamasunucu/yayinci.h"

#include <algorithm>

#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/manifest.h"

namespace yamasunucu {

Yayinci::Yayinci(std::string klasor, std::vector<uint8_t> gizli)
    : tarayici_(std::move(klasor)), gizli_(std::move(gizli)) {}

// Overwrites the private seed with zeros before the vector releases its memory.
Yayinci::~Yayinci() { std::fill(gizli_.begin(), gizli_.end(), 0); }

std::shared_ptr<const Imzali> Yayinci::son() const {
  std::lock_guard<std::mutex> kilit(mu_);
  return son_;
}

void Yayinci::uyusmazlik(const std::string& tamYol) { tarayici_.unut(tamYol); }

ortak::Hata Yayinci::guncelle(std::shared_ptr<const Imzali>* out) {
  // Taken before waiting on taramaMu_, so a scan that another caller starts while this one waits
  // counts as fresh enough.
  auto istek = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> tarama(taramaMu_);
  {
    // A scan that began after this call was made already saw what this call
    // would see.
    std::lock_guard<std::mutex> kilit(mu_);
    // Example: a request at t=5 waits while a scan that began at t=6 publishes; that snapshot is
    // returned without scanning again.
    if (son_ && sonTaramaBasi_ > istek) {
      *out = son_;
      return ortak::Hata();
    }
  }
  auto bas = std::chrono::steady_clock::now();
  Kurulum k;
  ortak::Hata h = tarayici_.tara(&k);
  // out gets the previous snapshot, which is null if no scan has yet succeeded.
  if (!h.ok()) {
    *out = son();
    return h;
  }
  {
    std::lock_guard<std::mutex> kilit(mu_);
    // Recorded even when nothing changed, so callers queued behind this scan can reuse its result.
    sonTaramaBasi_ = bas;
    // When nothing differs, the same snapshot object is returned and no is not touched.
    if (son_ && son_->kurulum.manifest == k.manifest && son_->kurulum.dosyalar == k.dosyalar &&
        son_->kurulum.baslatici == k.baslatici) {
      *out = son_;
      return ortak::Hata();
    }
  }
  return imzala(std::move(k), out);
}

ortak::Hata Yayinci::imzala(Kurulum k, std::shared_ptr<const Imzali>* out) {
  auto yeni = std::make_shared<Imzali>();
  ortak::Zarf z;
  z.Manifest = ortak::ManifestYaz(k.manifest);
  std::vector<uint8_t> imza;
  ortak::Hata h = ortak::Ed25519Imzala(gizli_, z.Manifest, &imza);
  if (!h.ok()) {
    *out = son();
    return h.sar("manifest imzalanamadi");
  }
  z.Imza = ortak::Base64Yaz(imza);
  yeni->zarf = ortak::ZarfYaz(z);
  int64_t toplam = 0;
  for (const auto& d : k.manifest.Dosyalar) toplam += d.Boyut;
  bool ilk, ayniManifest;
  {
    std::lock_guard<std::mutex> kilit(mu_);
    ilk = !son_;
    ayniManifest = son_ && son_->kurulum.manifest == k.manifest;
    // The number rises only when the manifest differs; a change in dosyalar or baslatici alone
    // re-signs under the same number, e.g. 3 stays 3.
    yeni->no = son_ ? son_->no + (ayniManifest ? 0 : 1) : 1;
    yeni->kurulum = std::move(k);
    son_ = yeni;
  }
  const ortak::Manifest& m = yeni->kurulum.manifest;
  // Logged only when the manifest itself changed.
  if (!ayniManifest) ortak::Loglaf("manifest %s: surum %q, %d dosya, %d bayt, baslatici %s", ilk ? "hazir" : "yenilendi", m.Surum,
                m.Dosyalar.size(), toplam, m.Baslatici ? "var" : "yok");
  *out = yeni;
  return ortak::Hata();
}

}  // namespace yamasunucu
