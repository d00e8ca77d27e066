/*
 * Splits "host:port" by hand, then opens, binds and starts listening on a boost::asio acceptor.
 * Every failure becomes an error whose text starts with "listen tcp <adres>".
 */
#include "cmd/baslatici/dinleyici.h"

#include <boost/asio/ip/address.hpp>

namespace baslatici {

namespace asio = boost::asio;
using asio::ip::tcp;

ortak::Hata dinleyiciAc(const std::string& adres, std::shared_ptr<Dinleyici>* d, std::string* port) {
  // The split happens at the last colon, so any colons before it stay in the host.
  size_t ikiNokta = adres.rfind(':');
  if (ikiNokta == std::string::npos) return ortak::Hata::Yeni("listen tcp " + adres + ": missing port in address");
  std::string host = adres.substr(0, ikiNokta);
  std::string portMetni = adres.substr(ikiNokta + 1);
  unsigned long p = 0;
  if (!portMetni.empty()) {
    for (char c : portMetni) {
      if (c < '0' || c > '9') return ortak::Hata::Yeni("listen tcp " + adres + ": unknown port");
      p = p * 10 + static_cast<unsigned long>(c - '0');
      // Checked after each digit, so the value never grows past 65535: "65536" fails at its fifth
      // digit.
      if (p > 65535) return ortak::Hata::Yeni("listen tcp " + adres + ": invalid port");
    }
  }
  boost::system::error_code ec;
  auto ip = asio::ip::make_address(host, ec);
  if (ec) return ortak::Hata::Yeni("listen tcp " + adres + ": " + ec.message());
  auto yeni = std::make_shared<Dinleyici>();
  tcp::endpoint uc(ip, static_cast<unsigned short>(p));
  yeni->kabul.open(uc.protocol(), ec);
  if (!ec) {
#ifndef _WIN32
    // Lets a restarted launcher take over the port at once; on Windows the same
    // option would let two processes share it, so it stays off there.
    yeni->kabul.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    yeni->kabul.bind(uc, ec);
  }
  if (!ec) yeni->kabul.listen(asio::socket_base::max_listen_connections, ec);
  // One check covers open, the option, bind and listen, because each of them is skipped once ec is
  // set.
  if (ec) return ortak::Hata::Yeni("listen tcp " + adres + ": bind: " + ec.message(), ec.value());
  // Read back so that a request for port 0 reports the port the system actually chose.
  tcp::endpoint bagli = yeni->kabul.local_endpoint(ec);
  *port = ec ? std::string() : std::to_string(bagli.port());
  *d = std::move(yeni);
  return ortak::Hata();
}

}  // namespace baslatici
