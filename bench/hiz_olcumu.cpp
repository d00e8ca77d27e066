// Speed and memory of the file digest and of one download, side by side with
// openssl and curl in the same run (Linux).
//
//   hiz_olcumu [--mib N] [--dizin FOLDER] [--sadece-indir]
//
// 1. Writes an N MiB file (default 1024) into a fresh folder under FOLDER
//    (default: the system's temporary folder) and reads it once, so every
//    reader below finds it in the page cache.
// 2. "openssl speed -evp sha256" for the single-core limit, then DosyaSha and
//    "openssl dgst -sha256" on the file (best of three each).
// 3. A loopback patch server (the test server) serves the file; the launcher's
//    indir, in a child process, and "curl -o" download it in turns (best of
//    two each). The peak resident memory of each child comes from wait4.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/akis.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/manifest.h"
#include "testdestek/sahte_yama_sunucu.h"
#include "testdestek/surec.h"

extern char** environ;

namespace {

using Saat = std::chrono::steady_clock;

double saniye(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }

struct Cocuk {
  bool tamam = false;
  double sure = 0;     // wall time
  double islemci = 0;  // user + system CPU time
  long tepeKiB = 0;
};

double tv(const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; }

// CPU time of this process so far.
double islemciZamani() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs a program, waits for it, and reports its wall time and peak memory.
Cocuk calistir(const std::vector<std::string>& arg, bool ciktiSustur) {
  std::vector<char*> argv;
  for (const std::string& a : arg) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t eylem;
  posix_spawn_file_actions_init(&eylem);
  if (ciktiSustur) posix_spawn_file_actions_addopen(&eylem, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Cocuk c;
  auto bas = Saat::now();
  if (posix_spawnp(&pid, argv[0], &eylem, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&eylem);
    return c;
  }
  posix_spawn_file_actions_destroy(&eylem);
  int durum = 0;
  rusage kullanim{};
  wait4(pid, &durum, 0, &kullanim);
  c.sure = saniye(bas);
  c.tamam = WIFEXITED(durum) && WEXITSTATUS(durum) == 0;
  c.tepeKiB = kullanim.ru_maxrss;
  c.islemci = tv(kullanim.ru_utime) + tv(kullanim.ru_stime);
  return c;
}

// "sha256   1710834.53k" -> bytes per second.
double opensslSpeed() {
  std::string c =
      testdestek::Calistir("/bin/sh", {"-c", "openssl speed -evp sha256 -bytes 1048576 -seconds 3"}, "", std::chrono::minutes(2)).cikti;
  size_t i = c.rfind("\nsha256");
  if (i == std::string::npos) return 0;
  return std::atof(c.c_str() + c.find_first_of("0123456789", i + 7)) * 1000.0;
}

bool dosyaUret(const std::string& yol, int64_t mib) {
  ortak::YazmaDosyasi f;
  if (!f.ac(yol, ortak::YazmaDosyasi::Kip::kesYarat).ok()) return false;
  std::vector<uint64_t> tampon(1 << 17);  // 1 MiB
  uint64_t x = 0x9e3779b97f4a7c15ull;
  for (int64_t i = 0; i < mib; ++i) {
    for (uint64_t& w : tampon) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      w = x;
    }
    if (!f.yaz(reinterpret_cast<const char*>(tampon.data()), tampon.size() * 8).ok()) return false;
  }
  return f.kapat().ok();
}

double mibSn(int64_t bayt, double sn) { return sn > 0 ? bayt / sn / (1024.0 * 1024.0) : 0; }

// Child mode: one indir into the part file; exit code 0 on success.
int indirCocuk(const std::string& adres, const std::string& part, int64_t boyut, const std::string& ozet) {
  std::string dizin = ortak::UstDizin(part);
  baslatici::Motor m(dizin, ortak::YolBirlestir(dizin, "Dorvanix-Patcher"), std::vector<uint8_t>(32), false);
  int64_t son = 0;
  auto bas = Saat::now();
  double aktarim = 0;
  ortak::Hata h = m.indir(adres, part, [&](int64_t n) {
    son = n;
    if (n == boyut) aktarim = saniye(bas);
  }, "bench.bin", boyut, ozet);
  std::fprintf(stderr, "  (indir: aktarim %.3f s, dogrulama dahil %.3f s)\n", aktarim, saniye(bas));
  if (!h.ok()) {
    std::fprintf(stderr, "indir: %s\n", h.metin().c_str());
    return 1;
  }
  return son == boyut ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--indir-cocuk") == 0) {
    return indirCocuk(argv[2], argv[3], std::atoll(argv[4]), argv[5]);
  }
  int64_t mib = 1024;
  bool shaOlc = true;
  std::string kok = std::filesystem::temp_directory_path().string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mib") == 0) mib = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--dizin") == 0) kok = argv[i + 1];
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sadece-indir") == 0) shaOlc = false;
  }
  const int64_t boyut = mib * 1024 * 1024;
  const std::string dizin = ortak::YolBirlestir(kok, "dorvanix_hiz_" + std::to_string(getpid()));
  (void)ortak::KlasorOlustur(dizin);
  const std::string dosya = ortak::YolBirlestir(dizin, "kaynak.bin");
  std::printf("dosya: %s (%lld MiB)\n", dosya.c_str(), static_cast<long long>(mib));
  if (!dosyaUret(dosya, mib)) {
    std::fprintf(stderr, "dosya yazilamadi\n");
    return 1;
  }
  std::string ozet;
  int64_t n = 0;
  (void)ortak::DosyaSha(dosya, &ozet, &n);  // warms the page cache

  // --- digest ---
  double sinir = shaOlc ? opensslSpeed() : 0;
  double enIyiSha = 1e9, enIyiShaCpu = 1e9;
  Cocuk enIyiDgst;
  enIyiDgst.sure = enIyiDgst.islemci = 1e9;
  for (int i = 0; i < (shaOlc ? 3 : 0); ++i) {
    auto bas = Saat::now();
    double cpu = islemciZamani();
    (void)ortak::DosyaSha(dosya, &ozet, &n);
    enIyiShaCpu = std::min(enIyiShaCpu, islemciZamani() - cpu);
    enIyiSha = std::min(enIyiSha, saniye(bas));
    Cocuk c = calistir({"openssl", "dgst", "-sha256", dosya}, true);
    if (c.tamam) {
      enIyiDgst.sure = std::min(enIyiDgst.sure, c.sure);
      enIyiDgst.islemci = std::min(enIyiDgst.islemci, c.islemci);
    }
  }
  if (shaOlc) {
    const double mib1 = 1024.0 * 1024.0;
    std::printf("\nSHA-256 (tek cekirdek; 'islemci' = kullanici+sistem CPU zamani, 'duvar' = gecen sure)\n");
    std::printf("  openssl speed -evp sha256 : %8.1f MiB/s islemci\n", sinir / mib1);
    std::printf("  DosyaSha                  : %8.1f MiB/s islemci (%.2fx openssl speed), %8.1f MiB/s duvar\n",
                mibSn(boyut, enIyiShaCpu), sinir > 0 ? boyut / enIyiShaCpu / sinir : 0, mibSn(boyut, enIyiSha));
    std::printf("  openssl dgst -sha256      : %8.1f MiB/s islemci, %8.1f MiB/s duvar\n",
                mibSn(boyut, enIyiDgst.islemci), mibSn(boyut, enIyiDgst.sure));
  }

  // --- download ---
  testdestek::SahteYamaSunucu sunucu;
  sunucu.diskDosyasiEkle("bench.bin", dosya);
  const std::string adres = sunucu.taban() + "/dosya/bench.bin";
  const std::string part = ortak::YolBirlestir(dizin, "bench.bin.yama_part");
  const std::string curlCikti = ortak::YolBirlestir(dizin, "curl.bin");
  Cocuk enIyiIndir, enIyiCurl;
  enIyiIndir.sure = enIyiCurl.sure = 1e9;
  char self[4096] = {0};
  ssize_t sl = readlink("/proc/self/exe", self, sizeof self - 1);
  if (sl <= 0) return 1;
  for (int i = 0; i < 2; ++i) {
    (void)ortak::Sil(part);
    Cocuk a = calistir({self, "--indir-cocuk", adres, part, std::to_string(boyut), ozet}, false);
    if (!a.tamam) std::fprintf(stderr, "indir basarisiz\n");
    if (a.tamam && a.sure < enIyiIndir.sure) enIyiIndir = a;
    (void)ortak::Sil(curlCikti);
    Cocuk c = calistir({"curl", "-s", "-o", curlCikti, adres}, false);
    if (c.tamam && c.sure < enIyiCurl.sure) enIyiCurl = c;
  }
  std::printf("\nIndirme (loopback, %lld MiB; sunucu bu programin icinde)\n", static_cast<long long>(mib));
  std::printf("  indir (ozet dahil) : %8.1f MiB/s duvar (%.3f s), islemci %.3f s, tepe bellek %.1f MiB\n",
              mibSn(boyut, enIyiIndir.sure), enIyiIndir.sure, enIyiIndir.islemci, enIyiIndir.tepeKiB / 1024.0);
  std::printf("  curl -o            : %8.1f MiB/s duvar (%.3f s), islemci %.3f s, tepe bellek %.1f MiB\n",
              mibSn(boyut, enIyiCurl.sure), enIyiCurl.sure, enIyiCurl.islemci, enIyiCurl.tepeKiB / 1024.0);
  std::printf("  oran indir/curl    : %.2f (duvar)\n", enIyiIndir.sure > 0 ? enIyiCurl.sure / enIyiIndir.sure : 0);

  std::error_code ec;
  std::filesystem::remove_all(dizin, ec);
  return 0;
}
