/*
 * KayitSunucu keeps its state in a shared Ic object. The listening task holds its own copy of the
 * pointer, so Ic lives as long as that task runs. One io_context task accepts connections and
 * serves each one to the end before accepting the next. Requests are recorded under a mutex and
 * announced on a condition variable. The setters and readers take the same mutex from any task.
 */
#include "testdestek/kayit_sunucu.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace testdestek {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct KayitSunucu::Ic {
  asio::io_context ioc;
  tcp::acceptor kabul{ioc};
  unsigned short port = 0;
  mutable std::mutex mu;
  mutable std::condition_variable degisti;
  int durum = 200;
  std::chrono::milliseconds gecikme{0};
  std::vector<Istek> istekler;

  // The accept is armed again only after sun returns. So while one answer is being written or
  // paused, the next connection waits.
  void bekleBaglanti() {
    kabul.async_accept([this](const beast::error_code& ec, tcp::socket soket) {
      if (ec) return;  // stopped
      sun(std::move(soket));
      bekleBaglanti();
    });
  }

  void sun(tcp::socket soket) {
    beast::error_code ec;
    beast::flat_buffer tampon;
    http::request<http::string_body> istek;
    http::read(soket, tampon, istek, ec);
    if (ec) return;
    int kod;
    std::chrono::milliseconds bekleme;
    {
      // The record, the status and the pause are all taken under one lock, so a setting changed at
      // the same time applies to the whole request or not at all.
      std::lock_guard<std::mutex> k(mu);
      istekler.push_back(Istek{std::string(istek.method_string()), std::string(istek.target()),
                               std::string(istek[http::field::content_type]), istek.body()});
      kod = durum;
      bekleme = gecikme;
    }
    degisti.notify_all();
    // The pause happens after the lock is released, so istekler and bekle can still run, but the
    // server task itself is blocked during it.
    if (bekleme.count() > 0) std::this_thread::sleep_for(bekleme);
    http::response<http::string_body> cevap{static_cast<http::status>(kod), 11};
    cevap.set(http::field::connection, "close");
    // A 204 answer gets no body. Every other status gets "tamam" with a matching Content-Length.
    if (kod != 204) cevap.body() = "tamam";
    cevap.prepare_payload();
    http::write(soket, cevap, ec);
    soket.shutdown(tcp::socket::shutdown_both, ec);
  }
};

KayitSunucu::KayitSunucu(int durum) : ic_(std::make_shared<Ic>()) {
  ic_->durum = durum;
  // Port 0 lets the system choose a free port, and local_endpoint then reports which one it chose.
  tcp::endpoint uc(asio::ip::make_address("127.0.0.1"), 0);
  beast::error_code ec;
  ic_->kabul.open(uc.protocol(), ec);
  ic_->kabul.bind(uc, ec);
  ic_->kabul.listen(asio::socket_base::max_listen_connections, ec);
  ic_->port = ic_->kabul.local_endpoint(ec).port();
  // The accept is armed before the task starts, so run() has work waiting and does not return at
  // once.
  ic_->bekleBaglanti();
  std::shared_ptr<Ic> ic = ic_;
  is_ = std::thread([ic] { ic->ioc.run(); });
}

KayitSunucu::~KayitSunucu() {
  // stop() makes run() return, and join waits for the task to end before the object goes.
  ic_->ioc.stop();
  is_.join();
}

std::string KayitSunucu::adres() const { return "http://127.0.0.1:" + std::to_string(ic_->port); }

void KayitSunucu::durumAyarla(int durum) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->durum = durum;
}

void KayitSunucu::gecikmeAyarla(std::chrono::milliseconds gecikme) {
  std::lock_guard<std::mutex> k(ic_->mu);
  ic_->gecikme = gecikme;
}

std::vector<KayitSunucu::Istek> KayitSunucu::istekler() const {
  std::lock_guard<std::mutex> k(ic_->mu);
  // A copy is returned, so the caller can read it while new requests keep arriving.
  return ic_->istekler;
}

bool KayitSunucu::bekle(size_t n, std::chrono::milliseconds sure) const {
  std::unique_lock<std::mutex> k(ic_->mu);
  // The wait counts every request recorded so far, including ones from before the call. It returns
  // false if fewer than n arrived in time.
  return ic_->degisti.wait_for(k, sure, [&] { return ic_->istekler.size() >= n; });
}

}  // namespace testdestek
