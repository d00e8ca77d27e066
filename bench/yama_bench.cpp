// Benchmarks of the patch server:
//  1. N launchers (default 16) downloading the same file (default 256 MiB) at
//     once from YamaSunucu, and the same from nginx serving the exported static
//     folder: total throughput of each, their ratio, and YamaSunucu's peak
//     memory (VmHWM);
//  2. a rescan of an unchanged folder of 2 GiB.
// Each client does what a launcher does: fetch the manifest, then stream the
// file in 128 KiB reads through SHA-256 and compare the digest.
//
//   yama_bench [-mib 256] [-istemci 16] [-tarama-gib 2]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"
#include "testdestek/surec.h"
#include "tools/yamasunucu/klasor.h"
#include "tools/yamasunucu/nginx_ortam.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Saat = std::chrono::steady_clock;

namespace {

// One launcher-like download; returns the digest ("" on failure).
std::string indir(uint16_t port, const std::string& hedef) {
  // Each call owns its own io_context and stream, so the client threads in olc share no network
  // state.
  asio::io_context io;
  beast::tcp_stream s(io);
  beast::error_code ec;
  // al connects, sends one GET with keep-alive off and passes each body chunk to govdeIsle; it
  // returns false on a network error or any status other than 200.
  auto al = [&](const std::string& yol, auto&& govdeIsle) -> bool {
    s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return false;
    http::request<http::empty_body> req{http::verb::get, yol, 11};
    req.set(http::field::host, "127.0.0.1");
    req.keep_alive(false);
    http::write(s, req, ec);
    if (ec) return false;
    beast::flat_buffer b;
    // buffer_body lets the parser write the body straight into tampon instead of holding the whole
    // file; body_limit(none) lifts the parser's default size cap so bodies of hundreds of MiB are
    // accepted.
    http::response_parser<http::buffer_body> p;
    p.body_limit(boost::none);
    http::read_header(s, b, p, ec);
    if (ec || p.get().result_int() != 200) return false;
    std::vector<char> tampon(128 * 1024);
    // Each pass points the body at the 128 KiB buffer; read stops with need_buffer once it is
    // full, which is cleared here as a normal pause.
    while (!p.is_done()) {
      p.get().body().data = tampon.data();
      p.get().body().size = tampon.size();
      http::read(s, b, p, ec);
      if (ec == http::error::need_buffer) ec = {};
      if (ec) return false;
      // Bytes filled are the buffer size minus what the parser left unused, e.g. 131072 - 0 for a
      // full buffer.
      govdeIsle(tampon.data(), tampon.size() - p.get().body().size);
    }
    s.socket().close(ec);
    return true;
  };
  std::string manifest;
  // The manifest is fetched as a launcher would, but its contents are not checked.
  if (!al("/manifest", [&](const char* v, size_t n) { manifest.append(v, n); })) return "";
  ortak::Sha256 sha;
  // The digest is fed chunk by chunk as the body streams, so the file never sits whole in memory.
  if (!al(hedef, [&](const char* v, size_t n) { sha.ekle(v, n); })) return "";
  return sha.hex();
}

// Total throughput in MiB/s of n clients at once; 0 when one failed.
double olc(uint16_t port, int n, int64_t boyut, const std::string& ozet) {
  // One slot per thread; each thread writes only its own index, and all are joined before the
  // slots are read.
  std::vector<std::string> sonuc(n);
  auto bas = Saat::now();
  std::vector<std::thread> isler;
  for (int i = 0; i < n; ++i) isler.emplace_back([&, i] { sonuc[i] = indir(port, "/dosya/paket.bin"); });
  for (auto& t : isler) t.join();
  // The time spans from before the first thread starts until the last join, e.g. 16 clients of 256
  // MiB finishing in 8 s give 512 MiB/s.
  double sn = std::chrono::duration<double>(Saat::now() - bas).count();
  for (const auto& s : sonuc) {
    // An empty digest from a failed download or a wrong one makes the whole round 0, which the
    // caller's max over two rounds then passes over unless both fail.
    if (s != ozet) {
      std::cerr << "indirme basarisiz veya ozet yanlis\n";
      return 0;
    }
  }
  return static_cast<double>(boyut) * n / (1024.0 * 1024.0) / sn;
}

// VmHWM is the process's peak resident memory in kB; -1 when the status file or the line cannot be
// read.
int64_t tepeBellekKiB(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string satir;
  while (std::getline(f, satir)) {
    // substr(6) skips "VmHWM:"; stoll skips the leading blanks and stops at " kB".
    if (satir.rfind("VmHWM:", 0) == 0) return std::stoll(satir.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t mib = 256;
  int istemci = 16;
  int64_t taramaGib = 2;
  // Flags are read in pairs, so a flag without a value at the end is ignored, as are unknown
  // flags.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "-mib") mib = std::stoll(argv[i + 1]);
    if (a == "-istemci") istemci = std::stoi(argv[i + 1]);
    if (a == "-tarama-gib") taramaGib = std::stoll(argv[i + 1]);
  }
  testdestek::GeciciDizin d;
  int64_t boyut = mib * 1024 * 1024;
  {
    (void)ortak::KlasorOlustur(d.altYol("YAMA/oyun"));
    std::ofstream f(ortak::YolDan(d.altYol("YAMA/oyun/paket.bin")), std::ios::binary);
    std::vector<uint8_t> parca(4 << 20);
    // The last 4 MiB chunk is cut to what remains, so the file ends at exactly boyut bytes even
    // when that is not a multiple of 4 MiB.
    for (int64_t yazilan = 0; yazilan < boyut; yazilan += static_cast<int64_t>(parca.size())) {
      (void)ortak::RastgeleBayt(parca.data(), parca.size());
      f.write(reinterpret_cast<const char*>(parca.data()),
              static_cast<std::streamsize>(std::min<int64_t>(boyut - yazilan, parca.size())));
    }
  }
  std::string ozet;
  int64_t n = 0;
  (void)ortak::DosyaSha(d.altYol("YAMA/oyun/paket.bin"), &ozet, &n);
  d.yaz("anahtar.hex", testdestek::gelistirmeGizliAnahtar());

  // 1a. YamaSunucu.
  double ys = 0;
  int64_t bellek = 0;
  {
    testdestek::ArkaPlan sunucu(testdestek::programYolu("YamaSunucu"),
                                {"-klasor", "YAMA", "-port", "0", "-adres", "127.0.0.1", "-anahtar", "anahtar.hex",
                                 "-gunluk", "-"},
                                d.yol());
    // The server is started on port 0 and the real port is read from its "PORT: " line, waiting up
    // to two minutes.
    auto portSatiri = testdestek::onEkliSatir(sunucu, "PORT: ", std::chrono::seconds(120));
    if (!portSatiri) {
      std::cerr << "YamaSunucu acilmadi\n";
      return 1;
    }
    const uint16_t port = static_cast<uint16_t>(std::stoi(*portSatiri));
    // Two rounds, keeping the higher throughput.
    for (int tur = 0; tur < 2; ++tur) ys = std::max(ys, olc(port, istemci, boyut, ozet));
    // Read while the block, and so the server process, is still alive.
    bellek = tepeBellekKiB(sunucu.pid());
  }
  // 1b. nginx serving the export.
  double ng = 0;
  // Without nginx, ng stays 0 and the nginx and ratio lines are not printed.
  if (yamasunucu::nginxVar()) {
    // The static export into CIKIS is made by the same program with -yayinla, with a five-minute
    // limit.
    auto sonuc = testdestek::Calistir(testdestek::programYolu("YamaSunucu"),
                                      {"-klasor", "YAMA", "-anahtar", "anahtar.hex", "-gunluk", "-", "-yayinla", "CIKIS"},
                                      d.yol(), std::chrono::seconds(300));
    if (sonuc.cikisKodu != 0) {
      std::cerr << "yayinlanamadi: " << sonuc.hata << "\n";
      return 1;
    }
    // hardware_concurrency may return 0, so at least 1 is passed.
    int cekirdek = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    yamasunucu::Nginx nginx(d.altYol("CIKIS"), d.altYol("nginx"), cekirdek);
    if (!nginx.basladi()) {
      std::cerr << nginx.hata() << "\n";
      return 1;
    }
    for (int tur = 0; tur < 2; ++tur) ng = std::max(ng, olc(nginx.port(), istemci, boyut, ozet));
  }
  std::printf("%d istemci x %lld MiB\n", istemci, static_cast<long long>(mib));
  std::printf("YamaSunucu: %.0f MiB/s toplam, tepe bellek %.1f MiB\n", ys, bellek / 1024.0);
  if (ng > 0) std::printf("nginx:      %.0f MiB/s toplam\noran:       %.2f x nginx\n", ng, ys / ng);

  // 2. Rescan of an unchanged folder (sparse files, so the disk is spared).
  if (taramaGib > 0) {
    testdestek::GeciciDizin t;
    (void)ortak::KlasorOlustur(t.altYol("oyun/pack"));
    int dosyaSayisi = 256;
    // e.g. 2 GiB over 256 files gives 8 MiB each; resize_file extends each empty file without
    // writing data.
    int64_t her = taramaGib * 1024 * 1024 * 1024 / dosyaSayisi;
    for (int i = 0; i < dosyaSayisi; ++i) {
      std::string yol = t.altYol("oyun/pack/parca" + std::to_string(i) + ".epk");
      { std::ofstream f(ortak::YolDan(yol), std::ios::binary); }
      std::filesystem::resize_file(ortak::YolDan(yol), static_cast<uintmax_t>(her));
    }
    yamasunucu::Tarayici tarayici(t.yol());
    yamasunucu::Kurulum k;
    // The first scan meets every file; the second, on the same Tarayici and Kurulum, times the
    // unchanged-folder case.
    auto bas = Saat::now();
    (void)tarayici.tara(&k);
    double ilk = std::chrono::duration<double>(Saat::now() - bas).count();
    bas = Saat::now();
    (void)tarayici.tara(&k);
    double ikinci = std::chrono::duration<double>(Saat::now() - bas).count();
    std::printf("tarama (%lld GiB, %d dosya): ilk %.2f s, degismeden yeniden %.4f s\n",
                static_cast<long long>(taramaGib), dosyaSayisi, ilk, ikinci);
  }
  return 0;
}
