/*
 * A plain HTTP/1.1 client on Boost.Beast with blocking-style calls: each step starts one async
 * operation on a connection's own io_context and runs that context until the step ends. gonder
 * parses the address and takes an idle connection for the same host:port from the shared pool, or
 * connects a new one. It then writes the request, reads the header and hands the connection to a
 * Yanit. Yanit::oku reads the body in caller-sized pieces under an inactivity or overall timer.
 * The Yanit destructor returns the connection to the pool only after a complete, keep-alive,
 * error-free and uncancelled response. An Iptal handle stops a request through a cutter that posts
 * a cancel into the connection's context.
 */
#include "cmd/baslatici/istemci.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "internal/ortak/bicim.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/json.h"

namespace baslatici {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Saat = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---- Iptal -------------------------------------------------------------------

void Iptal::iptal() {
  // The flag is set once and the cutter is called under the same lock, so kesiciKaldir cannot
  // remove the cutter between the check and the call. A second cancel does nothing.
  std::lock_guard<std::mutex> k(mu_);
  if (iptal_) return;
  iptal_ = true;
  if (kesici_) kesici_();
}

bool Iptal::iptalMi() {
  std::lock_guard<std::mutex> k(mu_);
  return iptal_;
}

// Installing is refused once the handle is cancelled, which tells the caller the request must not
// start.
bool Iptal::kesiciKur(std::function<void()> kesici) {
  std::lock_guard<std::mutex> k(mu_);
  if (iptal_) return false;
  kesici_ = std::move(kesici);
  return true;
}

// Returns whether a cancel happened, so the caller knows a posted stop may still be pending on the
// connection.
bool Iptal::kesiciKaldir() {
  std::lock_guard<std::mutex> k(mu_);
  kesici_ = nullptr;
  return iptal_;
}

// ---- connections ---------------------------------------------------------------

// One TCP connection with the io_context that drives it. The context runs only
// on the task that uses the connection, while that task waits for one step.
struct Baglanti {
  // The pool lookup key: a connection is reused only for the same host and port.
  std::string anahtar;  // "host:port"
  asio::io_context ioc;
  beast::tcp_stream akis{ioc};
  beast::flat_buffer tampon;

  // Beast reads from the socket only as much as the buffer has room for (512
  // bytes at the least); a large buffer keeps a download at full speed.
  Baglanti() { tampon.reserve(131072); }

  // Runs the context until the started step has finished.
  void calistir() {
    // restart is needed because run returns once the context is out of work, and a stopped context
    // would return at once on the next run.
    ioc.restart();
    ioc.run();
  }
};

// Idle keep-alive connections, shared through shared_ptr by the client and every Yanit it made,
// guarded by mu.
struct Havuz {
  std::mutex mu;
  std::vector<std::unique_ptr<Baglanti>> bosta;
  size_t sinir = 4;

  // Takes out the first idle connection with the same key. A nullptr result means the caller must
  // connect anew.
  std::unique_ptr<Baglanti> al(const std::string& anahtar) {
    std::lock_guard<std::mutex> k(mu);
    for (auto it = bosta.begin(); it != bosta.end(); ++it) {
      if ((*it)->anahtar == anahtar) {
        std::unique_ptr<Baglanti> b = std::move(*it);
        bosta.erase(it);
        return b;
      }
    }
    return nullptr;
  }

  void birak(std::unique_ptr<Baglanti> b) {
    std::lock_guard<std::mutex> k(mu);
    // When the pool is full, the oldest idle connection is dropped to make room. For example, with
    // limit 4 and four idle, the first is erased before the new one is appended.
    if (bosta.size() >= sinir) bosta.erase(bosta.begin());
    bosta.push_back(std::move(b));
  }
};

namespace {

// Why a step's timer ran out: the step's own limit or the request's deadline.
struct Sinir {
  Saat::time_point an;
  bool toplam = false;  // the request's overall deadline is the nearer one
};

// Picks the nearer of a step's limit and the overall deadline, and a tie goes to the deadline.
// E.g. a step limit at t+8s and a deadline at t+5s give {t+5s, true}, so the error names the
// overall timeout.
Sinir sinirHesapla(Saat::time_point adim, std::optional<Saat::time_point> son) {
  if (son && *son <= adim) return {*son, true};
  return {adim, false};
}

// Ties an Iptal to one connection for the duration of a request: a cancel posts
// a stop of the connection's pending steps into its context.
class IptalBagi {
 public:
  // The cutter only posts the cancel into the connection's context, so the stream is touched only
  // from inside run on the request's thread, even when iptal() is called from another thread.
  IptalBagi(const std::shared_ptr<Iptal>& i, Baglanti* b) : iptal_(i) {
    if (!iptal_) return;
    asio::io_context* ioc = &b->ioc;
    beast::tcp_stream* akis = &b->akis;
    kuruldu_ = iptal_->kesiciKur([ioc, akis] {
      asio::post(*ioc, [akis] { akis->cancel(); });
    });
  }
  // False when the handle was cancelled before the request began.
  bool tamam() const { return !iptal_ || kuruldu_; }
  // Ends the tie; true when a cancel happened meanwhile (the connection may
  // then hold a pending stop and must not be reused).
  bool coz() {
    // Without a handle there is nothing to undo. A handle that refused the cutter means the
    // request was cancelled before it began, which counts as a cancel.
    if (!iptal_ || !kuruldu_) return iptal_ != nullptr && !kuruldu_;
    kuruldu_ = false;
    return iptal_->kesiciKaldir();
  }
  bool iptalMi() const { return iptal_ && iptal_->iptalMi(); }

 private:
  std::shared_ptr<Iptal> iptal_;
  bool kuruldu_ = false;
};

// Errors that mean the peer closed a reused connection before answering.
bool yenidenDenenebilir(const beast::error_code& ec) {
  return ec == asio::error::eof || ec == http::error::end_of_stream ||
         ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
         ec == asio::error::connection_aborted;
}

}  // namespace

// ---- Yanit ----------------------------------------------------------------------

struct Yanit::Ic {
  std::shared_ptr<Havuz> havuz;
  std::unique_ptr<Baglanti> baglanti;
  std::unique_ptr<IptalBagi> bag;
  http::response_parser<http::buffer_body> ayristirici;
  std::string onek;  // "GET http://..."
  std::optional<Saat::time_point> son;  // overall deadline
  milliseconds hareketsizlik{0};
  Saat::time_point sonVeri;
  bool bozuk = false;  // an error happened; the connection is not reused

  // No body size limit in the parser: callers bound the size themselves, as indir does against the
  // manifest size and al does at its own limit.
  Ic() { ayristirici.body_limit(std::numeric_limits<std::uint64_t>::max()); }

  // Every error marks the connection unusable, so the destructor closes it instead of pooling it.
  Hata hata(const std::string& detay, bool iptal) {
    bozuk = true;
    Hata h = Hata::Yeni(onek + ": " + detay);
    return iptal ? h.iptalOlarak() : h;
  }
};

Yanit::Yanit(std::unique_ptr<Ic> ic) : ic_(std::move(ic)) {}

Yanit::~Yanit() {
  // The cutter is detached first, so no cancel can post onto the connection while it is pooled or
  // closed.
  bool iptalOldu = ic_->bag ? ic_->bag->coz() : false;
  if (!ic_->baglanti) return;
  // Only a fully read keep-alive response with no error or cancel is pooled. Otherwise unread body
  // bytes or a pending stop would spoil the next request on it.
  if (!iptalOldu && !ic_->bozuk && ic_->ayristirici.is_done() && ic_->ayristirici.get().keep_alive()) {
    // Clears the read timer so an idle pooled connection does not expire.
    ic_->baglanti->akis.expires_never();
    ic_->havuz->birak(std::move(ic_->baglanti));
    return;
  }
  beast::error_code ec;
  // Shutdown errors are ignored, because the stream is closed right after in any case.
  ic_->baglanti->akis.socket().shutdown(tcp::socket::shutdown_both, ec);
  ic_->baglanti->akis.close();
}

int Yanit::durum() const { return static_cast<int>(ic_->ayristirici.get().result_int()); }

std::string Yanit::baslik(std::string_view ad) const {
  const auto& m = ic_->ayristirici.get();
  for (const auto& alan : m) {
    if (ortak::HarfDuyarsizEsit(alan.name_string(), ad)) return std::string(alan.value());
  }
  return "";
}

// Starts the inactivity clock now, so the first read's wait counts from this call.
void Yanit::hareketsizlikAyarla(milliseconds sinir) {
  ic_->hareketsizlik = sinir;
  ic_->sonVeri = Saat::now();
}

Hata Yanit::oku(char* tampon, size_t n, size_t* okunan, bool* bitti) {
  *okunan = 0;
  *bitti = false;
  Ic& ic = *ic_;
  // Once the parser has finished, later calls report the end without touching the connection.
  if (ic.ayristirici.is_done()) {
    *bitti = true;
    return Hata();
  }
  if (ic.bozuk || !ic.baglanti) return ic.hata("govde okunamaz", false);
  if (ic.bag && ic.bag->iptalMi()) return ic.hata("istek iptal edildi", true);

  // The timer of this read: the inactivity limit counted from the last byte, or
  // the request's deadline when that comes first.
  std::optional<Sinir> sinir;
  // With a 1000 ms inactivity limit and the last data at t, the read expires at t+1000 ms unless
  // the deadline comes first. With no inactivity limit only the deadline applies, and with neither
  // the read never expires.
  if (ic.hareketsizlik.count() > 0) {
    sinir = sinirHesapla(ic.sonVeri + ic.hareketsizlik, ic.son);
  } else if (ic.son) {
    sinir = Sinir{*ic.son, true};
  }
  Baglanti& b = *ic.baglanti;
  if (sinir) {
    b.akis.expires_at(sinir->an);
  } else {
    b.akis.expires_never();
  }

  auto& govde = ic.ayristirici.get().body();
  // buffer_body writes straight into the caller's buffer and shrinks size by the bytes it wrote,
  // so n minus the remaining size is the count. E.g. n=131072 with 4096 left gives 126976 bytes.
  govde.data = tampon;
  govde.size = n;
  beast::error_code ec;
  http::async_read_some(b.akis, b.tampon, ic.ayristirici,
                        [&ec](beast::error_code e, size_t) { ec = e; });
  b.calistir();
  *okunan = n - govde.size;
  // The pointers are cleared so the parser never keeps the caller's buffer past this call.
  govde.data = nullptr;
  govde.size = 0;
  // Only a read that delivered body bytes restarts the inactivity clock.
  if (*okunan > 0) ic.sonVeri = Saat::now();
  // need_buffer only means the caller's buffer was filled, so it is not an error.
  if (ec == http::error::need_buffer) ec = {};
  if (ec) {
    if (ec == beast::error::timeout) {
      if (sinir && sinir->toplam) return ic.hata("toplam sure doldu", true);
      return ic.hata(ortak::bicim("%d ms boyunca veri gelmedi", ic.hareketsizlik.count()), true);
    }
    // operation_aborted is what the posted cancel produces.
    if (ec == asio::error::operation_aborted || (ic.bag && ic.bag->iptalMi())) {
      return ic.hata("istek iptal edildi", true);
    }
    return ic.hata("okuma: " + ec.message(), false);
  }
  *bitti = ic.ayristirici.is_done();
  return Hata();
}

// ---- Istemci ---------------------------------------------------------------------

Istemci::Istemci(IstemciAyar ayar) : ayar_(ayar), havuz_(std::make_shared<Havuz>()) {
  // The idle pool size comes from the settings.
  havuz_->sinir = ayar_.bostaBaglanti;
}

Istemci::~Istemci() = default;

bool adresAyir(std::string_view adres, AdresParca* p) {
  size_t sema = adres.find("://");
  if (sema == std::string_view::npos || sema == 0) return false;
  p->sema.clear();
  for (char c : adres.substr(0, sema)) p->sema += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view geri = adres.substr(sema + 3);
  size_t yolBas = geri.find_first_of("/?");
  std::string_view yer = geri.substr(0, yolBas);
  p->hedef = yolBas == std::string_view::npos ? "/" : std::string(geri.substr(yolBas));
  if (!p->hedef.empty() && p->hedef[0] == '?') p->hedef = "/" + p->hedef;
  if (yer.empty() || yer.find('@') != std::string_view::npos) return false;
  std::string_view port;
  if (yer[0] == '[') {
    size_t kapa = yer.find(']');
    if (kapa == std::string_view::npos) return false;
    p->host = std::string(yer.substr(1, kapa - 1));
    std::string_view kalan = yer.substr(kapa + 1);
    if (!kalan.empty()) {
      if (kalan[0] != ':') return false;
      port = kalan.substr(1);
    }
  } else {
    // rfind makes the last colon separate the port. Without a colon the whole text is the host.
    size_t iki = yer.rfind(':');
    p->host = std::string(yer.substr(0, iki));
    if (iki != std::string_view::npos) port = yer.substr(iki + 1);
  }
  if (p->host.empty()) return false;
  if (port.empty()) {
    p->port = p->sema == "https" ? "443" : "80";
  } else {
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    p->port = std::string(port);
  }
  return true;
}

namespace {

// Looks the host up and connects; the 8-second limit (or the deadline) cancels both.
beast::error_code baglan(Baglanti& b, const AdresParca& a, Sinir sinir) {
  beast::error_code ec;
  std::vector<tcp::endpoint> uclar;
  // A literal IP skips name resolution. Otherwise resolution races a timer on the same context.
  asio::ip::address ip = asio::ip::make_address(a.host, ec);
  if (!ec) {
    uclar.emplace_back(ip, static_cast<unsigned short>(std::stoi(a.port)));
  } else {
    tcp::resolver cozucu(b.ioc);
    asio::steady_timer saat(b.ioc);
    bool sureDoldu = false;
    saat.expires_at(sinir.an);
    // The timer cancels the resolve only if it fires uncancelled, and the resolve handler cancels
    // the timer, so run returns once both handlers are done.
    saat.async_wait([&](const beast::error_code& e) {
      if (!e) {
        sureDoldu = true;
        cozucu.cancel();
      }
    });
    cozucu.async_resolve(a.host, a.port, [&](const beast::error_code& e, tcp::resolver::results_type r) {
      ec = e;
      for (const auto& u : r) uclar.push_back(u.endpoint());
      saat.cancel();
    });
    b.calistir();
    // sureDoldu is checked first because the cancelled resolve reports its own error code.
    if (sureDoldu) return beast::error::timeout;
    if (ec) return ec;
  }
  // The same limit covers connecting, and async_connect tries the endpoints in order.
  b.akis.expires_at(sinir.an);
  b.akis.async_connect(uclar, [&ec](const beast::error_code& e, const tcp::endpoint&) { ec = e; });
  b.calistir();
  return ec;
}

}  // namespace

Hata Istemci::gonder(const Istek& istek, std::unique_ptr<Yanit>* yanit) {
  yanit->reset();
  const Saat::time_point bas = Saat::now();
  std::optional<Saat::time_point> son;
  // A zero sure means the request has no overall deadline.
  if (istek.sure.count() > 0) son = bas + istek.sure;
  const std::string onek = istek.yontem + " " + istek.adres;
  auto hata = [&](const std::string& detay, bool iptal) {
    Hata h = Hata::Yeni(onek + ": " + detay);
    return iptal ? h.iptalOlarak() : h;
  };

  AdresParca a;
  if (!adresAyir(istek.adres, &a)) return hata("gecersiz adres", false);
  // https is refused and logged, since only plain TCP is spoken here.
  if (a.sema == "https") {
    Hata h = Hata::Yeni("https desteklenmiyor: " + istek.adres);
    ortak::Logla("istemci: " + h.metin());
    return h;
  }
  if (a.sema != "http") return hata("desteklenmeyen adres semasi " + a.sema, false);
  // A request cancelled beforehand fails before any connection is taken.
  if (istek.iptal && istek.iptal->iptalMi()) return hata("istek iptal edildi", true);

  http::request<http::string_body> req{http::string_to_verb(istek.yontem), a.hedef, 11};
  // Methods Beast does not know are sent with their text as given.
  if (req.method() == http::verb::unknown) req.method_string(istek.yontem);
  // The Host header carries the port unless it is 80 and brackets an IPv6 host, so ::1 on 8080
  // gives "[::1]:8080".
  req.set(http::field::host, a.port == "80" ? a.host : (a.host.find(':') != std::string::npos
                                                           ? "[" + a.host + "]:" + a.port
                                                           : a.host + ":" + a.port));
  req.set(http::field::user_agent, "Dorvanix-Patcher");
  for (const auto& [ad, deger] : istek.basliklar) req.set(ad, deger);
  // A GET with no body gets no Content-Length, while other methods always get one, even when it is
  // 0.
  if (req.method() != http::verb::get || !istek.govde.empty()) {
    req.body() = istek.govde;
    req.prepare_payload();
  }

  const std::string anahtar = a.host + ":" + a.port;
  // There are at most two tries. The first may reuse a pooled connection, and the second always
  // connects anew, which only a dead reused connection leads to.
  for (int deneme = 0; deneme < 2; ++deneme) {
    auto ic = std::make_unique<Yanit::Ic>();
    ic->havuz = havuz_;
    ic->onek = onek;
    ic->son = son;
    bool yeniden = false;
    if (deneme == 0) ic->baglanti = havuz_->al(anahtar);
    if (ic->baglanti) {
      yeniden = true;
    } else {
      ic->baglanti = std::make_unique<Baglanti>();
      ic->baglanti->anahtar = anahtar;
    }
    Baglanti& b = *ic->baglanti;
    ic->bag = std::make_unique<IptalBagi>(istek.iptal, &b);
    // An already-cancelled handle ends the request, and the fresh or pooled connection is
    // destroyed with ic rather than pooled.
    if (!ic->bag->tamam()) return hata("istek iptal edildi", true);
    // From here the answer object owns the connection and releases the tie on
    // every way out.
    std::unique_ptr<Yanit> y(new Yanit(std::move(ic)));
    Yanit::Ic& yi = *y->ic_;

    // Pooled connections are already connected. New ones get the connection limit or the nearer
    // deadline.
    if (!yeniden) {
      Sinir s = sinirHesapla(Saat::now() + ayar_.baglanti, son);
      beast::error_code ec = baglan(b, a, s);
      if (ec) {
        if (ec == beast::error::timeout)
          return yi.hata(s.toplam ? "toplam sure doldu" : "baglanti zaman asimi", true);
        if (ec == asio::error::operation_aborted || yi.bag->iptalMi()) return yi.hata("istek iptal edildi", true);
        return yi.hata("baglanti kurulamadi: " + ec.message(), false);
      }
    }

    // One timer covers both writing the request and reading the header.
    Sinir s = sinirHesapla(Saat::now() + ayar_.cevapBasligi, son);
    b.akis.expires_at(s.an);
    beast::error_code ec;
    http::async_write(b.akis, req, [&ec](const beast::error_code& e, size_t) { ec = e; });
    b.calistir();
    if (!ec) {
      http::async_read_header(b.akis, b.tampon, yi.ayristirici,
                              [&ec](const beast::error_code& e, size_t) { ec = e; });
      b.calistir();
    }
    if (ec) {
      if (ec == beast::error::timeout)
        return yi.hata(s.toplam ? "toplam sure doldu" : "cevap basligi zaman asimi", true);
      if (ec == asio::error::operation_aborted || yi.bag->iptalMi()) return yi.hata("istek iptal edildi", true);
      // A kept connection that the server had already closed: once more on a new one.
      if (yeniden && yenidenDenenebilir(ec) && !yi.ayristirici.got_some()) {
        // Marked broken so that the Yanit destroyed by continue closes this connection instead of
        // pooling it.
        yi.bozuk = true;
        continue;
      }
      return yi.hata("cevap okunamadi: " + ec.message(), false);
    }
    *yanit = std::move(y);
    return Hata();
  }
  return hata("cevap okunamadi", false);
}

// Reads at most sinir body bytes into govde. A longer body is cut off without an error, and the
// connection is then closed rather than pooled because the parser is not done. durum is set as
// soon as the header is in.
Hata Istemci::al(const Istek& istek, size_t sinir, int* durum, std::string* govde) {
  govde->clear();
  *durum = 0;
  std::unique_ptr<Yanit> y;
  Hata h = gonder(istek, &y);
  if (!h.ok()) return h;
  *durum = y->durum();
  char tampon[16384];
  while (govde->size() < sinir) {
    size_t n = 0;
    bool bitti = false;
    // Each read asks only for what is left under the limit, so govde never grows past sinir. Bytes
    // from a failed read are appended before the error returns.
    h = y->oku(tampon, std::min(sizeof tampon, sinir - govde->size()), &n, &bitti);
    govde->append(tampon, n);
    if (!h.ok()) return h;
    if (bitti) break;
  }
  return Hata();
}

std::shared_ptr<Istemci> yeniIstemci() { return std::make_shared<Istemci>(); }

}  // namespace baslatici
