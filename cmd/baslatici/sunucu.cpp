#include "cmd/baslatici/sunucu.h"

#include <algorithm>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "cmd/baslatici/dinleyici.h"

namespace baslatici {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

std::atomic<int> acikBaglanti{0};

struct BaglantiSayaci {
  BaglantiSayaci() { ++acikBaglanti; }
  ~BaglantiSayaci() { --acikBaglanti; }
  BaglantiSayaci(const BaglantiSayaci&) = delete;
  BaglantiSayaci& operator=(const BaglantiSayaci&) = delete;
};

// One connection with what it needs. Members go in reverse order: the socket
// before the listener's io_context it belongs to, the count last.
struct Baglanti {
  BaglantiSayaci sayac;
  std::shared_ptr<Dinleyici> d;
  tcp::socket s;
  Yonlendirici y;
};

// Sends FIN after the last answer and lets the peer read it before the socket
// goes: closing with unread request bytes would reset the connection and could
// swallow the answer.
void kapat(tcp::socket& s) {
  boost::system::error_code ec;
  s.shutdown(tcp::socket::shutdown_send, ec);
  s.non_blocking(true, ec);
  char cop[4096];
  for (int i = 0; i < 25; ++i) {
    size_t n = s.read_some(asio::buffer(cop), ec);
    if (ec == asio::error::would_block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (ec || n == 0) break;
  }
  s.close(ec);
}

// The answer to a request the parser refused; false when nothing is to be
// answered (the peer went away or the stream ended in the middle).
bool bozukIstekYaniti(const boost::system::error_code& ec, http::status* kod) {
  if (ec.category() != make_error_code(http::error::end_of_stream).category()) return false;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == http::error::need_more) {
    return false;
  }
  if (ec == http::error::body_limit) {
    *kod = http::status::payload_too_large;
  } else if (ec == http::error::header_limit) {
    *kod = http::status::request_header_fields_too_large;
  } else {
    *kod = http::status::bad_request;
  }
  return true;
}

void bozukIstekYaz(tcp::socket& s, http::status kod) {
  http::response<http::string_body> res{kod, 11};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.set(http::field::connection, "close");
  res.body() = std::to_string(static_cast<unsigned>(kod)) + " " + std::string(http::obsolete_reason(kod));
  res.prepare_payload();
  boost::system::error_code ec;
  http::write(s, res, ec);
}

http::response<http::string_body> yanitYap(const YerelYanit& w, const http::request<http::string_body>& req) {
  http::response<http::string_body> res{static_cast<http::status>(w.kod), req.version()};
  for (const auto& [ad, deger] : w.basliklar) res.set(ad, deger);
  if (req.method() == http::verb::head) {
    res.content_length(w.govde.size());
  } else {
    res.body() = w.govde;
    res.prepare_payload();
  }
  res.keep_alive(req.keep_alive());
  return res;
}

void baglantiSun(tcp::socket& s, const Yonlendirici& y) {
  boost::system::error_code ec;
  s.set_option(tcp::no_delay(true), ec);
  beast::flat_buffer tampon;
  while (true) {
    // A new parser for every request, with its limits.
    http::request_parser<http::string_body> p;
    p.header_limit(static_cast<std::uint32_t>(kBaslikSiniri));
    p.body_limit(kGovdeSiniri);
    http::read_header(s, tampon, p, ec);
    if (!ec && beast::iequals(p.get()[http::field::expect], "100-continue")) {
      http::response<http::empty_body> devam{http::status::continue_, 11};
      http::write(s, devam, ec);
    }
    if (!ec && !p.is_done()) http::read(s, tampon, p, ec);
    if (ec) {
      http::status kod;
      if (bozukIstekYaniti(ec, &kod)) bozukIstekYaz(s, kod);
      break;
    }
    const http::request<http::string_body>& req = p.get();
    if (req.count(http::field::host) > 1) {
      bozukIstekYaz(s, http::status::bad_request);
      break;
    }
    YerelYanit w = y(istekYap(req));
    http::response<http::string_body> res = yanitYap(w, req);
    http::write(s, res, ec);
    if (ec) break;
    if (w.yazildiktanSonra) w.yazildiktanSonra();
    if (!res.keep_alive()) break;
  }
  kapat(s);
}

}  // namespace

YerelIstek istekYap(const http::request<http::string_body>& req) {
  YerelIstek i;
  i.yontem = std::string(req.method_string());
  i.hedef = std::string(req.target());
  for (const auto& alan : req) i.basliklar.emplace_back(std::string(alan.name_string()), std::string(alan.value()));
  i.govde = req.body();
  return i;
}

void sun(std::shared_ptr<Dinleyici> d, const Yonlendirici& y, const std::atomic<bool>* dur) {
  auto bekleme = std::chrono::milliseconds(5);
  while (true) {
    tcp::socket s(d->io);
    boost::system::error_code ec;
    d->kabul.accept(s, ec);
    if (dur && dur->load()) return;
    if (ec) {
      // Out of handles or the like: back off and try again.
      std::this_thread::sleep_for(bekleme);
      bekleme = std::min(bekleme * 2, std::chrono::milliseconds(1000));
      continue;
    }
    bekleme = std::chrono::milliseconds(5);
    try {
      auto b = std::unique_ptr<Baglanti>(new Baglanti{{}, d, std::move(s), y});
      std::thread([b = std::move(b)] { baglantiSun(b->s, b->y); }).detach();
    } catch (const std::system_error&) {
      // No task could be made; the connection is dropped (its socket closes).
    }
  }
}

int acikBaglantiSayisi() { return acikBaglanti.load(); }

void arayuzSun(std::shared_ptr<Dinleyici> d, std::shared_ptr<arayuz> a) {
  std::thread([d, a] {
    Yonlendirici y = a->handler();
    sun(d, y);
  }).detach();
}

}  // namespace baslatici
