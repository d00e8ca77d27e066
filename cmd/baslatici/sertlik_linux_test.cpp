// Fault injection into the update run of the real launcher: a copy of the
// built program is killed with SIGKILL at random moments of many update runs
// (while it downloads and while it swaps files in), started again, and after
// each restart the run must end ready with every file's digest right and no
// part file or backup left behind.
//
// The test takes a few minutes. Set DORVANIX_UZUN_ATLA=1 to skip it, or
// DORVANIX_OLDURME=<n> to run n kills instead of 100.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/manifest.h"
#include "testdestek/destek.h"
#include "testdestek/klasor_izleyici_linux.h"
#include "testdestek/sahte_yama_sunucu.h"
#include "testdestek/surec.h"

namespace baslatici {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

// Content that differs in every 8 bytes, so a wrong offset shows in the digest.
std::string desen(size_t n, uint64_t tohum) {
  std::string s(n, '\0');
  uint64_t x = 0x9E3779B97F4A7C15ull ^ (tohum * 0xBF58476D1CE4E5B9ull);
  for (size_t i = 0; i < n; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    for (size_t j = 0; j < 8 && i + j < n; ++j) s[i + j] = static_cast<char>(x >> (8 * j));
  }
  return s;
}

TEST(OldurmeDenemesi, RastgeleAnlardaOldurulenGuncellemeHepHazirdaBiter) {
  if (const char* e = std::getenv("DORVANIX_UZUN_ATLA"); e && std::string(e) == "1") {
    GTEST_SKIP() << "DORVANIX_UZUN_ATLA=1";
  }
  int kacKez = 100;
  if (const char* e = std::getenv("DORVANIX_OLDURME")) kacKez = std::max(1, std::atoi(e));
  constexpr int kDosya = 20;
  constexpr int kDegisen = 6;  // files changed per version

  testdestek::GeciciDizin kok;
  const std::string bdizin = kok.altYol("baslatici");
  const std::string oyun = kok.altYol("oyun");
  ASSERT_TRUE(ortak::KlasorOlustur(bdizin).ok());
  ASSERT_TRUE(ortak::KlasorOlustur(oyun).ok());
  const std::string exe = ortak::YolBirlestir(bdizin, "Dorvanix-Patcher");
  {
    std::error_code ec;
    fs::copy_file(testdestek::programYolu("Dorvanix-Patcher"), exe, ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::permissions(exe, fs::perms(0755), ec);
  }
  testdestek::SahteYamaSunucu sunucu;
  kok.yaz("baslatici/launcher.ini",
          "yama_adresi=" + sunucu.taban() + "\noyun_klasoru=" + oyun + "\notomatik_baslat=0\n");

  // Sizes from 64 KiB up to 2 MiB, growing geometrically; several files
  // change with every version.
  std::vector<size_t> boyut(kDosya);
  for (int i = 0; i < kDosya; ++i) {
    boyut[static_cast<size_t>(i)] = static_cast<size_t>(65536.0 * std::pow(32.0, i / double(kDosya - 1)));
  }
  std::vector<std::string> icerik(kDosya);
  auto ad = [](int i) { return "d" + std::to_string(i) + ".bin"; };
  std::mt19937_64 rnd(20261216);
  auto yayinla = [&](int surum, const std::vector<int>& degisen) {
    for (int i : degisen) {
      icerik[static_cast<size_t>(i)] = desen(boyut[static_cast<size_t>(i)], uint64_t(surum) * 1000 + uint64_t(i));
      sunucu.dosyaEkle(ad(i), icerik[static_cast<size_t>(i)]);
    }
    ortak::Manifest man;
    man.Surum = "v" + std::to_string(surum);
    for (int i = 0; i < kDosya; ++i) {
      const std::string& c = icerik[static_cast<size_t>(i)];
      man.Dosyalar.push_back({ad(i), static_cast<int64_t>(c.size()), ortak::Sha256Hex(c)});
    }
    sunucu.manifestAyarla(man);
  };

  const std::string gunlukYolu = ortak::YolBirlestir(oyun, "launcher.log");
  auto gunlukBoyu = [&]() -> size_t {
    std::error_code ec;
    auto n = fs::file_size(gunlukYolu, ec);
    return ec ? 0 : static_cast<size_t>(n);
  };
  auto gunlukten = [&](size_t ofset) {
    std::string g;
    (void)ortak::DosyaOku(gunlukYolu, &g);
    return ofset < g.size() ? g.substr(ofset) : std::string();
  };
  auto bittiMi = [](const std::string& g, int surum) {
    const std::string s = "(surum v" + std::to_string(surum) + ")";
    return g.find("dosya guncellendi " + s) != std::string::npos || g.find("her sey guncel " + s) != std::string::npos;
  };
  auto baslat = [&] {
    return std::make_unique<testdestek::ArkaPlan>(exe, std::vector<std::string>{"-pencere=false"}, bdizin);
  };
  // Runs the launcher until the run of this version has ended; its time.
  auto sonunaKadar = [&](int surum, std::chrono::milliseconds* sure) {
    const size_t ofset = gunlukBoyu();
    const auto bas = Saat::now();
    auto p = baslat();
    if (!p->basladi()) return false;
    const auto son = bas + 60s;
    std::string g;
    while (Saat::now() < son) {
      g = gunlukten(ofset);
      if (bittiMi(g, surum) || g.find("HATA [") != std::string::npos) break;
      std::this_thread::sleep_for(10ms);
    }
    *sure = std::chrono::duration_cast<std::chrono::milliseconds>(Saat::now() - bas);
    p->oldur();
    EXPECT_TRUE(bittiMi(g, surum)) << "v" << surum << ":\n" << g;
    return bittiMi(g, surum);
  };

  std::vector<int> herkes(kDosya);
  for (int i = 0; i < kDosya; ++i) herkes[static_cast<size_t>(i)] = i;
  yayinla(0, herkes);
  std::chrono::milliseconds sure{0};
  ASSERT_TRUE(sonunaKadar(0, &sure));

  int indirirken = 0, yerlestirirken = 0, sonra = 0, bozuk = 0, artik = 0;
  std::chrono::milliseconds enUzun{0};
  const auto basla = Saat::now();
  for (int k = 1; k <= kacKez; ++k) {
    std::vector<int> degisen = herkes;
    std::shuffle(degisen.begin(), degisen.end(), rnd);
    degisen.resize(kDegisen);
    yayinla(k, degisen);

    // The kill: at a random time within the last run's length, or at the first
    // write of a part file, or at the first backup of the swap.
    const int kip = static_cast<int>(rnd() % 4);
    const size_t ofset = gunlukBoyu();
    {
      testdestek::KlasorIzleyici izle(oyun, IN_MODIFY | IN_MOVED_TO | IN_CREATE);
      auto p = baslat();
      ASSERT_TRUE(p->basladi());
      if (kip <= 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(rnd() % static_cast<uint64_t>(sure.count() + 1)));
      } else if (kip == 2) {
        izle.bekle(".yama_part", 20s);
        std::this_thread::sleep_for(std::chrono::milliseconds(rnd() % 50));
      } else {
        izle.bekle(".yama_eski", 20s);
      }
      kill(static_cast<pid_t>(p->pid()), SIGKILL);
      int kod = 0;
      ASSERT_TRUE(p->bekle(10s, &kod));
    }
    // Where the kill landed, from what the killed run logged and left.
    const std::string g = gunlukten(ofset);
    bool eskiVar = false, partVar = false;
    for (const auto& e : fs::directory_iterator(oyun)) {
      eskiVar = eskiVar || e.path().string().ends_with(".yama_eski");
      partVar = partVar || e.path().string().ends_with(".yama_part");
    }
    if (bittiMi(g, k)) {
      ++sonra;
    } else if (eskiVar) {
      ++yerlestirirken;
    } else {
      ++indirirken;
    }
    (void)partVar;

    ASSERT_TRUE(sonunaKadar(k, &sure)) << "after kill " << k;
    enUzun = std::max(enUzun, sure);
    for (int i = 0; i < kDosya; ++i) {
      std::string ozet;
      int64_t n = 0;
      const std::string yol = ortak::YolBirlestir(oyun, ad(i));
      if (!ortak::DosyaSha(yol, &ozet, &n).ok() || ozet != ortak::Sha256Hex(icerik[static_cast<size_t>(i)])) {
        ++bozuk;
        ADD_FAILURE() << "kill " << k << ": " << ad(i) << " has the wrong content";
      }
    }
    for (const auto& e : fs::directory_iterator(oyun)) {
      const std::string yol = e.path().string();
      if (yol.ends_with(".yama_part") || yol.ends_with(".yama_eski")) {
        ++artik;
        ADD_FAILURE() << "kill " << k << ": left behind: " << yol;
      }
    }
    if (bozuk > 0 || artik > 0) break;
  }
  const auto toplam = std::chrono::duration_cast<std::chrono::seconds>(Saat::now() - basla);
  std::cout << "[ olcum    ] " << kacKez << " calisma oldurulup yeniden baslatildi: indirirken " << indirirken
            << ", yerlestirirken " << yerlestirirken << ", is bittikten sonra " << sonra << "; bozuk dosya "
            << bozuk << ", artik dosya " << artik << "; en uzun tamamlama " << enUzun.count() << " ms, toplam "
            << toplam.count() << " s\n";
  EXPECT_EQ(bozuk, 0);
  EXPECT_EQ(artik, 0);
}

}  // namespace
}  // namespace baslatici
