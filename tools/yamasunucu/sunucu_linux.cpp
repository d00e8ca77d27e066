/*
 * Sets address reuse on the listener; the error is discarded, so if setting it fails the socket
 * keeps its default.
 */
#include "tools/yamasunucu/sunucu_platform.h"

namespace yamasunucu {

void dinleyiciAyarla(boost::asio::ip::tcp::acceptor& a) {
  boost::system::error_code ec;
  a.set_option(boost::asio::socket_base::reuse_address(true), ec);
}

}  // namespace yamasunucu
