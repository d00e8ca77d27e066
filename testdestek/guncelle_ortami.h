// GuncelleOrtami: a fixture for tests of the update run and the self-update: a
// launcher folder with "launcher.ini", a separate game folder, a test patch
// server and an engine whose system hooks record instead of acting (the game
// never runs unless a test says so, a restart and an exit are only noted).
// Header-only: only the launcher's test program includes it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/manifest.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {

class GuncelleOrtami : public testing::Test {
 public:
  GuncelleOrtami() { YeniOrtam(); }
  ~GuncelleOrtami() override { m.reset(); }

  // Fresh folders, server, engine and log capture (for tables of cases).
  void YeniOrtam() {
    m.reset();
    gunluk.reset();
    sunucu.reset();
    ayar = std::make_unique<testdestek::GeciciDizin>();
    oyun = std::make_unique<testdestek::GeciciDizin>();
    sunucu = std::make_unique<testdestek::SahteYamaSunucu>();
    calisanOyun.clear();
    oyunSorgusu = nullptr;
    yenidenBaslatmalar.clear();
    yenidenBaslatHatasi = ortak::Hata();
    cikislar.clear();
    ayarYaz("yama_adresi=" + sunucu->taban(), oyun->yol());
    motorKur(false);
    gunluk = std::make_unique<ortak::GunlukYakalayici>();
  }

  void ayarYaz(const std::string& adresSatiri, const std::string& oyunKlasoru) {
    ayar->yaz("launcher.ini", adresSatiri + "\r\noyun_klasoru=" + oyunKlasoru + "\r\n");
  }

  std::string exeYolu() const { return ayar->altYol("Dorvanix-Patcher.exe"); }

  // A new engine on the current settings; its hooks record.
  void motorKur(bool yenilendi) {
    m.reset();
    std::vector<uint8_t> pub;
    EXPECT_TRUE(ortak::HexCoz(testdestek::gelistirmeAcikAnahtar(), &pub));
    m = std::make_unique<Motor>(ayar->yol(), exeYolu(), pub, yenilendi);
    m->port = "45678";
    m->token = "jeton";
    m->kanca.oyunCalisiyor = [this](const std::string& ad) {
      if (oyunSorgusu) {
        oyunSorgusu();
        oyunSorgusu = nullptr;
      }
      return !calisanOyun.empty() && ad == calisanOyun;
    };
    m->kanca.yenidenBaslat = [this](const std::string& yol, const std::string& port, const std::string& token) {
      yenidenBaslatmalar.push_back({yol, port, token});
      yenidenBaslatDurumu = m->durum();
      return yenidenBaslatHatasi;
    };
    m->kanca.cik = [this](int kod) { cikislar.push_back(kod); };
    m->zaman.denemeBekleme = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    m->zaman.yenidenBaslatBekleme = std::chrono::milliseconds(1);
  }

  // The game-running test comes right before the first download: the server
  // starts misbehaving there, after the manifest was delivered.
  void oyunSorgusundaHal(testdestek::SahteYamaSunucu::Hal hal, int kez) {
    oyunSorgusu = [this, hal, kez] { sunucu->halAyarla(hal, kez); };
  }

  static ortak::Dosya giris(const std::string& yol, const std::string& icerik) {
    return ortak::Dosya{yol, static_cast<int64_t>(icerik.size()), ortak::Sha256Hex(icerik)};
  }

  using Dosyalar = std::vector<std::pair<std::string, std::string>>;  // path, content

  static ortak::Manifest manifest(const Dosyalar& dosyalar, const std::vector<std::string>& sil,
                                  const std::string& surum, const std::vector<std::string>& haberler = {}) {
    ortak::Manifest man;
    man.Surum = surum;
    man.Haberler = haberler;
    man.Sil = sil;
    for (const auto& [yol, icerik] : dosyalar) man.Dosyalar.push_back(giris(yol, icerik));
    return man;
  }

  // Serves the manifest and its files.
  void yayinla(const Dosyalar& dosyalar, const std::vector<std::string>& sil, const std::string& surum,
               const std::vector<std::string>& haberler = {}) {
    for (const auto& [yol, icerik] : dosyalar) sunucu->dosyaEkle(yol, icerik);
    sunucu->manifestAyarla(manifest(dosyalar, sil, surum, haberler));
  }

  // Called with status copies while the run goes on.
  void ilerlemeGozle(std::function<void(const Durum&)> f) { gozlemci = std::move(f); }

  // One update run through baslat, waited for.
  void calistir() {
    m->baslat();
    std::thread izleyici;
    if (gozlemci) {
      izleyici = std::thread([this] {
        while (m->calisiyorMu()) gozlemci(m->durum());
      });
    }
    m->bekle();
    if (izleyici.joinable()) izleyici.join();
  }

  std::vector<std::string> dosyaIstekleri() const {
    std::vector<std::string> s;
    for (const auto& k : sunucu->istekler()) {
      if (k.hedef.rfind("/dosya/", 0) == 0) s.push_back(k.hedef);
    }
    return s;
  }

  int istekSayisi(const std::string& hedef) const {
    int n = 0;
    for (const auto& k : sunucu->istekler()) n += k.hedef == hedef ? 1 : 0;
    return n;
  }

  // Part files and backups left anywhere in the game folder.
  std::vector<std::string> artiklar() const {
    std::vector<std::string> s;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(ortak::YolDan(oyun->yol()), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string ad = ortak::YolMetin(it->path().filename());
      auto biter = [&](const std::string& ek) {
        return ad.size() >= ek.size() && ad.compare(ad.size() - ek.size(), ek.size(), ek) == 0;
      };
      if (biter(".yama_part") || biter(".yama_eski")) s.push_back(ad);
    }
    return s;
  }

  struct YenidenBaslatma {
    std::string yol, port, token;
  };

  std::unique_ptr<testdestek::GeciciDizin> ayar;
  std::unique_ptr<testdestek::GeciciDizin> oyun;
  std::unique_ptr<testdestek::SahteYamaSunucu> sunucu;
  std::unique_ptr<Motor> m;
  std::unique_ptr<ortak::GunlukYakalayici> gunluk;

  std::string calisanOyun;  // the one name the game-running hook reports as running
  std::function<void()> oyunSorgusu;
  std::vector<YenidenBaslatma> yenidenBaslatmalar;
  Durum yenidenBaslatDurumu;
  ortak::Hata yenidenBaslatHatasi;
  std::vector<int> cikislar;
  std::function<void(const Durum&)> gozlemci;
};

}  // namespace baslatici
