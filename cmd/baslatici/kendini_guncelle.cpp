// Self-update: download the launcher named by the manifest next to the running
// one, swap the two files, start the new one on the same local address and end
// this process. Every failure puts the running executable back at its path.
#include <filesystem>
#include <system_error>
#include <thread>

#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"

namespace baslatici {

// On success the process ends through kanca.cik and this does not return; a
// test that records the exit instead gets success back.
Hata Motor::kendiniGuncelle(const std::string& taban, const ortak::Dosya& giris) {
  const std::string yeni = exe + ".yeni";
  const std::string eski = exe + ".eski";
  auto adDegistir = [this](const std::string& a, const std::string& b) {
    return kanca.yenidenAdlandir ? kanca.yenidenAdlandir(a, b) : ortak::YenidenAdlandir(a, b);
  };

  // A stale ".yeni" would be resumed; the launcher is always fetched whole.
  (void)ortak::Sil(yeni);
  Hata h = indir(taban + "/baslatici", yeni, [](int64_t) {}, giris.Yol, giris.Boyut, giris.Sha256);
  if (!h.ok()) {
    (void)ortak::Sil(yeni);
    return h;
  }

  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(ortak::YolDan(exe), ec);
  if (!ec) std::filesystem::permissions(ortak::YolDan(yeni), st.permissions(), ec);

  (void)ortak::Sil(eski);
  h = adDegistir(exe, eski);
  if (!h.ok()) {
    (void)ortak::Sil(yeni);
    return h;
  }
  h = adDegistir(yeni, exe);
  if (!h.ok()) {
    (void)adDegistir(eski, exe);
    return h;
  }
  h = kanca.yenidenBaslat(exe, port, token);
  if (!h.ok()) {
    (void)ortak::Sil(exe);
    (void)adDegistir(eski, exe);
    return h;
  }

  ortak::Logla("baslatici guncellendi, yeni surum calistirildi");
  std::this_thread::sleep_for(zaman.yenidenBaslatBekleme);
  kanca.cik(0);
  return Hata();
}

}  // namespace baslatici
