/*
 * Supplies a dinleyiciAyarla that leaves the given acceptor unchanged.
 */
#include "tools/yamasunucu/sunucu_platform.h"

namespace yamasunucu {

void dinleyiciAyarla(boost::asio::ip::tcp::acceptor&) {}

}  // namespace yamasunucu
