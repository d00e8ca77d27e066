// Listener options that differ between the platforms.
#pragma once

#include <boost/asio/ip/tcp.hpp>

namespace yamasunucu {

// Linux: the port may be bound again at once after a restart, while old
// connections linger. Windows: nothing; there the same option would let a
// second server take a port that is in use.
void dinleyiciAyarla(boost::asio::ip::tcp::acceptor& a);

}  // namespace yamasunucu
