/*
 * Serves the signed manifest, the files it lists and the launcher over HTTP, and appends posted
 * reports through Raporcu. baslat binds the listener and starts worker threads that all run one
 * io_context. kabulEt puts each accepted socket on its own strand and spawns baglanti, which reads
 * requests in a loop and hands each one to isle for routing. File requests are looked up in
 * Yayinci's latest Imzali and streamed by dosyaGonder, which calls uyusmazlik whenever a file no
 * longer matches its entry. An optional thread calls guncelle on a timer until durdur sets durdu.
 */
#include "tools/yamasunucu/sunucu.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/manifest.h"
#include "internal/ortak/yol_kodla.h"
#include "tools/yamasunucu/rapor.h"
#include "tools/yamasunucu/sunucu_platform.h"
#include "tools/yamasunucu/yayinci.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace yamasunucu {

namespace {

// Completion token that returns the error code inside a tuple instead of throwing, so every await
// below checks ec by hand.
constexpr auto kHata = asio::as_tuple(asio::use_awaitable);
constexpr size_t kParca = 256 * 1024;  // bytes read from disk and written per step
constexpr auto kIstekSuresi = 30s;     // idle limit while waiting for a request
constexpr auto kYazmaSuresi = 60s;     // limit for each chunk written to a player

using Istek = http::request<http::string_body>;

// Accepts only ASCII digits, at most 19 of them. That keeps v below 10^19, which fits in uint64
// (about 1.8e19), so v*10 cannot overflow. "00042" gives 42; on false *n is left unchanged.
bool rakamlar(std::string_view s, uint64_t* n) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *n = v;
  return true;
}

}  // namespace

// The query is cut from the raw target before decoding, so an encoded "%3F" stays part of the
// name.
bool dosyaYolu(std::string_view hedef, std::string* yol) {
  size_t soru = hedef.find('?');
  if (soru != std::string_view::npos) hedef = hedef.substr(0, soru);
  std::string cozulen;
  if (!ortak::yolCoz(hedef, &cozulen)) return false;
  if (!ortak::GuvenliYol(cozulen)) return false;
  *yol = std::move(cozulen);
  return true;
}

// Runs two checks. First a step-by-step walk from kok refuses ".", "..", symbolic links and
// missing parts; then both paths are resolved with canonical and compared. For kok "/a" and tamYol
// "/a/b/c", the walk tests "/a/b" and then "/a/b/c". An empty or absolute relative path means
// there is no common base. Equal paths give ".", which the loop refuses, so kok itself never
// counts as inside.
bool iceride(const std::string& kok, const std::string& tamYol) {
  std::error_code ec;
  fs::path k = ortak::YolDan(kok);
  fs::path p = ortak::YolDan(tamYol);
  fs::path goreli = p.lexically_relative(k);
  if (goreli.empty() || goreli.is_absolute()) return false;
  fs::path adim = k;
  for (const auto& parca : goreli) {
    if (parca == ".." || parca == ".") return false;
    adim /= parca;
    // symlink_status does not follow links, so a link anywhere on the way is refused, even one
    // that points back inside.
    fs::file_status st = fs::symlink_status(adim, ec);
    if (ec || fs::is_symlink(st) || st.type() == fs::file_type::not_found) return false;
  }
  fs::path kc = fs::canonical(k, ec);
  if (ec) return false;
  fs::path pc = fs::canonical(p, ec);
  if (ec) return false;
  // An r that starts with ".." means the resolved file lies outside the resolved root.
  fs::path r = pc.lexically_relative(kc);
  return !r.empty() && *r.begin() != ".." && !r.is_absolute();
}

// Traces with boyut 100: "bytes=10-19" gives b=10, s=min(20,100)=20, result 1 with [10,20).
// "bytes=10-1000" is clipped to [10,100). "bytes=100-" gives 2. "bytes=5-1" gives 0, because the
// end lies before the start.
int aralikCoz(std::string_view deger, uint64_t boyut, uint64_t* bas, uint64_t* son) {
  constexpr std::string_view kOnek = "bytes=";
  if (deger.substr(0, kOnek.size()) != kOnek) return 0;
  deger.remove_prefix(kOnek.size());
  size_t tire = deger.find('-');
  // A list with a comma is not parsed. Returning 0 makes the caller send the whole file with 200.
  if (tire == std::string_view::npos || deger.find(',') != std::string_view::npos) return 0;
  uint64_t b = 0, s = 0;
  if (!rakamlar(deger.substr(0, tire), &b)) return 0;  // suffix ranges are served whole
  std::string_view sonMetin = deger.substr(tire + 1);
  if (sonMetin.empty()) {
    s = boyut;
  } else {
    if (!rakamlar(sonMetin, &s) || s < b) return 0;
    // The header's end is inclusive and the stored end is exclusive, hence the +1. rakamlar caps s
    // at 19 digits, so s+1 cannot overflow.
    s = std::min(s + 1, boyut);
  }
  // This is checked after the end is parsed, so "bytes=200-100" gives 0, not 2. On an empty file
  // every parsed range gives 2, because any start is at least 0.
  if (b >= boyut) return 2;
  *bas = b;
  *son = s;
  return 1;
}

// Holds the state shared by the owning thread, the io threads and the rescan thread. mu and cv
// guard durdu. port is written in baslat before any worker starts.
struct Sunucu::Ic {
  Yayinci& yayinci;
  Raporcu& raporcu;
  SunucuAyar ayar;
  asio::io_context io;
  tcp::acceptor dinleyici{io};
  std::vector<std::thread> isciler;
  std::thread yenileyici;
  std::mutex mu;
  std::condition_variable cv;
  bool durdu = false;
  uint16_t port = 0;

  Ic(Yayinci& y, Raporcu& r, SunucuAyar a) : yayinci(y), raporcu(r), ayar(std::move(a)) {}

  asio::awaitable<void> kabulEt();
  asio::awaitable<void> baglanti(beast::tcp_stream s);
  asio::awaitable<bool> isle(beast::tcp_stream& s, Istek& req, const std::string& gonderen);
  asio::awaitable<bool> dosyaGonder(beast::tcp_stream& s, const Istek& req, const SunulanDosya& d,
                                    const std::string& kok);
  void yenile();
};

namespace {

template <class Govde>
void ortakBasliklar(http::response<Govde>& res, const Istek& req) {
  res.set(http::field::server, "YamaSunucu");
  res.keep_alive(req.keep_alive());
}

// Returns whether the connection may carry another request: only when the write succeeded and the
// response is keep-alive. For HEAD the body is cleared after prepare_payload, so Content-Length
// still gives the length a GET would get.
asio::awaitable<bool> metinGonder(beast::tcp_stream& s, const Istek& req, http::status durum, std::string govde,
                                  std::string_view tur = "text/plain; charset=utf-8") {
  http::response<http::string_body> res{durum, req.version()};
  ortakBasliklar(res, req);
  res.set(http::field::content_type, tur);
  res.set(http::field::cache_control, "no-store");
  res.body() = std::move(govde);
  res.prepare_payload();
  if (req.method() == http::verb::head) res.body().clear();
  bool devam = res.keep_alive();
  // Each write gets a new deadline. When the deadline passes, tcp_stream closes the socket and the
  // write fails.
  s.expires_after(kYazmaSuresi);
  auto [ec, n] = co_await http::async_write(s, res, kHata);
  co_return !ec && devam;
}

}  // namespace

asio::awaitable<bool> Sunucu::Ic::dosyaGonder(beast::tcp_stream& s, const Istek& req, const SunulanDosya& d,
                                              const std::string& kok) {
  // A path outside the folder gets the same 404 as a missing file, so the answer does not tell the
  // two cases apart.
  if (!iceride(kok, d.tamYol)) {
    ortak::Loglaf("uyari: klasor disina cikan yol reddedildi: %s", d.tamYol);
    co_return co_await metinGonder(s, req, http::status::not_found, "bulunamadi\n");
  }
  beast::error_code ec;
  beast::file f;
  f.open(d.tamYol.c_str(), beast::file_mode::scan, ec);
  if (ec) co_return co_await metinGonder(s, req, http::status::not_found, "bulunamadi\n");
  uint64_t boyut = f.size(ec);
  if (ec) co_return co_await metinGonder(s, req, http::status::internal_server_error, "okunamadi\n");

  // The file changed after its digest was taken: the next manifest request
  // reads it again. The player's launcher refuses what it gets now.
  DosyaDurumu simdi = dosyaDurumu(d.tamYol);
  // The current content is still sent. uyusmazlik only marks the file so the manifest is rebuilt.
  if (!simdi.var || simdi.boyut != d.boyut || simdi.zaman != d.zaman) {
    ortak::Loglaf("uyari: %s manifestten sonra degisti; manifest yeniden kurulacak", d.tamYol);
    yayinci.uyusmazlik(d.tamYol);
  }

  // The defaults are the whole file with 200. A Range header that aralikCoz answers with 0 leaves
  // them as they are.
  uint64_t bas = 0, son = boyut;
  http::status durum = http::status::ok;
  if (auto r = req.find(http::field::range); r != req.end()) {
    int a = aralikCoz(r->value(), boyut, &bas, &son);
    if (a == 2) {
      http::response<http::empty_body> res{http::status::range_not_satisfiable, req.version()};
      ortakBasliklar(res, req);
      res.set(http::field::content_range, "bytes */" + std::to_string(boyut));
      res.content_length(0);
      s.expires_after(kYazmaSuresi);
      auto [yec, n] = co_await http::async_write(s, res, kHata);
      co_return !yec && res.keep_alive();
    }
    if (a == 1) durum = http::status::partial_content;
  }
  if (bas > 0) {
    f.seek(bas, ec);
    if (ec) co_return co_await metinGonder(s, req, http::status::internal_server_error, "okunamadi\n");
  }

  http::response<http::empty_body> res{durum, req.version()};
  ortakBasliklar(res, req);
  res.set(http::field::content_type, "application/octet-stream");
  res.set(http::field::accept_ranges, "bytes");
  if (durum == http::status::partial_content) {
    res.set(http::field::content_range,
            "bytes " + std::to_string(bas) + "-" + std::to_string(son - 1) + "/" + std::to_string(boyut));
  }
  // Content-Length is the length of the range. "bytes=40-" on a 700000-byte file gives 699960.
  res.content_length(son - bas);
  // Only the header goes through the serializer. The body is written by hand below, so the file is
  // never loaded whole.
  http::response_serializer<http::empty_body> sr{res};
  s.expires_after(kYazmaSuresi);
  {
    auto [yec, n] = co_await http::async_write_header(s, sr, kHata);
    if (yec) co_return false;
  }
  // HEAD ends after the header, which already carries the length.
  if (req.method() == http::verb::head) co_return res.keep_alive();

  // A whole file is checked against its manifest digest as it goes out, so a
  // file altered without a new modification time is noticed too.
  bool tamami = bas == 0 && son == boyut;
  ortak::Sha256 sha;
  std::unique_ptr<char[]> tampon(new char[kParca]);
  uint64_t kalan = son - bas;
  while (kalan > 0) {
    // Reads at most kParca bytes, and less on the last step. n == 0 while kalan is still above
    // zero means the file is now shorter than the size read above.
    size_t n = f.read(tampon.get(), static_cast<size_t>(std::min<uint64_t>(kalan, kParca)), ec);
    if (ec || n == 0) {
      // The file shrank or cannot be read: the promised length cannot be kept,
      // so the connection is closed and the player's launcher retries.
      ortak::Loglaf("uyari: %s okunamadi: %s", d.tamYol, ec ? ec.message() : std::string("dosya kisaldi"));
      yayinci.uyusmazlik(d.tamYol);
      co_return false;
    }
    if (tamami) sha.ekle(tampon.get(), n);
    // The verdict comes before the last piece goes out, so a launcher that has
    // the whole file and asks for the manifest again already gets the new one.
    if (tamami && n == kalan && sha.hex() != d.sha256) {
      ortak::Loglaf("uyari: %s icerigi manifestteki ozetle uyusmuyor; manifest yeniden kurulacak", d.tamYol);
      yayinci.uyusmazlik(d.tamYol);
    }
    s.expires_after(kYazmaSuresi);
    // The one buffer is reused. The next read starts only after this write has completed.
    auto [yec, yazilan] = co_await asio::async_write(s, asio::buffer(tampon.get(), n), kHata);
    if (yec) co_return false;
    kalan -= n;
  }
  co_return res.keep_alive();
}

// Returns whether the connection may stay open. "/manifest" and "/baslatici" match exactly or when
// followed by "?"; "/rapor" matches only exactly. "/manifest.json" and "/rapor?x" fall through to
// 404.
asio::awaitable<bool> Sunucu::Ic::isle(beast::tcp_stream& s, Istek& req, const std::string& gonderen) {
  std::string_view hedef = req.target();
  bool al = req.method() == http::verb::get || req.method() == http::verb::head;
  auto yasakYontem = [&]() { return metinGonder(s, req, http::status::method_not_allowed, "yontem desteklenmiyor\n"); };

  if (hedef == "/manifest" || hedef.substr(0, 10) == "/manifest?") {
    if (!al) co_return co_await yasakYontem();
    std::shared_ptr<const Imzali> im;
    // A failed rescan is only logged. The answer uses whatever envelope guncelle left in im, and
    // 503 is sent only when im is null.
    ortak::Hata h = yayinci.guncelle(&im);
    if (!h.ok()) ortak::Loglaf("manifest yenilenemedi: %v", h);
    if (!im) co_return co_await metinGonder(s, req, http::status::service_unavailable, "manifest hazir degil\n");
    co_return co_await metinGonder(s, req, http::status::ok, im->zarf, "application/json");
  }
  if (hedef.substr(0, 7) == "/dosya/") {
    if (!al) co_return co_await yasakYontem();
    std::string yol;
    if (!dosyaYolu(hedef.substr(7), &yol)) {
      ortak::Loglaf("uyari: gecersiz dosya yolu reddedildi: %q (%s)", std::string(hedef), gonderen);
      co_return co_await metinGonder(s, req, http::status::bad_request, "gecersiz yol\n");
    }
    // son() is used, not guncelle, so a file request never triggers a rescan. Only paths listed in
    // the latest manifest are served; every other path gets 404.
    std::shared_ptr<const Imzali> im = yayinci.son();
    const SunulanDosya* d = nullptr;
    if (im) {
      auto it = im->kurulum.dosyalar.find(yol);
      if (it != im->kurulum.dosyalar.end()) d = &it->second;
    }
    if (!d) co_return co_await metinGonder(s, req, http::status::not_found, "bulunamadi\n");
    // Game files are checked against the game-files folder of tarayici. The launcher below is
    // checked against the kBaslaticiKlasoru subfolder instead.
    co_return co_await dosyaGonder(s, req, *d, yayinci.tarayici().oyunKlasoru());
  }
  if (hedef == "/baslatici" || hedef.substr(0, 11) == "/baslatici?") {
    if (!al) co_return co_await yasakYontem();
    std::shared_ptr<const Imzali> im = yayinci.son();
    if (!im || !im->kurulum.baslatici) co_return co_await metinGonder(s, req, http::status::not_found, "bulunamadi\n");
    co_return co_await dosyaGonder(s, req, *im->kurulum.baslatici,
                                   ortak::YolBirlestir(yayinci.tarayici().klasor(), kBaslaticiKlasoru));
  }
  if (hedef == "/rapor") {
    if (req.method() != http::verb::post) co_return co_await yasakYontem();
    std::string satir;
    // raporSatiri checks the body before anything is written, so a malformed report leaves the
    // file as it was. raporcu.ekle then writes the line and fills satir again, and that is the
    // line logged below.
    ortak::Hata h = raporSatiri(req.body(), gonderen, "", &satir);
    if (!h.ok()) {
      ortak::Loglaf("gecersiz rapor reddedildi (%s): %v", gonderen, h);
      co_return co_await metinGonder(s, req, http::status::bad_request, "gecersiz rapor\n");
    }
    // A write failure answers 500; the guard's client treats that as a failure.
    h = raporcu.ekle(req.body(), gonderen, &satir);
    if (!h.ok()) {
      ortak::Loglaf("HATA rapor kaydedilemedi: %v", h);
      co_return co_await metinGonder(s, req, http::status::internal_server_error, "rapor kaydedilemedi\n");
    }
    ortak::Loglaf("rapor alindi: %s", satir);
    co_return co_await metinGonder(s, req, http::status::ok, "tamam\n");
  }
  co_return co_await metinGonder(s, req, http::status::not_found, "bulunamadi\n");
}

// Each request gets a new parser, because a beast parser reads only one message. The flat_buffer
// lives across requests, so bytes already read past one request are kept for the next.
asio::awaitable<void> Sunucu::Ic::baglanti(beast::tcp_stream s) {
  beast::error_code ec;
  // If remote_endpoint fails, ec is set and the text of a default endpoint's address is used; the
  // connection is not refused.
  std::string gonderen = s.socket().remote_endpoint(ec).address().to_string();
  beast::flat_buffer tampon;
  for (;;) {
    http::request_parser<http::string_body> ayristirici;
    ayristirici.header_limit(8192);
    // The body limit applies to every request, not only to /rapor.
    ayristirici.body_limit(kRaporSiniri);
    // The idle limit covers the whole wait for one request, headers and body together.
    s.expires_after(kIstekSuresi);
    auto [oec, n] = co_await http::async_read(s, tampon, ayristirici, kHata);
    // An over-limit body gets 413 through a request made up here, marked to close. The loop then
    // ends whatever the write returns.
    if (oec == http::error::body_limit) {
      Istek req;
      req.version(11);
      req.keep_alive(false);
      co_await metinGonder(s, req, http::status::payload_too_large, "istek cok buyuk\n");
      break;
    }
    // Errors in beast's HTTP category are malformed input and get a 400. A peer that closes
    // between requests or partway through a message does not. Socket errors and timeouts close
    // without an answer.
    if (oec && oec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
        oec != http::error::end_of_stream && oec != http::error::partial_message) {
      // A request that is not well-formed HTTP gets its answer before the
      // connection closes.
      Istek req;
      req.version(11);
      req.keep_alive(false);
      co_await metinGonder(s, req, http::status::bad_request, "gecersiz istek\n");
      break;
    }
    if (oec) break;
    Istek req = ayristirici.release();
    bool devam = co_await isle(s, req, gonderen);
    if (!devam) break;
  }
  // The sending side is half-closed first, so the last response is followed by an orderly end of
  // stream before close.
  s.socket().shutdown(tcp::socket::shutdown_send, ec);
  s.close();
}

// Each socket gets its own strand, so one connection's handlers never run on two threads at once
// while connections spread over the pool.
asio::awaitable<void> Sunucu::Ic::kabulEt() {
  for (;;) {
    auto [ec, soket] = co_await dinleyici.async_accept(asio::make_strand(io), kHata);
    if (ec) {
      // An aborted accept or a closed listener ends the loop. Any other error, such as running out
      // of descriptors, is retried after the pause.
      if (ec == asio::error::operation_aborted || !dinleyici.is_open()) co_return;
      // Out of descriptors and similar: wait a moment instead of spinning.
      asio::steady_timer t(io, 100ms);
      co_await t.async_wait(kHata);
      continue;
    }
    auto ex = soket.get_executor();
    asio::co_spawn(ex, baglanti(beast::tcp_stream(std::move(soket))), asio::detached);
  }
}

// The lock is held while waiting and released around guncelle, so durdur can set durdu in the
// meantime. The predicate ends the wait as soon as durdu is set, instead of after a full interval.
void Sunucu::Ic::yenile() {
  std::unique_lock<std::mutex> kilit(mu);
  while (!durdu) {
    cv.wait_for(kilit, ayar.yenilemeAraligi, [&] { return durdu; });
    if (durdu) break;
    kilit.unlock();
    std::shared_ptr<const Imzali> im;
    ortak::Hata h = yayinci.guncelle(&im);
    if (!h.ok()) ortak::Loglaf("manifest yenilenemedi: %v", h);
    kilit.lock();
  }
}

Sunucu::Sunucu(Yayinci& yayinci, Raporcu& raporcu, SunucuAyar ayar)
    : ic_(std::make_unique<Ic>(yayinci, raporcu, std::move(ayar))) {}

// Calls durdur so the worker threads are joined before Ic is destroyed.
Sunucu::~Sunucu() { durdur(); }

uint16_t Sunucu::port() const { return ic_->port; }

// Each step runs only if the step before it left ec clear. On any failure the listener is closed
// and the error names the address and port. dinleyiciAyarla runs before bind, because address
// reuse must be set before binding.
ortak::Hata Sunucu::baslat() {
  beast::error_code ec;
  auto adres = asio::ip::make_address(ic_->ayar.adres, ec);
  if (ec) return ortak::Hata::Yeni("gecersiz dinleme adresi: " + ic_->ayar.adres);
  tcp::endpoint uc(adres, ic_->ayar.port);
  auto& d = ic_->dinleyici;
  d.open(uc.protocol(), ec);
  if (!ec) dinleyiciAyarla(d);
  if (!ec) d.bind(uc, ec);
  if (!ec) d.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    d.close(ec);
    return ortak::Hata::Yeni("dinlenemedi " + uc.address().to_string() + ":" + std::to_string(uc.port()) + ": " +
                             ec.message());
  }
  // With port 0 the system picks a port and this reads it back. If local_endpoint fails, port
  // stays 0.
  ic_->port = d.local_endpoint(ec).port();
  asio::co_spawn(ic_->io, ic_->kabulEt(), asio::detached);
  int n = ic_->ayar.isParcacigi;
  // With no thread count set, the count is taken from the processor count and kept between 2 and
  // 8. For example, 1 core gives 2 and 16 cores give 8. A hardware_concurrency result of 0 also
  // gives 2.
  if (n <= 0) n = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  for (int i = 0; i < n; ++i) ic_->isciler.emplace_back([this] { ic_->io.run(); });
  // With a zero interval no thread is started, and manifests are rebuilt only by /manifest
  // requests.
  if (ic_->ayar.yenilemeAraligi.count() > 0) ic_->yenileyici = std::thread([this] { ic_->yenile(); });
  return ortak::Hata();
}

void Sunucu::bekle() {
  std::unique_lock<std::mutex> kilit(ic_->mu);
  ic_->cv.wait(kilit, [&] { return ic_->durdu; });
}

// May be called twice, as an explicit call followed by the destructor; the second call returns
// early. notify_all wakes bekle and yenile. A worker thread that calls durdur is not joined with
// itself.
void Sunucu::durdur() {
  {
    std::lock_guard<std::mutex> kilit(ic_->mu);
    if (ic_->durdu && ic_->isciler.empty()) return;
    ic_->durdu = true;
  }
  ic_->cv.notify_all();
  // stop makes run return on every worker. Open connections are dropped without an answer.
  ic_->io.stop();
  for (auto& t : ic_->isciler) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
  ic_->isciler.clear();
  if (ic_->yenileyici.joinable()) ic_->yenileyici.join();
}

}  // namespace yamasunucu
