// The local interface against its real server on loopback: every route and
// refusal, the ping fields, the settings routes and the play flow.
#include "cmd/baslatici/arayuz.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include "cmd/baslatici/ayar.h"
#include "cmd/baslatici/baslangic.h"
#include "cmd/baslatici/dinleyici.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/sayfa.h"
#include "cmd/baslatici/sunucu.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using namespace std::chrono_literals;

// The refusal cases derive wrong tokens from this one: the last character changed, or cut to its
// first 16 characters.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// One answer read from the socket: the status code and body copied out, plus the whole Beast
// response so that headers can be looked up by name.
struct Cevap {
  int kod = 0;
  std::string govde;
  http::response<http::string_body> ham;
  std::string baslik(const char* ad) const { return std::string(ham[ad]); }
  // kontrol sets exactly "no-store" only on success, so this flag tells an accepted request from a
  // refusal in the table tests.
  bool onbellekYok() const { return baslik("Cache-Control") == "no-store"; }
};

// Sends raw request bytes on a new connection and reads one answer.
Cevap gonder(const std::string& port, const std::string& istek, bool* kapandi = nullptr) {
  asio::io_context io;
  tcp::socket s(io);
  boost::system::error_code ec;
  // Failures are reported with EXPECT rather than thrown, so one bad case in a table loop does not
  // stop the cases after it.
  s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))), ec);
  EXPECT_FALSE(ec) << ec.message();
  asio::write(s, asio::buffer(istek), ec);
  boost::beast::flat_buffer tampon;
  http::response_parser<http::string_body> p;
  // The limit is raised so that the embedded page is read whole in a single answer.
  p.body_limit(16 * 1024 * 1024);
  http::read(s, tampon, p, ec);
  Cevap c;
  EXPECT_FALSE(ec) << ec.message() << " for " << istek.substr(0, 80);
  // On a read error the result keeps kod 0 and an empty body, so the case's own code check fails
  // as well, under its SCOPED_TRACE name.
  if (ec) return c;
  c.ham = p.release();
  c.kod = static_cast<int>(c.ham.result_int());
  c.govde = c.ham.body();
  // One more byte is read after the answer; any error, such as end of stream or a reset, counts as
  // the server having closed, while a byte arriving leaves kapandi false.
  if (kapandi) {
    char b;
    s.read_some(asio::buffer(&b, 1), ec);
    // End of stream, or a reset where the peer closed with bytes unread.
    *kapandi = static_cast<bool>(ec);
  }
  return c;
}

class ArayuzTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free loopback port, which is then passed to the interface so its
  // Host check matches.
  void SetUp() override {
    HATA_YOK(dinleyiciAc("127.0.0.1:0", &d, &port));
    m = std::make_unique<Motor>(dizin.yol(), dizin.altYol("Dorvanix-Patcher.exe"), std::vector<uint8_t>(32), false);
    m->zaman.manifestSiniri = 300ms;
    m->kanca.oyunCalisiyor = [](const std::string&) { return false; };
    // The hooks record calls instead of acting: exits with their code and time, protected starts
    // with their arguments. Each captures its own copy of the shared_ptr to the record, and every
    // access takes its mutex.
    m->kanca.cik = [k = kayit](int kod) {
      std::lock_guard<std::mutex> kilit(k->mu);
      k->cikislar.push_back({kod, std::chrono::steady_clock::now()});
    };
    m->kanca.korumaliBaslat = [k = kayit](const std::string& oyunDizin, const std::string& oyun,
                                          const std::string& baslatici) {
      std::lock_guard<std::mutex> kilit(k->mu);
      k->baslatmalar.push_back({oyunDizin, oyun, baslatici});
      // A default (empty) error lets the start succeed; KorumaliBaslatmaBasarisiz sets one to make
      // it fail.
      return k->baslatHatasi;
    };
    m->kanca.korumaOnKontrol = [k = kayit](std::vector<koruma::Bulgu>* b) {
      std::lock_guard<std::mutex> kilit(k->mu);
      *b = k->bulgular;
      // A non-empty warning blocks the start, as KorumaEngellerse shows.
      return k->uyari;
    };
    a = std::make_shared<arayuz>();
    a->m = m.get();
    a->port = port;
    a->token = kToken;
    // sun blocks its thread until dur is set; the router is built once, here.
    sunucu = std::thread([this] { sun(d, a->handler(), &dur); });
  }

  void TearDown() override {
    // The throwaway connection wakes the accept that sun is blocked in, so it sees dur and returns
    // before the join.
    dur = true;
    {
      asio::io_context io;
      tcp::socket s(io);
      boost::system::error_code ec;
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))), ec);
    }
    sunucu.join();
    // Waits up to 500 × 10 ms = 5 s for connection handlers to finish, then for the engine's
    // tasks; only after that may the Motor be destroyed, because the interface holds it as a raw
    // pointer.
    for (int i = 0; i < 500 && acikBaglantiSayisi() > 0; ++i) std::this_thread::sleep_for(10ms);
    m->bekle();
  }

  std::string istek(const std::string& yontem, const std::string& hedef, const std::string& ekBasliklar = "",
                    const std::string& govde = "", bool tokenli = true) const {
    std::string s = yontem + " " + hedef + " HTTP/1.1\r\n";
    // A Host given in ekBasliklar replaces the default one rather than adding a second, which the
    // server would refuse with 400.
    if (ekBasliklar.find("Host:") == std::string::npos) s += "Host: 127.0.0.1:" + port + "\r\n";
    if (tokenli) s += std::string("X-T: ") + kToken + "\r\n";
    s += ekBasliklar;
    // POST always carries Content-Length, so an empty POST sends 0 and is not treated as having an
    // unknown body length.
    if (!govde.empty() || yontem == "POST") s += "Content-Length: " + std::to_string(govde.size()) + "\r\n";
    // Connection: close makes each request end its connection, so gonder reads exactly one answer.
    s += "Connection: close\r\n\r\n" + govde;
    return s;
  }
  Cevap post(const std::string& yol, const std::string& govde) { return gonder(port, istek("POST", yol, "", govde)); }
  Cevap durumAl() { return gonder(port, istek("GET", "/api/durum")); }

  // Shared by the hooks, which run on other threads, and by the test body; mu guards every field.
  struct Kayit {
    std::mutex mu;
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> cikislar;
    std::vector<std::vector<std::string>> baslatmalar;
    ortak::Hata baslatHatasi;
    std::vector<koruma::Bulgu> bulgular;
    std::string uyari;
  };
  size_t baslatmaSayisi() {
    std::lock_guard<std::mutex> kilit(kayit->mu);
    return kayit->baslatmalar.size();
  }
  size_t cikisSayisi() {
    std::lock_guard<std::mutex> kilit(kayit->mu);
    return kayit->cikislar.size();
  }

  testdestek::GeciciDizin dizin;
  std::shared_ptr<Dinleyici> d;
  std::string port;
  std::unique_ptr<Motor> m;
  std::shared_ptr<arayuz> a;
  std::shared_ptr<Kayit> kayit = std::make_shared<Kayit>();
  std::atomic<bool> dur{false};
  std::thread sunucu;
};

// Every route and refusal as the browser (or anyone else on the machine) meets it.
TEST_F(ArayuzTest, YollarVeRetler) {
  // The page takes its token only from the query; the API routes take it only from the X-T header.
  const std::string t = std::string("?t=") + kToken;
  struct Durum_ {
    const char* ad;
    std::string istek;
    int kod;
    std::string govde;  // "" = not compared (JSON and page bodies are checked below)
  };
  // Any port other than ours, wrapping to 1 so the number stays valid when ours is 65535.
  const std::string baska = std::to_string(std::stoi(port) == 65535 ? 1 : std::stoi(port) + 1);
  // Method is checked before the token ("durum POST tokensiz" gets 405, not 403). The Host must be
  // the IPv4 loopback or lower-case localhost with our port. The "host yok" case is written out as
  // HTTP/1.0 because istek always adds a Host header.
  std::vector<Durum_> durumlar = {
      {"sayfa", istek("GET", "/" + t, "", "", false), 200, ""},
      {"sayfa POST ile de", istek("POST", "/" + t, "", "", false), 200, ""},
      {"sayfa localhost ile", istek("GET", "/" + t, "Host: localhost:" + port + "\r\n", "", false), 200, ""},
      {"sayfa tokensiz", istek("GET", "/", "", "", false), 403, "yasak\n"},
      {"sayfa token yalniz baslikta", istek("GET", "/"), 403, "yasak\n"},
      {"sayfa yanlis token", istek("GET", "/?t=0123456789abcdef0123456789abcdeX", "", "", false), 403, "yasak\n"},
      {"sayfa kisa token", istek("GET", "/?t=0123456789abcdef", "", "", false), 403, "yasak\n"},
      {"sayfa bos token", istek("GET", "/?t=", "", "", false), 403, "yasak\n"},
      {"durum", istek("GET", "/api/durum"), 200, ""},
      {"durum POST", istek("POST", "/api/durum"), 405, "yontem\n"},
      {"durum POST tokensiz", istek("POST", "/api/durum", "", "", false), 405, "yontem\n"},
      {"durum token yalniz sorguda", istek("GET", "/api/durum" + t, "", "", false), 403, "yasak\n"},
      {"durum yanlis token", istek("GET", "/api/durum", "X-T: yanlis\r\n", "", false), 403, "yasak\n"},
      {"tekrar GET", istek("GET", "/api/tekrar"), 405, "yontem\n"},
      {"adres GET", istek("GET", "/api/adres"), 405, "yontem\n"},
      {"otomatik GET", istek("GET", "/api/otomatik"), 405, "yontem\n"},
      {"oyun GET", istek("GET", "/api/oyun"), 405, "yontem\n"},
      {"kapat PUT", istek("PUT", "/api/kapat"), 405, "yontem\n"},
      {"komut tokensiz", istek("POST", "/api/tekrar", "", "", false), 403, "yasak\n"},
      {"host portsuz", istek("GET", "/api/durum", "Host: 127.0.0.1\r\n"), 403, "yasak\n"},
      {"host buyuk harf", istek("GET", "/api/durum", "Host: LOCALHOST:" + port + "\r\n"), 403, "yasak\n"},
      {"host baska port", istek("GET", "/api/durum", "Host: 127.0.0.1:" + baska + "\r\n"), 403, "yasak\n"},
      {"host IPv6", istek("GET", "/api/durum", "Host: [::1]:" + port + "\r\n"), 403, "yasak\n"},
      {"host baska ad", istek("GET", "/" + t, "Host: evil.example:" + port + "\r\n", "", false), 403, "yasak\n"},
      {"host yok", "GET /api/durum HTTP/1.0\r\nX-T: " + std::string(kToken) + "\r\n\r\n", 403, "yasak\n"},
      {"site simgesi", istek("GET", "/favicon.ico", "", "", false), 404, "404 page not found\n"},
      {"bilinmeyen API", istek("GET", "/api/yok"), 404, "404 page not found\n"},
      {"sondaki egik cizgi", istek("POST", "/api/tekrar/"), 404, "404 page not found\n"},
      {"index.html", istek("GET", "/index.html" + t, "", "", false), 404, "404 page not found\n"},
  };
  for (const auto& c : durumlar) {
    SCOPED_TRACE(c.ad);
    Cevap r = gonder(port, c.istek);
    EXPECT_EQ(r.kod, c.kod);
    // Refusals carry a plain-text body and no Cache-Control header; every accepted answer carries
    // no-store.
    if (!c.govde.empty()) {
      EXPECT_EQ(r.govde, c.govde);
      EXPECT_EQ(r.baslik("Content-Type"), "text/plain; charset=utf-8");
      EXPECT_FALSE(r.onbellekYok()) << "a refusal carries no Cache-Control";
    } else {
      EXPECT_TRUE(r.onbellekYok());
    }
  }

  // The page body must be the embedded index.html, byte for byte.
  Cevap sayfa = gonder(port, istek("GET", "/" + t, "", "", false));
  EXPECT_EQ(sayfa.baslik("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(sayfa.govde, std::string(gomuluDosya("index.html")));
  EXPECT_FALSE(sayfa.govde.empty());
}

TEST_F(ArayuzTest, DurumJsonVeKacislar) {
  m->ayarla([](Durum& s) {
    // The news item holds HTML special characters, used to check that they are escaped in the
    // JSON.
    s.Haberler = {"<b>Bakım</b> & güncelleme"};
    s.Surum = "2.3";
  });
  Cevap r = durumAl();
  ASSERT_EQ(r.kod, 200);
  EXPECT_EQ(r.baslik("Content-Type"), "application/json; charset=utf-8");
  ASSERT_FALSE(r.govde.empty());
  EXPECT_EQ(r.govde.back(), '\n');
  EXPECT_EQ(r.govde.find('<'), std::string::npos);
  EXPECT_NE(r.govde.find("\\u003cb\\u003eBakım\\u003c/b\\u003e \\u0026 güncelleme"), std::string::npos);
  auto j = ortak::JsonOku(r.govde);
  ASSERT_TRUE(j);
  // The status object has exactly 20 keys, so adding or removing a field means changing this
  // count.
  EXPECT_EQ(j->size(), 20u);
  EXPECT_EQ((*j)["surum"], "2.3");
  EXPECT_EQ((*j)["koruma"], true);
}

TEST_F(ArayuzTest, PingAlanlari) {
  EXPECT_FALSE(a->ilkPing.load());
  EXPECT_EQ(a->sonPing.load(), 0);
  // A wrong token, a wrong method and a page request must all leave both ping fields untouched;
  // only an accepted GET /api/durum sets them.
  gonder(port, istek("GET", "/api/durum", "X-T: yanlis\r\n", "", false));
  gonder(port, istek("POST", "/api/durum"));
  gonder(port, istek("GET", "/?t=" + std::string(kToken), "", "", false));
  EXPECT_FALSE(a->ilkPing.load());
  EXPECT_EQ(a->sonPing.load(), 0);

  // The timestamp must fall between the two clock readings taken around the request.
  int64_t once = simdiNs();
  EXPECT_EQ(durumAl().kod, 200);
  int64_t ilk = a->sonPing.load();
  EXPECT_TRUE(a->ilkPing.load());
  EXPECT_GE(ilk, once);
  EXPECT_LE(ilk, simdiNs());
  // The pause makes the second timestamp strictly greater than the first.
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(durumAl().kod, 200);
  EXPECT_GT(a->sonPing.load(), ilk);
  EXPECT_TRUE(a->ilkPing.load());
}

TEST_F(ArayuzTest, AdresYolu) {
  const std::string gecersiz =
      "{\"mesaj\":\"Adres geçersiz görünüyor. Örnek: 26.12.34.56 veya 26.12.34.56:8081\",\"ok\":false}\n";
  std::string uzunDeger(5000, '1');
  // 18 bytes of key and value, 4077 spaces and the brace make exactly 4096, so the value closes on
  // the last byte the address route reads; the extra leading space in the next case pushes the
  // brace past that limit, and the request gets 400.
  std::string sinirda = "{\"adres\":\"1.2.3.4\"" + std::string(4096 - 19, ' ') + "}";
  ASSERT_EQ(sinirda.size(), 4096u);
  struct Durum_ {
    const char* ad;
    std::string govde;
    int kod;
    std::string cevap;
    std::string adres;  // stored address afterwards ("-" = unchanged)
  };
  // A value with an inner blank gets 200 with an error message and leaves the address unchanged;
  // the key is matched in any letter case; {} and null clear the address; text after the first
  // JSON value is ignored.
  std::vector<Durum_> durumlar = {
      {"bosluklu", "{\"adres\":\"  26.12.34.56 \"}", 200, "{\"ok\":true}\n", "26.12.34.56"},
      {"icinde bosluk", "{\"adres\":\"26.12 .34.56\"}", 200, gecersiz, "-"},
      {"birkac adres", "{\"adres\":\"26.1.1.1, 26.1.1.2:9000\"}", 200, "{\"ok\":true}\n", "26.1.1.1, 26.1.1.2:9000"},
      {"anahtar harf duyarsiz", "{\"ADRES\":\"26.1.1.3\"}", 200, "{\"ok\":true}\n", "26.1.1.3"},
      {"bos nesne", "{}", 200, "{\"ok\":true}\n", ""},
      {"sonda bosluk", "{\"adres\":\"x.y\"} ", 200, "{\"ok\":true}\n", "x.y"},
      {"bos adres", "{\"adres\":\"\"}", 200, "{\"ok\":true}\n", ""},
      {"null", "{\"adres\":null}", 200, "{\"ok\":true}\n", ""},
      {"degerden sonrasi okunmaz", "{\"adres\":\"26.1.1.4\"} cop {", 200, "{\"ok\":true}\n", "26.1.1.4"},
      {"4096 baytta biten", sinirda, 200, "{\"ok\":true}\n", "1.2.3.4"},
      {"4096 bayti asan", " " + sinirda, 400, "gecersiz\n", "-"},
      {"uzun deger", "{\"adres\":\"" + uzunDeger + "\"}", 400, "gecersiz\n", "-"},
      {"JSON degil", "adres=1.2.3.4", 400, "gecersiz\n", "-"},
      {"bos govde", "", 400, "gecersiz\n", "-"},
      {"metin degil", "{\"adres\":5}", 400, "gecersiz\n", "-"},
      {"nesne degil", "[\"1.2.3.4\"]", 400, "gecersiz\n", "-"},
  };
  for (const auto& c : durumlar) {
    SCOPED_TRACE(c.ad);
    // Each case starts from the address "onceki" with no settings file, so the "-" cases can show
    // that neither memory nor disk changed.
    m->ayarDegistir([](Ayar& s) { s.Adres = "onceki"; }, nullptr);
    (void)ortak::Sil(dizin.altYol("launcher.ini"));
    Cevap r = post("/api/adres", c.govde);
    EXPECT_EQ(r.kod, c.kod);
    EXPECT_EQ(r.govde, c.cevap);
    EXPECT_TRUE(r.onbellekYok());
    if (c.adres == "-") {
      EXPECT_EQ(m->ayarKopya().Adres, "onceki");
      EXPECT_EQ(dizin.oku("launcher.ini"), "<yok>");
    } else {
      EXPECT_EQ(m->ayarKopya().Adres, c.adres);
      EXPECT_EQ(ayarCoz(dizin.oku("launcher.ini")).Adres, c.adres);
      // The new address must also show in the status JSON.
      EXPECT_EQ(ortak::JsonOku(durumAl().govde)->at("adres"), c.adres);
    }
    // Waits for any engine task started by the change before the next case begins.
    m->bekle();
  }
}

TEST_F(ArayuzTest, AdresYazilamazsaBellekteKalir) {
  ortak::GunlukYakalayici g;
  // A folder with the file's name makes the write fail; the answer is still ok, the address stays
  // in memory, and one log line reports it.
  HATA_YOK(ortak::KlasorOlustur(dizin.altYol("launcher.ini")));
  Cevap r = post("/api/adres", "{\"adres\":\"26.5.5.5\"}");
  EXPECT_EQ(r.govde, "{\"ok\":true}\n");
  EXPECT_EQ(m->ayarKopya().Adres, "26.5.5.5");
  EXPECT_EQ(g.say("ayar yazilamadi: "), 1);
}

TEST_F(ArayuzTest, OtomatikYolu) {
  struct Durum_ {
    const char* govde;
    bool acik;
  };
  // Only a JSON object whose acik (in any letter case) is boolean true turns the option on;
  // anything else, broken bodies included, turns it off, and the answer is ok in every case.
  for (const Durum_& c : {Durum_{"{\"acik\":true}", true}, Durum_{"{\"acik\":false}", false},
                          Durum_{"{\"ACIK\":true}", true}, Durum_{"bozuk", false}, Durum_{"{}", false},
                          Durum_{"{\"acik\":\"evet\"}", false}, Durum_{"{\"acik\":null}", false},
                          Durum_{"true", false}}) {
    SCOPED_TRACE(c.govde);
    // Each case first sets the opposite value, so a pass shows a real change.
    m->ayarDegistir([&](Ayar& s) { s.Otomatik = !c.acik; }, nullptr);
    Cevap r = post("/api/otomatik", c.govde);
    EXPECT_EQ(r.kod, 200);
    EXPECT_EQ(r.govde, "{\"ok\":true}\n");
    EXPECT_EQ(m->ayarKopya().Otomatik, c.acik);
    EXPECT_EQ(ayarCoz(dizin.oku("launcher.ini")).Otomatik, c.acik);
  }
  // Over 1024 bytes the value does not count.
  std::string uzun = "{\"acik\":true" + std::string(1100, ' ') + "}";
  EXPECT_EQ(post("/api/otomatik", uzun).govde, "{\"ok\":true}\n");
  EXPECT_FALSE(m->ayarKopya().Otomatik);
}

TEST_F(ArayuzTest, TekrarGuncellemeBaslatir) {
  Cevap r = post("/api/tekrar", "{}");
  EXPECT_EQ(r.govde, "{\"ok\":true}\n");
  // Waits for the first update run before asking again; an empty body is accepted too.
  m->bekle();
  EXPECT_EQ(post("/api/tekrar", "").govde, "{\"ok\":true}\n");
}

TEST_F(ArayuzTest, KapatSureSonraCikar) {
  auto once = std::chrono::steady_clock::now();
  Cevap r = post("/api/kapat", "{}");
  EXPECT_EQ(r.govde, "{\"ok\":true}\n");
  // Polls for up to 3 s; the exit must come with code 0 and no sooner than the 200 ms
  // kapatGecikme, less 10 ms of slack.
  for (int i = 0; i < 300 && cikisSayisi() == 0; ++i) std::this_thread::sleep_for(10ms);
  std::lock_guard<std::mutex> kilit(kayit->mu);
  ASSERT_EQ(kayit->cikislar.size(), 1u);
  EXPECT_EQ(kayit->cikislar[0].first, 0);
  EXPECT_GE(kayit->cikislar[0].second - once, 190ms);
}

// The play command refused by phase: nothing changes and nothing starts.
TEST_F(ArayuzTest, OyunAsamayaGoreReddedilir) {
  dizin.yaz("Metin2Distribute.exe", "oyun");
  const std::string once = "{\"mesaj\":\"Önce güncelleme tamamlanmalı.\",\"ok\":false}\n";
  const std::string sunucuAciliyor = "{\"mesaj\":\"Oyun sunucusu açılıyor, birkaç saniye bekle.\",\"ok\":false}\n";
  struct Durum_ {
    const char* asama;
    const char* tur;
    const char* sunucu;
    std::string cevap;
  };
  // Phases other than "hazir" give the "update first" message. A server in "aciliyor" gives its
  // own message, even from hata/ulasilamadi, a phase that BasariliBaslatmaVeCikis shows may start
  // otherwise.
  for (const Durum_& c : {Durum_{"kontrol", "", "", once}, Durum_{"indiriliyor", "", "", once},
                          Durum_{"adres_gerekli", "", "", once}, Durum_{"basliyor", "", "", once},
                          Durum_{"hata", "imza", "", once}, Durum_{"hata", "oyun_yok", "", once},
                          Durum_{"hata", "", "", once}, Durum_{"hazir", "", "aciliyor", sunucuAciliyor},
                          Durum_{"hata", "ulasilamadi", "aciliyor", sunucuAciliyor}}) {
    SCOPED_TRACE(std::string(c.asama) + "/" + c.tur + "/" + c.sunucu);
    m->ayarla([&](Durum& s) {
      s.Asama = c.asama;
      s.HataTuru = c.tur;
      s.Sunucu = c.sunucu;
      s.Mesaj = "ayni";
    });
    Durum onceki = m->durum();
    EXPECT_EQ(post("/api/oyun", "{}").govde, c.cevap);
    // A refused start must leave the whole status unchanged.
    EXPECT_EQ(m->durum(), onceki);
  }
  EXPECT_EQ(baslatmaSayisi(), 0u);
  // Gives a wrongly scheduled exit time to show up.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(cikisSayisi(), 0u);
}

TEST_F(ArayuzTest, OyunExeYoksaHata) {
  ortak::GunlukYakalayici g;
  m->ayarla([](Durum& s) { s.Asama = "hazir"; });
  // A missing game exe answers ok false with no message; the reason goes to the status, as error
  // type oyun_yok.
  EXPECT_EQ(post("/api/oyun", "{}").govde, "{\"ok\":false}\n");
  Durum s = m->durum();
  EXPECT_EQ(s.Asama, "hata");
  EXPECT_EQ(s.HataTuru, "oyun_yok");
  EXPECT_EQ(s.Mesaj, "Metin2Distribute.exe bulunamadı. Patcher'ı oyun klasörüne (oyun exe dosyasının yanına) koy.");
  EXPECT_TRUE(g.iceriyor("HATA [oyun_yok] Metin2Distribute.exe bulunamadı."));
  EXPECT_EQ(baslatmaSayisi(), 0u);
}

TEST_F(ArayuzTest, KorumaEngellerse) {
  ortak::GunlukYakalayici g;
  dizin.yaz("Metin2Distribute.exe", "oyun");
  // Creates the pack folder, so a start that went on to prepare the client would leave hesap1.cfg
  // there.
  dizin.yaz("pack/.bos", "");
  kayit->uyari = "Hile programı açık: cheat.exe. Kapatıp tekrar dene.";
  kayit->bulgular = {{"surec", "cheat.exe", 42, "yasak program"}, {"pencere", "Cheat Engine", 7, "yasak pencere"}};
  m->ayarla([](Durum& s) {
    s.Asama = "hazir";
    s.Mesaj = "Oyun güncel. İyi eğlenceler!";
  });
  Cevap r = post("/api/oyun", "{}");
  EXPECT_EQ(r.govde, "{\"mesaj\":\"Hile programı açık: cheat.exe. Kapatıp tekrar dene.\",\"ok\":false}\n");
  Durum s = m->durum();
  EXPECT_EQ(s.Asama, "hazir");
  EXPECT_EQ(s.Uyari, kayit->uyari);
  // All findings are logged once, on a single line.
  EXPECT_EQ(g.say("oyun engellendi (hile koruması): [surec: cheat.exe (yasak program) "
                  "pencere: Cheat Engine (yasak pencere)]"),
            1);
  EXPECT_EQ(baslatmaSayisi(), 0u);
  EXPECT_EQ(dizin.oku("pack/hesap1.cfg"), "<yok>") << "no client preparation for a blocked start";

  // The next start, with nothing found, clears the warning and goes on.
  kayit->uyari.clear();
  kayit->bulgular.clear();
  EXPECT_EQ(post("/api/oyun", "{}").govde, "{\"ok\":true}\n");
  EXPECT_EQ(m->durum().Uyari, "");
  // Waits for the delayed exit so it lands before TearDown.
  for (int i = 0; i < 400 && cikisSayisi() == 0; ++i) std::this_thread::sleep_for(10ms);
}

TEST_F(ArayuzTest, KorumaliBaslatmaBasarisiz) {
  dizin.yaz("Metin2Distribute.exe", "oyun");
  kayit->baslatHatasi = ortak::Hata::Yeni("Yönetici izni verilmedi.");
  m->ayarla([](Durum& s) { s.Asama = "hazir"; });
  EXPECT_EQ(post("/api/oyun", "{}").govde, "{\"ok\":false}\n");
  Durum s = m->durum();
  EXPECT_EQ(s.Asama, "hata");
  // A failed protected start puts the status in hata/diger, with the error appended to the
  // message, and schedules no exit.
  EXPECT_EQ(s.HataTuru, "diger");
  EXPECT_EQ(s.Mesaj, "Oyun başlatılamadı: Yönetici izni verilmedi.");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(cikisSayisi(), 0u);
}

// A successful start: the guard is started with the game, the status shows
// "basliyor", and the launcher ends 2.5 seconds after the answer.
TEST_F(ArayuzTest, BasariliBaslatmaVeCikis) {
  // Runs twice: starting from "hazir", and from an unreachable-server error, which is allowed to
  // start as well.
  for (const char* tur : {"", "ulasilamadi"}) {
    SCOPED_TRACE(tur);
    ortak::GunlukYakalayici g;
    {
      std::lock_guard<std::mutex> kilit(kayit->mu);
      kayit->cikislar.clear();
      kayit->baslatmalar.clear();
    }
    std::string oyun = dizin.yaz("Metin2Distribute.exe", "oyun");
    // The existing hesap2.cfg must be emptied and hesap1.cfg created empty by the client
    // preparation.
    dizin.yaz("pack/hesap2.cfg", "|||");
    m->ayarla([&](Durum& s) {
      s.Asama = *tur ? "hata" : "hazir";
      s.HataTuru = tur;
      s.Uyari = "eski uyari";
      s.Surum = "7";
    });
    auto once = std::chrono::steady_clock::now();
    Cevap r = post("/api/oyun", "{}");
    EXPECT_EQ(r.govde, "{\"ok\":true}\n");
    Durum s = m->durum();
    EXPECT_EQ(s.Asama, "basliyor");
    EXPECT_EQ(s.Mesaj, "Oyun başlatılıyor…");
    EXPECT_EQ(s.Uyari, "");
    EXPECT_EQ(s.Surum, "7");
    {
      std::lock_guard<std::mutex> kilit(kayit->mu);
      ASSERT_EQ(kayit->baslatmalar.size(), 1u);
      // The guard gets the game folder, the full exe path and the launcher's own exe, in that
      // order.
      EXPECT_EQ(kayit->baslatmalar[0], (std::vector<std::string>{dizin.yol(), oyun, m->exe}));
    }
    EXPECT_EQ(g.say("oyun baslatildi: " + oyun), 1);
    EXPECT_EQ(dizin.oku("pack/hesap1.cfg"), "") << "the client was prepared";
    EXPECT_EQ(dizin.oku("pack/hesap2.cfg"), "");

    // No exit by 2 s; then polling for up to 3 s more, the exit must come between 2490 ms
    // (oyunGecikme less 10 ms of slack) and 3500 ms after the request.
    std::this_thread::sleep_for(2000ms);
    EXPECT_EQ(cikisSayisi(), 0u) << "too early";
    for (int i = 0; i < 300 && cikisSayisi() == 0; ++i) std::this_thread::sleep_for(10ms);
    std::lock_guard<std::mutex> kilit(kayit->mu);
    ASSERT_EQ(kayit->cikislar.size(), 1u);
    EXPECT_EQ(kayit->cikislar[0].first, 0);
    EXPECT_GE(kayit->cikislar[0].second - once, 2490ms);
    EXPECT_LT(kayit->cikislar[0].second - once, 3500ms);
  }
}

// Malformed and oversized requests get a 4xx and a closed connection; the
// server goes on serving.
TEST_F(ArayuzTest, BozukIstekler) {
  struct Durum_ {
    const char* ad;
    std::string istek;
    int kod;
  };
  std::string host = "Host: 127.0.0.1:" + port + "\r\n";
  // Oversized headers get 431 and bodies over the server's limit get 413; every case must also
  // close the connection, and a status request afterwards must still succeed.
  std::vector<Durum_> durumlar = {
      {"cop", "BU BIR ISTEK DEGIL\r\n\r\n", 400},
      {"surum yok", "GET /\r\n\r\n", 400},
      {"bozuk baslik", "GET / HTTP/1.1\r\n" + host + "Bozuk Baslik\r\n\r\n", 400},
      {"iki Host", "GET /api/durum HTTP/1.1\r\n" + host + host + "X-T: " + kToken + "\r\n\r\n", 400},
      {"dev baslik", "GET / HTTP/1.1\r\n" + host + "X-A: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"dev govde", istek("POST", "/api/adres", "", std::string(70000, ' ')), 413},
      {"bozuk uzunluk", "POST /api/adres HTTP/1.1\r\n" + host + "Content-Length: abc\r\n\r\n", 400},
  };
  for (const auto& c : durumlar) {
    SCOPED_TRACE(c.ad);
    bool kapandi = false;
    Cevap r = gonder(port, c.istek, &kapandi);
    EXPECT_EQ(r.kod, c.kod);
    EXPECT_TRUE(kapandi);
    EXPECT_EQ(durumAl().kod, 200) << "the server keeps serving";
  }
}

// The browser keeps its connection open: several requests on one, and a
// request body sent after "Expect: 100-continue".
TEST_F(ArayuzTest, AcikBaglantidaBirdenCokIstek) {
  asio::io_context io;
  tcp::socket s(io);
  s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))));
  boost::beast::flat_buffer tampon;
  for (int i = 0; i < 3; ++i) {
    // Version 11 means HTTP/1.1, which keeps the connection alive by default; each answer must say
    // so.
    http::request<http::string_body> req{http::verb::get, "/api/durum", 11};
    req.set(http::field::host, "127.0.0.1:" + port);
    req.set("X-T", kToken);
    http::write(s, req);
    http::response<http::string_body> res;
    http::read(s, tampon, res);
    EXPECT_EQ(res.result_int(), 200u);
    EXPECT_TRUE(res.keep_alive());
  }
  std::string govde = "{\"acik\":true}";
  // With Expect: 100-continue the client holds back the body until the server sends the interim
  // 100 answer, read here as a header only.
  std::string bas = "POST /api/otomatik HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-T: " + kToken +
                    "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(govde.size()) + "\r\n\r\n";
  asio::write(s, asio::buffer(bas));
  http::response<http::empty_body> devam;
  http::response_parser<http::empty_body> dp;
  http::read_header(s, tampon, dp);
  EXPECT_EQ(dp.get().result_int(), 100u);
  asio::write(s, asio::buffer(govde));
  http::response<http::string_body> res;
  http::read(s, tampon, res);
  EXPECT_EQ(res.body(), "{\"ok\":true}\n");
}

// ---- the parts of a request, without a socket -------------------------------

TEST(IstekTest, SorguVeYol) {
  struct Durum_ {
    const char* hedef;
    const char* yol;
    const char* t;
  };
  // Percent and '+' decoding apply; the first valid value wins and a malformed one is skipped;
  // names match case-sensitively; a fragment is dropped; a ';' makes the value empty.
  for (const Durum_& c : {Durum_{"/?t=abc", "/", "abc"}, Durum_{"/?x=1&t=a%62c", "/", "abc"},
                          Durum_{"/?t=a+b", "/", "a b"}, Durum_{"/?t=1&t=2", "/", "1"},
                          Durum_{"/?t=%zz&t=2", "/", "2"}, Durum_{"/?t", "/", ""},
                          Durum_{"/?T=abc", "/", ""}, Durum_{"/api/durum", "/api/durum", ""},
                          Durum_{"/?t=abc#x", "/", "abc"}, Durum_{"/?t=a;b", "/", ""}}) {
    SCOPED_TRACE(c.hedef);
    YerelIstek i;
    i.hedef = c.hedef;
    EXPECT_EQ(i.yol(), c.yol);
    EXPECT_EQ(i.sorgu("t"), c.t);
  }
}

TEST(IstekTest, Yardimcilar) {
  EXPECT_TRUE(sabitZamanEsit("abc", "abc"));
  EXPECT_FALSE(sabitZamanEsit("abc", "abd"));
  EXPECT_FALSE(sabitZamanEsit("abc", "abcd"));
  // Trims ASCII blanks and multi-byte Unicode blanks at both ends, but keeps an inner space.
  EXPECT_EQ(bosluklariKirp(" \t\xC2\xA0 26.1.1.1\xE3\x80\x80\n"), "26.1.1.1");
  EXPECT_EQ(bosluklariKirp("   "), "");
  EXPECT_EQ(bosluklariKirp("a b"), "a b");
  ortak::Json j;
  EXPECT_TRUE(ilkJsonDegeri("{\"a\":1} kalan", 100, &j));
  EXPECT_EQ(j["a"], 1);
  // With a limit of 6 bytes the closing brace is cut off, so there is no complete value; 7 bytes
  // fit it exactly.
  EXPECT_FALSE(ilkJsonDegeri("{\"a\":1}", 6, &j));
  EXPECT_TRUE(ilkJsonDegeri("{\"a\":1}", 7, &j));
  EXPECT_FALSE(ilkJsonDegeri("   ", 100, &j));
}

// The router alone answers the same as through the socket (fuzzing uses it).
TEST(YonlendiriciTest, SoketsizCalisir) {
  // The router runs with no engine and no socket; header names match in any letter case, and the
  // method check still answers /api/kapat.
  arayuz a;
  a.port = "1234";
  a.token = kToken;
  Yonlendirici y = a.handler();
  YerelIstek i;
  i.yontem = "GET";
  i.hedef = "/?t=" + std::string(kToken);
  i.basliklar = {{"host", "localhost:1234"}};
  YerelYanit w = y(i);
  EXPECT_EQ(w.kod, 200);
  EXPECT_EQ(w.baslik("cache-control"), "no-store");
  i.hedef = "/nerede";
  EXPECT_EQ(y(i).kod, 404);
  i.hedef = "/api/kapat";
  EXPECT_EQ(y(i).govde, "yontem\n");
}

}  // namespace
}  // namespace baslatici
