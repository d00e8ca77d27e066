// Dinleyici: the loopback TCP listener that start-up opens and the local
// interface serves on. It stays open for the life of the process.
// Thread-safety: opened once on the main task, then used only by the server.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "internal/ortak/hata.h"

namespace baslatici {

struct Dinleyici {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor kabul{io};
};

// One attempt to open a listener on adres ("127.0.0.1:PORT", PORT may be 0).
// On success *port is the port actually bound, in decimal (empty when it
// cannot be read back).
ortak::Hata dinleyiciAc(const std::string& adres, std::shared_ptr<Dinleyici>* d, std::string* port);

}  // namespace baslatici
