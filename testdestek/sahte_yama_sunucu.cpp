/*
 * Runs the fake patch server on one io_context thread. dinle accepts connections and spawns an
 * oturum coroutine for each, which parses requests in turn and hands each to cevapla. cevapla
 * records the request and draws its misbehaviour from sonrakiHal. It then answers /rapor, the
 * manifest or a served file, with an optional "bytes=N-" range. Test-side setters change the
 * tables under Ic::mu while the server thread reads them.
 */
#include "testdestek/sahte_yama_sunucu.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "internal/ortak/dosya.h"
#include "internal/ortak/json.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/yol_kodla.h"
#include "testdestek/destek.h"

namespace testdestek {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
// Awaited operations give (error_code, result) tuples instead of throwing, so failures become
// return values.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

namespace {

struct Icerik {
  std::string bellek;
  std::string disk;  // when set, the content is read from this file
  int64_t boyut() const {
    if (disk.empty()) return static_cast<int64_t>(bellek.size());
    // Read from the disk on each call, so the size follows later changes to the file.
    ortak::DosyaBilgisi b;
    (void)ortak::DosyaBilgiAl(disk, &b);
    return b.boyut;
  }
};

std::string durumMetni(int kod) {
  switch (kod) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    default: return "Internal Server Error";
  }
}

std::string bas(int kod, int64_t uzunluk, const char* tur = "application/octet-stream") {
  std::string s = "HTTP/1.1 " + std::to_string(kod) + " " + durumMetni(kod) + "\r\n";
  s += std::string("Content-Type: ") + tur + "\r\n";
  // A negative length means the body ends only when the connection closes: no Content-Length, and
  // "Connection: close" instead. bas(206, 60) gives "HTTP/1.1 206 Partial Content", the
  // octet-stream type, "Content-Length: 60" and the blank line.
  if (uzunluk >= 0) s += "Content-Length: " + std::to_string(uzunluk) + "\r\n";
  if (uzunluk < 0) s += "Connection: close\r\n";
  return s + "\r\n";
}

}  // namespace

struct SahteYamaSunucu::Ic {
  asio::io_context ioc;
  tcp::acceptor kabul{ioc};
  std::thread is;
  int port = 0;

  mutable std::mutex mu;
  std::map<std::string, Icerik> dosyalar;  // target -> content
  std::string manifest;
  Hal hal = Hal::normal;
  int halKez = -1;
  std::vector<Kayit> kayit;
  std::atomic<int> baglanti{0};

  Hal sonrakiHal() {
    std::lock_guard<std::mutex> k(mu);
    // At 0 the count ends the misbehaviour without clearing hal. halAyarla(kapat, 2) closes the
    // next two requests, of any path, and the third is answered normally.
    if (hal == Hal::normal || halKez == 0) return Hal::normal;
    if (halKez > 0) --halKez;
    return hal;
  }

  asio::awaitable<void> bekle() {
    asio::steady_timer t(co_await asio::this_coro::executor);
    // Stalls end after 60 s or when the destructor stops the io_context; the wait's error is
    // ignored.
    t.expires_after(std::chrono::seconds(60));
    co_await t.async_wait(kTuple);
  }

  // Sends n bytes of the content from offset, in chunks.
  asio::awaitable<bool> gonder(tcp::socket& s, const Icerik& c, int64_t bas, int64_t n) {
    if (c.disk.empty()) {
      auto [ec, _] = co_await asio::async_write(
          s, asio::buffer(c.bellek.data() + bas, static_cast<size_t>(n)), kTuple);
      co_return !ec;
    }
    std::ifstream f(ortak::YolDan(c.disk), std::ios::binary);
    f.seekg(bas);
    // Disk content goes out in 256 KiB chunks; the result is true only when all n bytes were sent,
    // so a file shorter than expected gives false.
    std::vector<char> tampon(256 * 1024);
    while (n > 0 && f) {
      f.read(tampon.data(), static_cast<std::streamsize>(std::min<int64_t>(n, tampon.size())));
      auto okunan = f.gcount();
      if (okunan <= 0) break;
      auto [ec, _] = co_await asio::async_write(s, asio::buffer(tampon.data(), static_cast<size_t>(okunan)), kTuple);
      if (ec) co_return false;
      n -= okunan;
    }
    co_return n == 0;
  }

  static char bayt(const Icerik& c, int64_t i) {
    if (c.disk.empty()) return c.bellek[static_cast<size_t>(i)];
    std::ifstream f(ortak::YolDan(c.disk), std::ios::binary);
    f.seekg(i);
    char b = 0;
    f.read(&b, 1);
    return b;
  }

  asio::awaitable<bool> yaz(tcp::socket& s, const std::string& metin) {
    auto [ec, _] = co_await asio::async_write(s, asio::buffer(metin), kTuple);
    co_return !ec;
  }

  // Answers one request; false ends the connection.
  asio::awaitable<bool> cevapla(tcp::socket& s, const http::request<http::string_body>& req) {
    std::string hedef(req.target());
    std::string aralik(req[http::field::range]);
    {
      std::lock_guard<std::mutex> k(mu);
      // Recorded before the misbehaviour is drawn, so closed or unanswered requests are still in
      // istekler.
      Kayit yeni{std::string(req.method_string()), hedef, aralik, req.body(), {}};
      for (const auto& alan : req) {
        yeni.basliklar.emplace_back(std::string(alan.name_string()), std::string(alan.value()));
      }
      kayit.push_back(std::move(yeni));
    }
    // Drawn once per request, whatever its path, so /rapor and 404 answers also use up a count.
    Hal h = sonrakiHal();
    if (h == Hal::kapat) co_return false;
    if (h == Hal::cevapsiz) {
      co_await bekle();
      co_return false;
    }
    if (h == Hal::durum404 || h == Hal::durum500) {
      std::string govde = h == Hal::durum404 ? "bulunamadi" : "sunucu hatasi";
      co_return co_await yaz(s, bas(h == Hal::durum404 ? 404 : 500, govde.size(), "text/plain") + govde);
    }
    if (req.method() == http::verb::post && hedef == "/rapor") {
      co_return co_await yaz(s, bas(200, 0, "text/plain"));
    }
    Icerik c;
    bool var = false;
    const char* tur = "application/octet-stream";
    {
      std::lock_guard<std::mutex> k(mu);
      // An empty manifest gives 404, as no entry of the file table is named /manifest.
      if (hedef == "/manifest" && !manifest.empty()) {
        c.bellek = manifest;
        var = true;
        tur = "application/json";
      } else if (auto it = dosyalar.find(hedef); it != dosyalar.end()) {
        c = it->second;
        var = true;
      }
    }
    if (!var || req.method() != http::verb::get) {
      co_return co_await yaz(s, bas(404, 10, "text/plain") + "bulunamadi");
    }
    int64_t boyut = c.boyut();
    int64_t bas0 = 0;
    if (aralik.rfind("bytes=", 0) == 0 && h != Hal::aralikYok) {
      // stoll reads N and stops at '-'; an end given after it is ignored, and the answer always
      // runs to the end of the content. An empty content gives 416 for any range.
      bas0 = std::stoll(aralik.substr(6));
      if (bas0 >= boyut) co_return co_await yaz(s, bas(416, 0, "text/plain"));
    }
    // A file of 100 bytes asked with "bytes=40-" gives 206 with 60 bytes, 40 to 99; "bytes=0-"
    // gives 200, as no offset was applied.
    int kod = bas0 > 0 || h == Hal::istenmemis206 ? 206 : 200;
    int64_t n = boyut - bas0;
    switch (h) {
      case Hal::yanlisBayt: {
        if (!co_await yaz(s, bas(kod, n, tur))) co_return false;
        if (n == 0) co_return true;
        if (!co_await gonder(s, c, bas0, n - 1)) co_return false;
        // Sends all but the last byte, then that byte with its lowest bit flipped, so the length
        // is right and the content is not.
        co_return co_await yaz(s, std::string(1, static_cast<char>(bayt(c, bas0 + n - 1) ^ 1)));
      }
      case Hal::fazlaBayt: {
        const int64_t ek = 1 << 20;
        if (!co_await yaz(s, bas(kod, n + ek, tur))) co_return false;
        if (!co_await gonder(s, c, bas0, n)) co_return false;
        co_return co_await yaz(s, std::string(ek, 'F'));
      }
      case Hal::sonsuzBayt: {
        if (!co_await yaz(s, bas(kod, -1, tur))) co_return false;
        std::string parca(64 * 1024, 'S');
        for (int i = 0; i < 16384; ++i) {  // at most 1 GiB
          if (!co_await yaz(s, parca)) break;
        }
        co_return false;
      }
      case Hal::baslikSonrasiDur:
        if (co_await yaz(s, bas(kod, n, tur))) co_await bekle();
        co_return false;
      case Hal::ortadaDur:
        if (co_await yaz(s, bas(kod, n, tur)) && co_await gonder(s, c, bas0, n / 2)) co_await bekle();
        co_return false;
      default:
        if (!co_await yaz(s, bas(kod, n, tur))) co_return false;
        co_return co_await gonder(s, c, bas0, n);
    }
  }

  asio::awaitable<void> oturum(tcp::socket s) {
    beast::flat_buffer tampon;
    for (;;) {
      http::request_parser<http::string_body> p;
      // A new parser is used per request, while the flat buffer is shared so that bytes of a
      // following pipelined request are kept. A body over 1 MiB fails the read and ends the
      // session.
      p.body_limit(1 << 20);
      auto [ec, _] = co_await http::async_read(s, tampon, p, kTuple);
      if (ec) break;
      bool devam = co_await cevapla(s, p.get());
      // The connection stays open for further requests only when cevapla succeeded and the client
      // asked for keep-alive.
      if (!devam || !p.get().keep_alive()) break;
    }
    boost::system::error_code yok;
    s.shutdown(tcp::socket::shutdown_both, yok);
    s.close(yok);
  }

  asio::awaitable<void> dinle() {
    for (;;) {
      auto [ec, s] = co_await kabul.async_accept(kTuple);
      // Closing the acceptor, as reddet does, ends the accept loop with an error.
      if (ec) co_return;
      ++baglanti;
      asio::co_spawn(ioc, oturum(std::move(s)), asio::detached);
    }
  }
};

SahteYamaSunucu::SahteYamaSunucu() : ic_(std::make_shared<Ic>()) {
  // Port 0 lets the system choose; binding and listening happen on the calling thread, so taban()
  // is usable once the constructor returns.
  tcp::endpoint uc(asio::ip::make_address("127.0.0.1"), 0);
  ic_->kabul.open(uc.protocol());
  ic_->kabul.bind(uc);
  ic_->kabul.listen();
  ic_->port = ic_->kabul.local_endpoint().port();
  asio::co_spawn(ic_->ioc, ic_->dinle(), asio::detached);
  // The thread gets a raw pointer; the destructor joins it before ic_ can go.
  ic_->is = std::thread([ic = ic_.get()] { ic->ioc.run(); });
}

SahteYamaSunucu::~SahteYamaSunucu() {
  ic_->ioc.stop();
  ic_->is.join();
}

std::string SahteYamaSunucu::Kayit::baslik(const std::string& ad) const {
  for (const auto& [a, d] : basliklar) {
    // Returns the first header whose name matches without regard to case; a header present with an
    // empty value also gives "".
    if (ortak::HarfDuyarsizEsit(a, ad)) return d;
  }
  return "";
}

std::string SahteYamaSunucu::taban() const { return "http://127.0.0.1:" + std::to_string(ic_->port); }

void SahteYamaSunucu::dosyaEkle(const std::string& yol, std::string icerik) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->dosyalar["/dosya/" + ortak::yolKodla(yol)] = Icerik{std::move(icerik), ""};
}

void SahteYamaSunucu::diskDosyasiEkle(const std::string& yol, const std::string& diskYolu) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->dosyalar["/dosya/" + ortak::yolKodla(yol)] = Icerik{"", diskYolu};
}

void SahteYamaSunucu::baslaticiAyarla(std::string icerik) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->dosyalar["/baslatici"] = Icerik{std::move(icerik), ""};
}

void SahteYamaSunucu::manifestAyarla(const ortak::Manifest& m) { zarfAyarla(imzaliZarf(m)); }

void SahteYamaSunucu::zarfAyarla(std::string govde) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->manifest = std::move(govde);
}

void SahteYamaSunucu::halAyarla(Hal hal, int kez) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->hal = hal;
  ic_->halKez = kez;
}

void SahteYamaSunucu::reddet() {
  std::mutex m;
  std::condition_variable cv;
  bool bitti = false;
  // The acceptor belongs to the io thread, so the close runs there, and the caller waits for it.
  // No new connection is accepted once reddet returns, while open ones go on.
  asio::post(ic_->ioc, [&] {
    boost::system::error_code ec;
    ic_->kabul.close(ec);
    std::lock_guard<std::mutex> k(m);
    bitti = true;
    cv.notify_one();
  });
  std::unique_lock<std::mutex> k(m);
  cv.wait(k, [&] { return bitti; });
}

std::vector<SahteYamaSunucu::Kayit> SahteYamaSunucu::istekler() const {
  std::lock_guard<std::mutex> k(ic_->mu);
  return ic_->kayit;
}

int SahteYamaSunucu::baglantiSayisi() const { return ic_->baglanti.load(); }

std::string imzaliZarfMetin(const std::string& manifestMetni) {
  std::vector<uint8_t> gizli, imza;
  // The signature covers the exact manifest text, which the envelope carries unchanged beside the
  // base64 signature.
  ortak::HexCoz(gelistirmeGizliAnahtar(), &gizli);
  ortak::Hata h = ortak::Ed25519Imzala(gizli, manifestMetni, &imza);
  // A signing failure fails the test, but an envelope is still returned.
  EXPECT_TRUE(h.ok()) << h.metin();
  return ortak::ZarfYaz(ortak::Zarf{manifestMetni, ortak::Base64Yaz(imza)});
}

std::string imzaliZarf(const ortak::Manifest& m) { return imzaliZarfMetin(ortak::ManifestYaz(m)); }

std::string kapaliAdres() {
  asio::io_context ioc;
  tcp::acceptor a(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  // Binds to get a port the system picks, then frees it, so connections there are refused as long
  // as nothing else takes it.
  int port = a.local_endpoint().port();
  a.close();
  return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace testdestek
