/*
 * Sends one HTTP/1.1 request and reads the full answer with Boost.Beast on a private io_context.
 * Connect, write and read are chained callbacks, and each step starts the next only on success.
 * The first error, or the read's result, goes to one shared variable, which is checked after
 * io.run() returns.
 */
#include "testdestek/http.h"

#include <algorithm>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace testdestek {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

HttpCevap HttpIste(const std::string& host, uint16_t port, const std::string& yontem, const std::string& hedef,
                   const std::vector<std::pair<std::string, std::string>>& basliklar, const std::string& govde,
                   std::chrono::milliseconds sinir) {
  HttpCevap c;
  asio::io_context io;
  beast::tcp_stream s(io);
  http::request<http::string_body> req{http::string_to_verb(yontem), hedef, 11};
  req.set(http::field::host, host + ":" + std::to_string(port));
  for (const auto& [ad, deger] : basliklar) req.set(ad, deger);
  req.body() = govde;
  // This sets Content-Length, so a POST with an empty body still sends "Content-Length: 0".
  if (!govde.empty() || yontem == "POST") req.prepare_payload();
  req.keep_alive(false);

  beast::flat_buffer tampon;
  http::response_parser<http::string_body> p;
  // The limit is raised to 2^32 bytes so that large file bodies are not refused by the parser's
  // default limit.
  p.body_limit(std::uint64_t(1) << 32);
  // A HEAD answer can carry a Content-Length with no body after it, so the parser is told not to
  // wait for one.
  if (yontem == "HEAD") p.skip(true);
  beast::error_code son;
  // One deadline covers connect, write and read together. Past it, the pending step is cancelled
  // and its error ends the exchange.
  s.expires_after(sinir);
  boost::system::error_code ec;
  // No name lookup is done, so the host must be a numeric IP address.
  auto adres = asio::ip::make_address(host, ec);
  s.async_connect(asio::ip::tcp::endpoint(adres, port), [&](beast::error_code e) {
    if (e) {
      son = e;
      return;
    }
    http::async_write(s, req, [&](beast::error_code e, size_t) {
      if (e) {
        son = e;
        return;
      }
      http::async_read(s, tampon, p, [&](beast::error_code e, size_t) { son = e; });
    });
  });
  io.run();
  // On any failure durum stays 0 and only hata is set.
  if (son) {
    c.hata = son.message();
    return c;
  }
  auto& res = p.get();
  c.durum = static_cast<int>(res.result_int());
  for (const auto& f : res) {
    std::string ad(f.name_string());
    // Names are lower-cased, so a later header with the same name replaces an earlier one.
    std::transform(ad.begin(), ad.end(), ad.begin(), [](unsigned char ch) { return std::tolower(ch); });
    c.baslik[ad] = std::string(f.value());
  }
  c.govde = std::move(res.body());
  return c;
}

}  // namespace testdestek
