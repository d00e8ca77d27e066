// A loopback listener for tests of port probes: every connection it accepts is
// treated the same way (a byte sent, held silently, closed, or reset). Header-
// only, for the test programs that probe ports.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

namespace testdestek {

class TestDinleyici {
 public:
  enum class Tur { Bayt, Sessiz, Kapat, Sifirla };

  explicit TestDinleyici(Tur tur, unsigned short port = 0) : tur_(tur) {
    boost::asio::ip::tcp::endpoint uc(boost::asio::ip::make_address("127.0.0.1"), port);
    kabul_.open(uc.protocol());
    kabul_.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
    kabul_.bind(uc);
    kabul_.listen();
    port_ = kabul_.local_endpoint().port();
    kabulEt();
    is_ = std::thread([this] { io_.run(); });
  }
  ~TestDinleyici() {
    io_.stop();
    is_.join();
  }
  std::string adres() const { return "127.0.0.1:" + std::to_string(port_); }
  unsigned short port() const { return port_; }
  int baglantilar() const { return sayi_; }

 private:
  void kabulEt() {
    kabul_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
      if (ec) return;
      ++sayi_;
      boost::system::error_code yoksay;
      switch (tur_) {
        case Tur::Bayt: {
          auto sp = std::make_shared<boost::asio::ip::tcp::socket>(std::move(s));
          acik_.push_back(sp);
          boost::asio::write(*sp, boost::asio::buffer("x", 1), yoksay);
          break;
        }
        case Tur::Sessiz: acik_.push_back(std::make_shared<boost::asio::ip::tcp::socket>(std::move(s))); break;
        case Tur::Kapat: s.close(yoksay); break;
        case Tur::Sifirla:
          s.set_option(boost::asio::socket_base::linger(true, 0), yoksay);
          s.close(yoksay);
          break;
      }
      kabulEt();
    });
  }

  Tur tur_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor kabul_{io_};
  unsigned short port_ = 0;
  std::atomic<int> sayi_{0};
  std::vector<std::shared_ptr<boost::asio::ip::tcp::socket>> acik_;
  std::thread is_;
};

// A port nothing listens on (bound a moment ago, then let go).
inline std::string bosPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
  return std::to_string(a.local_endpoint().port());
}

}  // namespace testdestek
