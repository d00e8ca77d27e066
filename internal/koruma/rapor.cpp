// The report of a finding to the patch server, and the small HTTP client that
// carries it. The engine's client is not used here: the report has its own
// overall time limit and honours the usual proxy variables.
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "internal/koruma/izle.h"
#include "internal/ortak/bicim.h"

namespace koruma {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Saat = std::chrono::steady_clock;

// The parts of an http address as adresCoz splits them. Gonder connects to host and port, and uses
// yol as the request target when no proxy is used.
struct adresParca {
  std::string host;  // without brackets
  std::string port;
  std::string yol;   // path and query, at least "/"
};

// Only A to Z are changed. Every other byte, including each byte of a multi-byte UTF-8 character,
// stays as it is.
char kucukHarf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string kucukAscii(std::string s) {
  for (char& c : s) c = kucukHarf(c);
  return s;
}

// "http://host[:port][/path]"; false when the text is no such address.
bool adresCoz(const std::string& url, adresParca* p) {
  const std::string on = "http://";
  if (url.size() < on.size() || kucukAscii(url.substr(0, on.size())) != on) return false;
  std::string kalan = url.substr(on.size());
  size_t yolBas = kalan.find_first_of("/?#");
  std::string otorite = kalan.substr(0, yolBas);
  p->yol = yolBas == std::string::npos ? "/" : kalan.substr(yolBas);
  if (!p->yol.empty() && p->yol.front() != '/') p->yol = "/" + p->yol;
  if (size_t d = p->yol.find('#'); d != std::string::npos) p->yol.erase(d);
  if (otorite.find('@') != std::string::npos || otorite.empty()) return false;
  p->port = "80";
  // For a bracketed IPv6 literal the host is what lies between the brackets, and only ":port" may
  // follow the ']'.
  if (otorite.front() == '[') {
    size_t kapa = otorite.find(']');
    if (kapa == std::string::npos) return false;
    p->host = otorite.substr(1, kapa - 1);
    std::string geri = otorite.substr(kapa + 1);
    if (!geri.empty()) {
      if (geri.front() != ':') return false;
      p->port = geri.substr(1);
    }
  } else {
    // The last ':' separates the port. "h:" leaves an empty port, which is refused below.
    size_t iki = otorite.rfind(':');
    p->host = otorite.substr(0, iki);
    if (iki != std::string::npos) p->port = otorite.substr(iki + 1);
  }
  // The port must be one to five digits and at most 65535. "99999" passes the digit check and
  // fails only the final comparison.
  if (p->host.empty() || p->port.empty() || p->port.size() > 5) return false;
  for (char c : p->port) {
    if (c < '0' || c > '9') return false;
  }
  return std::stoi(p->port) <= 65535;
}

// The upper-case variable wins. The lower-case one is read only when the first is unset or empty,
// and "" results when both are missing.
std::string ortam(const char* buyuk, const char* kucuk) {
  const char* v = std::getenv(buyuk);
  if (v == nullptr || *v == 0) v = std::getenv(kucuk);
  return v ? v : "";
}

// Loopback hosts always connect directly, whatever the proxy variables say.
bool geriDonus(const std::string& host) {
  std::string h = kucukAscii(host);
  return h == "localhost" || h == "::1" || h.rfind("127.", 0) == 0;
}

// Whether NO_PROXY names the host: "*", the host itself, or a domain it lies in.
bool vekilsiz(const std::string& host) {
  // Entries are separated by commas. After the last entry i is set past the end, so the i <= size
  // bound reads a final entry without a comma exactly once.
  std::string liste = ortam("NO_PROXY", "no_proxy");
  std::string h = kucukAscii(host);
  size_t i = 0;
  while (i <= liste.size()) {
    size_t virgul = liste.find(',', i);
    std::string g = liste.substr(i, virgul == std::string::npos ? std::string::npos : virgul - i);
    i = virgul == std::string::npos ? liste.size() + 1 : virgul + 1;
    while (!g.empty() && g.front() == ' ') g.erase(g.begin());
    while (!g.empty() && g.back() == ' ') g.pop_back();
    if (g.empty()) continue;
    if (g == "*") return true;
    // An entry with exactly one ':' and no leading '[' is taken as host:port, and the port is
    // dropped. Entries with several colons, such as bare IPv6 addresses, are kept whole.
    if (g.front() != '[' && g.find(':') != std::string::npos && g.find(':') == g.rfind(':')) {
      g.erase(g.find(':'));  // a port after a host name
    }
    g = kucukAscii(g);
    // A leading dot is dropped, so ".b.c" and "b.c" behave alike.
    if (!g.empty() && g.front() == '.') g.erase(g.begin());
    // A suffix matches only at a label boundary. With entry "b.c", host "a.b.c" matches but "ab.c"
    // does not, because the byte before the suffix must be '.'.
    if (h == g || (h.size() > g.size() && h.compare(h.size() - g.size(), g.size(), g) == 0 &&
                   h[h.size() - g.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

// The proxy for a request to host, or false for a direct connection.
bool vekilBul(const std::string& host, adresParca* vekil) {
  if (geriDonus(host) || vekilsiz(host)) return false;
  std::string v = ortam("HTTP_PROXY", "http_proxy");
  if (v.empty()) return false;
  if (v.find("://") == std::string::npos) v = "http://" + v;
  return adresCoz(v, vekil);
}

// Name lookup with the overall limit. getaddrinfo cannot be interrupted, so a
// lookup runs on a task of its own that is left behind when time is up; an
// address written as numbers needs none. False when time ran out.
bool coz(const std::string& host, const std::string& port, Saat::time_point son,
         std::vector<tcp::endpoint>* uclar, beast::error_code* ec) {
  uclar->clear();
  beast::error_code adresHata;
  // A numeric IPv4 or IPv6 address becomes one endpoint with no lookup. The port was already
  // limited to 65535 by adresCoz, so the cast keeps it intact.
  asio::ip::address adres = asio::ip::make_address(host, adresHata);
  if (!adresHata) {
    uclar->emplace_back(adres, static_cast<unsigned short>(std::stoi(port)));
    *ec = {};
    return true;
  }
  // This state is shared with the lookup thread. The shared_ptr keeps it alive when the wait below
  // gives up and the detached thread finishes later.
  struct Ortak {
    std::mutex mu;
    std::condition_variable cv;
    bool bitti = false;
    beast::error_code ec;
    std::vector<tcp::endpoint> uclar;
  };
  auto o = std::make_shared<Ortak>();
  // host and port are captured by value, since the caller's strings may be gone before a late
  // lookup ends.
  std::thread([o, host, port] {
    asio::io_context ioc;
    tcp::resolver cozucu(ioc);
    beast::error_code e;
    auto sonuc = cozucu.resolve(host, port, e);
    std::vector<tcp::endpoint> v;
    if (!e) {
      for (const auto& g : sonuc) v.push_back(g.endpoint());
    }
    std::lock_guard<std::mutex> k(o->mu);
    o->ec = e;
    o->uclar = std::move(v);
    o->bitti = true;
    o->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> k(o->mu);
  // The wait returns false only when son passes with bitti still false. The thread's later result
  // is then dropped.
  if (!o->cv.wait_until(k, son, [&] { return o->bitti; })) return false;
  *ec = o->ec;
  *uclar = o->uclar;
  return true;
}

// Each Gonder call makes one POST on a fresh io_context and socket. The single deadline sure_ is
// shared by lookup, connect, write and header read.
class beastPostaci : public HttpPostaci {
 public:
  explicit beastPostaci(std::chrono::milliseconds sure) : sure_(sure) {}

  // durumKodu stays 0 on every path that returns before a response head has been read.
  Hata Gonder(const std::string& url, const std::string& icerikTuru, const std::string& govde,
              int* durumKodu) override {
    *durumKodu = 0;
    adresParca u;
    if (!adresCoz(url, &u)) return Hata::Yeni(ortak::bicim("Post %q: gecersiz adres", url));
    adresParca hedef = u;
    std::string istekYolu = u.yol;
    adresParca vekil;
    // With a proxy, the connection goes to the proxy and the request line carries the whole URL.
    // The Host header below still names the target u.
    if (vekilBul(u.host, &vekil)) {
      hedef = vekil;
      istekYolu = url;  // a proxy gets the whole address
    }
    auto hata = [&](const std::string& adim, const beast::error_code& ec) {
      return Hata::Yeni(ortak::bicim("Post %q: %s: %s", url, adim, ec.message()), ec.value());
    };

    asio::io_context ioc;
    tcp::socket soket(ioc);
    const Saat::time_point son = Saat::now() + sure_;
    bool bitti = false;
    beast::error_code ec;
    // Runs the started operation until it ends or the overall time is up.
    auto bekle = [&](auto&& iptal) {
      ioc.restart();
      ioc.run_until(son);
      if (bitti) return true;
      iptal();
      ioc.restart();
      ioc.run();
      return false;
    };
    auto zamanAsimi = [&] {
      return Hata::Yeni(ortak::bicim("Post %q: zaman asimi (%d ms)", url, static_cast<long long>(sure_.count())));
    };

    std::vector<tcp::endpoint> adresler;
    if (!coz(hedef.host, hedef.port, son, &adresler, &ec)) return zamanAsimi();
    if (ec) return hata("adres cozulemedi", ec);

    // bitti is reset before every operation because bekle decides by it.
    bitti = false;
    asio::async_connect(soket, adresler, [&](const beast::error_code& e, const tcp::endpoint&) {
      ec = e;
      bitti = true;
    });
    if (!bekle([&] { beast::error_code yok; soket.close(yok); })) return zamanAsimi();
    if (ec) return hata("baglanti kurulamadi", ec);

    // This is an HTTP/1.1 request with Connection: close. prepare_payload sets Content-Length from
    // the body.
    http::request<http::string_body> istek{http::verb::post, istekYolu, 11};
    // For [::1] on port 8080 the header is "[::1]:8080". On port 80 only the host is sent.
    istek.set(http::field::host, u.port == "80" ? hostMetni(u.host) : hostMetni(u.host) + ":" + u.port);
    istek.set(http::field::content_type, icerikTuru);
    istek.set(http::field::connection, "close");
    istek.body() = govde;
    istek.prepare_payload();
    bitti = false;
    http::async_write(soket, istek, [&](const beast::error_code& e, size_t) {
      ec = e;
      bitti = true;
    });
    if (!bekle([&] { beast::error_code yok; soket.close(yok); })) return zamanAsimi();
    if (ec) return hata("istek gonderilemedi", ec);

    // Only the head is read; the body is left unread and the connection closed.
    beast::flat_buffer tampon;
    // With an empty_body parser only the status line and headers are parsed, and result_int gives
    // the status code.
    http::response_parser<http::empty_body> cevap;
    bitti = false;
    http::async_read_header(soket, tampon, cevap, [&](const beast::error_code& e, size_t) {
      ec = e;
      bitti = true;
    });
    if (!bekle([&] { beast::error_code yok; soket.close(yok); })) return zamanAsimi();
    if (ec) return hata("cevap okunamadi", ec);
    *durumKodu = static_cast<int>(cevap.get().result_int());
    // Errors from shutdown and close are ignored, since the status is already in hand.
    beast::error_code yok;
    soket.shutdown(tcp::socket::shutdown_both, yok);
    soket.close(yok);
    return Hata();
  }

 private:
  // A host containing ':' is an IPv6 literal here and is wrapped in brackets.
  static std::string hostMetni(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
  }

  std::chrono::milliseconds sure_;
};

}  // namespace

// toplamSure is the whole time limit of each Gonder call made through this client.
std::unique_ptr<HttpPostaci> YeniHttpPostaci(std::chrono::milliseconds toplamSure) {
  return std::make_unique<beastPostaci>(toplamSure);
}

Hata RaporGonder(HttpPostaci& istemci, const std::string& taban, const std::string& id,
                 const std::string& tur, const std::string& ad, const std::string& surum) {
  std::string t = taban;
  while (!t.empty() && t.back() == '/') t.pop_back();
  // tur and ad pass through temizAd, which allows at most 60 characters and replaces anything else
  // with '_'. id and surum are sent as given.
  Rapor r{id, temizAd(tur), temizAd(ad), surum};
  int kod = 0;
  Hata h = istemci.Gonder(t + "/rapor", "application/json", r.json(), &kod);
  if (!h.ok()) return h;
  // Only 200 counts as success; 201 and 204 also fail. Transport errors from Gonder are returned
  // unchanged.
  if (kod != 200) return Hata::Yeni(ortak::bicim("sunucu cevabi %d", kod));
  return Hata();
}

}  // namespace koruma
