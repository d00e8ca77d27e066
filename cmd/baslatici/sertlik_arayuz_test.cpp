// Hostile local callers against the real interface server on loopback: other
// Host names (DNS rebinding), missing, wrong or misplaced tokens, cross-origin
// form posts, oversized bodies and heads, idle connections and slow-loris
// clients. None of them may change anything, and all the while the page's
// status requests are answered within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "cmd/baslatici/arayuz.h"
#include "cmd/baslatici/dinleyici.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/sunucu.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

constexpr const char* kToken = "5f3c9a0e7b214d6c8e9f0a1b2c3d4e5f";

struct HamCevap {
  int kod = 0;  // 0: no answer (the connection closed or the limit passed)
  std::string govde;
};

// Sends raw bytes on a new connection and reads until the server closes it,
// within sinir. A server that closes while the request is still being written
// may answer or not; the bytes that arrived are parsed either way.
HamCevap hamIste(unsigned short port, const std::string& istek, std::chrono::milliseconds sinir = 5s) {
  asio::io_context io;
  tcp::socket s(io);
  std::string gelen;
  std::array<char, 4096> tampon{};
  std::function<void()> oku = [&] {
    s.async_read_some(asio::buffer(tampon), [&](boost::system::error_code ec, size_t n) {
      gelen.append(tampon.data(), n);
      if (!ec) oku();
    });
  };
  s.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](boost::system::error_code ec) {
    if (ec) return;
    oku();
    asio::async_write(s, asio::buffer(istek), [](boost::system::error_code, size_t) {});
  });
  io.run_for(sinir);
  HamCevap c;
  if (gelen.rfind("HTTP/1.", 0) == 0 && gelen.size() > 12) c.kod = std::atoi(gelen.c_str() + 9);
  size_t bos = gelen.find("\r\n\r\n");
  if (bos != std::string::npos) c.govde = gelen.substr(bos + 4);
  return c;
}

class DusmanArayuz : public testing::Test {
 protected:
  void SetUp() override {
    kok.yaz("launcher.ini", "yama_adresi=26.1.2.3\r\noyun_klasoru=" + kok.yol() + "\r\notomatik_baslat=0\r\n");
    HATA_YOK(dinleyiciAc("127.0.0.1:0", &d, &port));
    p = static_cast<unsigned short>(std::stoi(port));
    m = std::make_unique<Motor>(kok.yol(), kok.altYol("Dorvanix-Patcher.exe"), std::vector<uint8_t>(32), false);
    m->kanca.oyunCalisiyor = [](const std::string&) { return false; };
    m->kanca.cik = [this](int) { ++cikis; };
    m->kanca.korumaliBaslat = [this](const std::string&, const std::string&, const std::string&) {
      ++oyunBaslatma;
      return Hata();
    };
    m->kanca.calisYerine = [this] { ++calisma; };
    a = std::make_shared<arayuz>();
    a->m = m.get();
    a->port = port;
    a->token = kToken;
    a->kapatGecikme = 1ms;
    a->oyunGecikme = 1ms;
    sunucu = std::thread([this] { sun(d, a->handler(), &dur); });
  }

  void TearDown() override {
    dur = true;
    (void)hamIste(p, "", 200ms);
    sunucu.join();
    m->bekle();
  }

  std::string durumIstegi() const {
    return "GET /api/durum HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-T: " + kToken +
           "\r\nConnection: close\r\n\r\n";
  }

  testdestek::GeciciDizin kok;
  std::shared_ptr<Dinleyici> d;
  std::string port;
  unsigned short p = 0;
  std::unique_ptr<Motor> m;
  std::shared_ptr<arayuz> a;
  std::atomic<bool> dur{false};
  std::thread sunucu;
  std::atomic<int> cikis{0}, oyunBaslatma{0}, calisma{0};
};

TEST_F(DusmanArayuz, KotuNiyetliCagiranlarHicbirSeyDegistiremezVeDurumHepCevaplanir) {
  // The page's status requests, every 100 ms, all the while.
  std::atomic<bool> bitti{false};
  std::mutex mu;
  std::vector<std::string> gecikmeler;  // late or failed status answers
  int durumSayisi = 0;
  std::thread sayfa([&] {
    while (!bitti) {
      auto once = Saat::now();
      HamCevap c = hamIste(p, durumIstegi(), 3s);
      auto sure = std::chrono::duration_cast<std::chrono::milliseconds>(Saat::now() - once);
      {
        std::lock_guard<std::mutex> k(mu);
        ++durumSayisi;
        if (c.kod != 200 || sure >= 1000ms) {
          gecikmeler.push_back(std::to_string(c.kod) + " in " + std::to_string(sure.count()) + " ms");
        }
      }
      std::this_thread::sleep_for(100ms);
    }
  });

  // Slow-loris clients: a header byte every second, never finishing the head;
  // one finishes its head and then sends its body a byte a second. Beside them
  // connections that never send a thing.
  asio::io_context io;
  std::vector<std::unique_ptr<tcp::socket>> bosta;
  for (int i = 0; i < 50; ++i) {
    auto s = std::make_unique<tcp::socket>(io);
    boost::system::error_code ec;
    s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), p), ec);
    ASSERT_FALSE(ec) << ec.message();
    bosta.push_back(std::move(s));
  }
  std::vector<std::thread> yavaslar;
  for (int i = 0; i < 8; ++i) {
    yavaslar.emplace_back([&, i] {
      asio::io_context io2;
      tcp::socket s(io2);
      boost::system::error_code ec;
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), p), ec);
      std::string bas = "POST /api/adres HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-T: " + kToken +
                        "\r\nContent-Length: 40000\r\n";
      std::string metin = i == 0 ? bas + "\r\n" + std::string(100, '{') : bas + "X-Yavas: " + std::string(100, 'a');
      size_t k = 0;
      if (i == 0) {  // the head at once, then the body slowly
        k = bas.size() + 2;
        asio::write(s, asio::buffer(metin.data(), k), ec);
      }
      while (!bitti && k < metin.size() && !ec) {
        asio::write(s, asio::buffer(metin.data() + k, 1), ec);
        ++k;
        for (int t = 0; t < 10 && !bitti; ++t) std::this_thread::sleep_for(100ms);
      }
    });
  }
  std::this_thread::sleep_for(1500ms);  // the slow clients are in place

  const std::string h = "Host: 127.0.0.1:" + port + "\r\n";
  const std::string xt = std::string("X-T: ") + kToken + "\r\n";
  auto istek = [](const std::string& bas, const std::string& basliklar, const std::string& govde = "") {
    return bas + " HTTP/1.1\r\n" + basliklar + "Content-Length: " + std::to_string(govde.size()) +
           "\r\nConnection: close\r\n\r\n" + govde;
  };
  const std::string adresJson = R"({"adres":"6.6.6.6"})";
  const std::string digerPort = std::to_string(p == 65535 ? 1 : p + 1);
  struct Vaka {
    const char* ad;
    std::string istek;
    std::vector<int> kodlar;  // any of these; 0: closed without an answer
  };
  const std::vector<Vaka> vakalar = {
      // DNS rebinding: a page of another site reaching our port under its own name.
      {"baska ad", istek("GET /api/durum", "Host: evil.example:" + port + "\r\n" + xt), {403}},
      {"baska ad kapat", istek("POST /api/kapat", "Host: evil.example:" + port + "\r\n" + xt), {403}},
      {"baska ad sayfa", istek(std::string("GET /?t=") + kToken, "Host: evil.example:" + port + "\r\n"), {403}},
      {"portsuz", istek("GET /api/durum", "Host: 127.0.0.1\r\n" + xt), {403}},
      {"buyuk harf", istek("GET /api/durum", "Host: LOCALHOST:" + port + "\r\n" + xt), {403}},
      {"sonda nokta", istek("GET /api/durum", "Host: localhost.:" + port + "\r\n" + xt), {403}},
      {"baska port", istek("GET /api/durum", "Host: 127.0.0.1:" + digerPort + "\r\n" + xt), {403}},
      {"ipv6", istek("GET /api/durum", "Host: [::1]:" + port + "\r\n" + xt), {403}},
      {"kullanicili", istek("GET /api/durum", "Host: a@127.0.0.1:" + port + "\r\n" + xt), {403, 400}},
      {"hostsuz", istek("GET /api/durum", xt), {403, 400}},
      // Tokens missing, wrong, or in the wrong place.
      {"tokensiz", istek("GET /api/durum", h), {403}},
      {"bos token", istek("GET /api/durum", h + "X-T: \r\n"), {403}},
      {"yanlis token", istek("POST /api/kapat", h + "X-T: 00000000000000000000000000000000\r\n"), {403}},
      {"buyuk harf token", istek("GET /api/durum", h + "X-T: 5F3C9A0E7B214D6C8E9F0A1B2C3D4E5F\r\n"), {403}},
      {"eksik token", istek("GET /api/durum", h + "X-T: 5f3c9a0e7b214d6c8e9f0a1b2c3d4e5\r\n"), {403}},
      {"fazla token", istek("GET /api/durum", h + "X-T: 5f3c9a0e7b214d6c8e9f0a1b2c3d4e5ff\r\n"), {403}},
      {"API tokeni sorguda", istek(std::string("GET /api/durum?t=") + kToken, h), {403}},
      {"komut tokeni sorguda", istek(std::string("POST /api/kapat?t=") + kToken, h), {403}},
      {"sayfa tokeni baslikta", istek("GET /", h + xt), {403}},
      {"token cerezde", istek("POST /api/kapat", h + "Cookie: t=" + kToken + "; X-T=" + kToken + "\r\n"), {403}},
      // Cross-origin form posts: what another site's page can send without
      // asking (no custom header, simple content types).
      {"form kapat",
       istek("POST /api/kapat",
             h + "Origin: http://evil.example\r\nContent-Type: application/x-www-form-urlencoded\r\n",
             std::string("t=") + kToken),
       {403}},
      {"form adres",
       istek("POST /api/adres", h + "Origin: http://evil.example\r\nContent-Type: text/plain\r\n", adresJson),
       {403}},
      {"form oyun",
       istek("POST /api/oyun", h + "Origin: null\r\nContent-Type: multipart/form-data; boundary=x\r\n",
             "--x\r\nContent-Disposition: form-data; name=\"X-T\"\r\n\r\n" + std::string(kToken) + "\r\n--x--\r\n"),
       {403}},
      {"form otomatik",
       istek("POST /api/otomatik", h + "Origin: http://evil.example\r\nContent-Type: text/plain\r\n",
             R"({"acik":true})"),
       {403}},
      {"form tekrar", istek("POST /api/tekrar", "Host: evil.example:" + port + "\r\nContent-Type: text/plain\r\n"),
       {403}},
      // Oversized requests, with the right token: refused before any action.
      {"1 MiB govde", istek("POST /api/adres", h + xt, R"({"adres":")" + std::string(1 << 20, 'a') + "\"}"),
       {413, 0}},
      {"4096 bayti asan adres", istek("POST /api/adres", h + xt, R"({"adres":")" + std::string(5000, 'a') + "\"}"),
       {400}},
      {"dev Content-Length", "POST /api/adres HTTP/1.1\r\n" + h + xt + "Content-Length: 99999999999\r\n\r\n{",
       {413, 400, 0}},
      {"dev parcali govde",
       "POST /api/adres HTTP/1.1\r\n" + h + xt + "Transfer-Encoding: chunked\r\n\r\n100000\r\n" +
           std::string(1 << 20, 'a') + "\r\n0\r\n\r\n",
       {413, 0}},
      {"64 KiB baslik", istek("POST /api/kapat", h + xt + "X-Dolgu: " + std::string(64 << 10, 'a') + "\r\n"),
       {431, 400, 0}},
      {"cok sayida baslik", [&] {
         std::string b;
         for (int i = 0; i < 5000; ++i) b += "X-B" + std::to_string(i) + ": a\r\n";
         return istek("POST /api/kapat", h + xt + b);
       }(), {431, 400, 0}},
      {"dev adres satiri", istek("POST /api/kapat?" + std::string(100 << 10, 'a'), h + xt), {431, 414, 400, 0}},
  };
  for (const Vaka& v : vakalar) {
    SCOPED_TRACE(v.ad);
    HamCevap c = hamIste(p, v.istek);
    EXPECT_NE(std::find(v.kodlar.begin(), v.kodlar.end(), c.kod), v.kodlar.end())
        << "answer " << c.kod << " " << c.govde.substr(0, 80);
    if (c.kod == 403) {
      EXPECT_EQ(c.govde, "yasak\n");
    }
  }

  bitti = true;
  for (auto& t : yavaslar) t.join();
  sayfa.join();
  for (auto& s : bosta) {
    boost::system::error_code ec;
    s->close(ec);
  }

  // Nothing changed: no exit, no game, no update run, the address as it was in
  // memory and on disk.
  EXPECT_EQ(cikis.load(), 0);
  EXPECT_EQ(oyunBaslatma.load(), 0);
  EXPECT_EQ(calisma.load(), 0);
  EXPECT_EQ(m->ayarKopya().Adres, "26.1.2.3");
  EXPECT_FALSE(m->ayarKopya().Otomatik);
  EXPECT_EQ(kok.oku("launcher.ini"), "yama_adresi=26.1.2.3\r\noyun_klasoru=" + kok.yol() + "\r\notomatik_baslat=0\r\n");
  std::lock_guard<std::mutex> k(mu);
  EXPECT_GE(durumSayisi, 10);
  EXPECT_TRUE(gecikmeler.empty()) << testing::PrintToString(gecikmeler);

  // The server lets go of the clients that went away, and still serves.
  for (int i = 0; i < 300 && acikBaglantiSayisi() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(acikBaglantiSayisi(), 0);
  EXPECT_EQ(hamIste(p, durumIstegi()).kod, 200);
}

}  // namespace
}  // namespace baslatici
