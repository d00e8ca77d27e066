// Change detection of an up-to-date game folder: how long the update run
// takes when nothing changed, next to the machine's SHA-256 limit and the
// plain command-line way of hashing the same folder.
//
// Builds a game folder of about 2 GiB in about 3,000 files under the
// temporary folder (many small files, some of tens of MiB, a few of hundreds),
// serves its manifest from the test patch server, warms the page cache, then
// times in the same run:
//   - Motor::calis on the folder (best of several runs),
//   - `openssl speed -evp sha256 -multi 2` (the two-core SHA-256 limit),
//   - `find DIR -type f -print0 | xargs -0 -P2 sha256sum`.
// The folder is removed at the end.
//
// Usage: guncelle_bench [MiB, default 2048] [runs, default 3]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/baslatici/guncelle.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_yama_sunucu.h"
#include "testdestek/surec.h"

namespace {

namespace fs = std::filesystem;
using Saat = std::chrono::steady_clock;

double saniye(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }

// Fills the buffer with a cheap pseudo-random pattern.
void doldur(std::vector<char>* b, uint64_t* x) {
  auto* p = reinterpret_cast<uint64_t*>(b->data());
  for (size_t i = 0; i < b->size() / 8; ++i) {
    *x ^= *x << 13;
    *x ^= *x >> 7;
    *x ^= *x << 17;
    p[i] = *x;
  }
}

// The sizes: a few files of hundreds of MiB, some of tens, the rest small.
std::vector<int64_t> boyutlar(int64_t toplamMiB) {
  const int64_t MiB = 1 << 20;
  const int64_t toplam = toplamMiB * MiB;
  std::vector<int64_t> s;
  for (int i = 0; i < 4; ++i) s.push_back(toplam * 10 / 100);  // 4 x ~205 MiB
  for (int i = 0; i < 24; ++i) s.push_back(toplam * 12 / 1000);  // 24 x ~25 MiB
  int64_t kalan = toplam - std::accumulate(s.begin(), s.end(), int64_t{0});
  const int kucukSayi = 2972;
  uint64_t x = 88172645463325252ull;
  std::vector<int64_t> kucuk;
  int64_t kucukToplam = 0;
  for (int i = 0; i < kucukSayi; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    int64_t b = 1024 + static_cast<int64_t>(x % 65536) * static_cast<int64_t>(x % 7 + 1);
    kucuk.push_back(b);
    kucukToplam += b;
  }
  for (int64_t b : kucuk) s.push_back(std::max<int64_t>(1, b * kalan / kucukToplam));
  return s;
}

// The combined rate of `openssl speed -evp sha256 -multi 2` for 16 KiB blocks,
// in bytes per second.
double opensslSiniri() {
  std::string c =
      testdestek::Calistir("/bin/sh", {"-c", "openssl speed -seconds 3 -evp sha256 -multi 2"}, "", std::chrono::minutes(2)).cikti;
  std::istringstream satirlar(c);
  std::string satir;
  double son = 0;
  while (std::getline(satirlar, satir)) {
    if (satir.rfind("sha256", 0) != 0 && satir.rfind("evp", 0) != 0) continue;
    std::istringstream s(satir);
    std::string parca, enSon;
    while (s >> parca) enSon = parca;
    if (!enSon.empty() && enSon.back() == 'k') son = std::atof(enSon.c_str()) * 1000.0;
  }
  return son;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t toplamMiB = argc > 1 ? std::atoll(argv[1]) : 2048;
  const int tekrar = argc > 2 ? std::atoi(argv[2]) : 3;

  fs::path kok = fs::temp_directory_path() / ("dorvanix_bench_guncelle_" + std::to_string(::getpid()));
  fs::path oyun = kok / "oyun";
  fs::create_directories(oyun);
  auto temizle = std::unique_ptr<void, std::function<void(void*)>>(reinterpret_cast<void*>(1), [&](void*) {
    std::error_code ec;
    fs::remove_all(kok, ec);
  });

  // The folder and its manifest.
  auto t = Saat::now();
  ortak::Manifest man;
  man.Surum = "bench";
  std::vector<int64_t> b = boyutlar(toplamMiB);
  std::vector<char> tampon(1 << 20);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  int64_t toplam = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    std::string yol = "d" + std::to_string(i % 40) + "/alt" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".dat";
    fs::create_directories((oyun / yol).parent_path());
    FILE* f = std::fopen((oyun / yol).c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "yazilamadi: %s\n", yol.c_str());
      return 1;
    }
    ortak::Sha256 h;
    for (int64_t kalan = b[i]; kalan > 0;) {
      doldur(&tampon, &x);
      size_t n = static_cast<size_t>(std::min<int64_t>(kalan, static_cast<int64_t>(tampon.size())));
      std::fwrite(tampon.data(), 1, n, f);
      h.ekle(tampon.data(), n);
      kalan -= static_cast<int64_t>(n);
    }
    std::fclose(f);
    man.Dosyalar.push_back({yol, b[i], h.hex()});
    toplam += b[i];
  }
  std::printf("klasor: %zu dosya, %.2f GiB, %.1f s\n", b.size(), toplam / double(1 << 30), saniye(t));

  testdestek::SahteYamaSunucu sunucu;
  sunucu.manifestAyarla(man);
  std::string ayarDizin = ortak::YolMetin(kok);
  ortak::Hata h = ortak::DosyaYaz(ortak::YolMetin(kok / "launcher.ini"),
                                  "yama_adresi=" + sunucu.taban() + "\noyun_klasoru=" + ortak::YolMetin(oyun) + "\n");
  if (!h.ok()) return 1;
  std::vector<uint8_t> pub;
  ortak::HexCoz(testdestek::gelistirmeAcikAnahtar(), &pub);
  baslatici::Motor m(ayarDizin, ortak::YolMetin(kok / "Dorvanix-Patcher"), pub, false);
  m.kanca.oyunCalisiyor = [](const std::string&) { return false; };

  // One untimed run warms the page cache.
  m.calis();
  if (m.durum().Asama != "hazir" || m.durum().Mesaj != "Oyun güncel. İyi eğlenceler!") {
    std::fprintf(stderr, "beklenmeyen sonuc: %s %s\n", m.durum().Asama.c_str(), m.durum().Mesaj.c_str());
    return 1;
  }
  double enIyi = 1e9;
  for (int i = 0; i < tekrar; ++i) {
    t = Saat::now();
    m.calis();
    enIyi = std::min(enIyi, saniye(t));
  }
  const double calisHizi = toplam / enIyi;

  const double sinir = opensslSiniri();

  t = Saat::now();
  std::string komut = "find '" + oyun.string() + "' -type f -print0 | xargs -0 -P2 sha256sum > /dev/null";
  if (std::system(komut.c_str()) != 0) std::fprintf(stderr, "sha256sum komutu basarisiz\n");
  const double shaSure = saniye(t);

  std::printf("calis (en iyi %d): %.3f s, %.0f MB/s\n", tekrar, enIyi, calisHizi / 1e6);
  std::printf("openssl speed -evp sha256 -multi 2 (16 KiB): %.0f MB/s -> oran %.2f (hedef >= 0.75)\n", sinir / 1e6,
              sinir > 0 ? calisHizi / sinir : 0.0);
  std::printf("find | xargs -P2 sha256sum: %.3f s, %.0f MB/s -> calis %.2fx daha hizli (hedef >= 3)\n", shaSure,
              toplam / shaSure / 1e6, shaSure / enIyi);
  return 0;
}
