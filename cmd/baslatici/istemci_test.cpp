/*
 * Runs the HTTP client against the fake patch server, with the head time-out cut to 500 ms so a
 * silent server fails fast. The tests cover a body read in pieces, reuse and closing of kept
 * connections, a retry after a dropped connection, POST bodies, error texts, time-outs,
 * cancellation from another thread and the inactivity limit. A table test covers address
 * splitting. Each 5 s bound checks that a limit really ended the blocked step.
 */
#include "cmd/baslatici/istemci.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {
namespace {

using Hal = testdestek::SahteYamaSunucu::Hal;
using namespace std::chrono_literals;

// Reads the whole body through a small buffer.
Hata hepsiniOku(Yanit& y, std::string* govde) {
  char tampon[1000];
  for (;;) {
    size_t n = 0;
    bool bitti = false;
    // Bytes are appended before the result is checked because oku may hand back data together with
    // the end or an error; the loop stops on either.
    Hata h = y.oku(tampon, sizeof tampon, &n, &bitti);
    govde->append(tampon, n);
    if (!h.ok() || bitti) return h;
  }
}

class IstemciTest : public ::testing::Test {
 protected:
  testdestek::SahteYamaSunucu sunucu;
  // Connect limit 8000 ms, head limit 500 ms, and up to 4 idle connections kept.
  Istemci istemci{IstemciAyar{std::chrono::milliseconds(8000), std::chrono::milliseconds(500), 4}};

  Istek get(const std::string& yol) {
    Istek i;
    i.adres = sunucu.taban() + yol;
    return i;
  }
};

TEST_F(IstemciTest, GovdeParcaParcaVeBaglantiYenidenKullanilir) {
  std::string icerik(300000, 'a');
  // A repeating 26-letter pattern rather than a uniform fill, so a lost, repeated or reordered
  // piece shows up as a mismatch.
  for (size_t i = 0; i < icerik.size(); ++i) icerik[i] = static_cast<char>('a' + i % 26);
  sunucu.dosyaEkle("pack/a b.epk", icerik);
  for (int tur = 0; tur < 3; ++tur) {
    std::unique_ptr<Yanit> y;
    // The space in the stored file name is percent-encoded in the address.
    HATA_YOK(istemci.gonder(get("/dosya/pack/a%20b.epk"), &y));
    EXPECT_EQ(y->durum(), 200);
    EXPECT_EQ(y->baslik("content-length"), "300000");
    std::string govde;
    HATA_YOK(hepsiniOku(*y, &govde));
    EXPECT_EQ(govde, icerik);
  }
  // Every round reads its body to the end, so each connection goes back to the client and the
  // three requests share one connection.
  EXPECT_EQ(sunucu.baglantiSayisi(), 1);
  auto kayit = sunucu.istekler();
  ASSERT_EQ(kayit.size(), 3u);
  // Neither an Accept-Encoding header nor a range is sent.
  EXPECT_EQ(kayit[0].baslik("Accept-Encoding"), "");
  EXPECT_EQ(kayit[0].aralik, "");
  EXPECT_NE(kayit[0].baslik("Host"), "");
}

TEST_F(IstemciTest, YarimBirakilanGovdeBaglantiyiKapatir) {
  sunucu.dosyaEkle("a", std::string(200000, 'x'));
  {
    std::unique_ptr<Yanit> y;
    HATA_YOK(istemci.gonder(get("/dosya/a"), &y));
    char t[10];
    size_t n;
    bool bitti;
    // Only 10 of the 200000 bytes are read before the answer is destroyed, so its connection is
    // closed, not kept. The next request opens a second one.
    HATA_YOK(y->oku(t, sizeof t, &n, &bitti));
  }
  int durum = 0;
  std::string govde;
  HATA_YOK(istemci.al(get("/dosya/a"), 1 << 20, &durum, &govde));
  EXPECT_EQ(durum, 200);
  EXPECT_EQ(govde.size(), 200000u);
  EXPECT_EQ(sunucu.baglantiSayisi(), 2);
}

TEST_F(IstemciTest, KapanmisBaglantiYeniBaglantiylaTekrarlanir) {
  sunucu.dosyaEkle("a", "merhaba");
  int durum = 0;
  std::string govde;
  HATA_YOK(istemci.al(get("/dosya/a"), 100, &durum, &govde));
  // The server drops the kept connection without answering the next request.
  sunucu.halAyarla(Hal::kapat, 1);
  // The kept connection fails and the client repeats the request on a new one. The caller still
  // gets the body, and the server sees two connections.
  HATA_YOK(istemci.al(get("/dosya/a"), 100, &durum, &govde));
  EXPECT_EQ(govde, "merhaba");
  EXPECT_EQ(sunucu.baglantiSayisi(), 2);
}

TEST_F(IstemciTest, PostGovdesiVeBasliklar) {
  Istek i = get("/rapor");
  i.yontem = "POST";
  i.basliklar = {{"Content-Type", "application/json"}};
  i.govde = R"({"a":1})";
  // This limit is set but far longer than the exchange needs.
  i.sure = 6000ms;
  int durum = 0;
  std::string govde;
  HATA_YOK(istemci.al(i, 1000, &durum, &govde));
  EXPECT_EQ(durum, 200);
  auto kayit = sunucu.istekler();
  ASSERT_EQ(kayit.size(), 1u);
  EXPECT_EQ(kayit[0].yontem, "POST");
  EXPECT_EQ(kayit[0].govde, R"({"a":1})");
  EXPECT_EQ(kayit[0].baslik("content-type"), "application/json");
}

TEST_F(IstemciTest, Hatalar) {
  sunucu.dosyaEkle("a", std::string(1000, 'x'));
  int durum = 0;
  std::string govde;

  Istek red;
  red.adres = testdestek::kapaliAdres() + "/manifest";
  Hata h = istemci.al(red, 100, &durum, &govde);
  EXPECT_FALSE(h.ok());
  // Connection failures carry the "<METHOD> <address>: " prefix.
  EXPECT_NE(h.metin().find("GET " + red.adres + ": baglanti kurulamadi"), std::string::npos) << h.metin();

  // No head within the limit (500 ms in this fixture).
  sunucu.halAyarla(Hal::cevapsiz, 1);
  auto t0 = std::chrono::steady_clock::now();
  h = istemci.al(get("/dosya/a"), 100, &durum, &govde);
  EXPECT_TRUE(h.iptal());
  EXPECT_NE(h.metin().find("cevap basligi zaman asimi"), std::string::npos) << h.metin();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);

  // Any status is an answer; the caller judges it.
  HATA_YOK(istemci.al(get("/yok"), 100, &durum, &govde));
  EXPECT_EQ(durum, 404);

  // The whole-exchange limit also bounds the body.
  sunucu.halAyarla(Hal::ortadaDur, 1);
  Istek sureli = get("/dosya/a");
  sureli.sure = 400ms;
  t0 = std::chrono::steady_clock::now();
  // The server stops after half of the 1000-byte body, which is 500 bytes. The 400 ms
  // whole-exchange limit then ends the blocked read, and the bytes already read stay in govde.
  h = istemci.al(sureli, 100000, &durum, &govde);
  EXPECT_TRUE(h.iptal());
  EXPECT_NE(h.metin().find("toplam sure doldu"), std::string::npos) << h.metin();
  EXPECT_EQ(govde.size(), 500u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);

  ortak::GunlukYakalayici gunluk;
  Istek guvenli;
  guvenli.adres = "https://127.0.0.1:1/manifest";
  h = istemci.al(guvenli, 100, &durum, &govde);
  // The https refusal has no method prefix, unlike the other errors.
  EXPECT_EQ(h.metin(), "https desteklenmiyor: https://127.0.0.1:1/manifest");
  EXPECT_TRUE(gunluk.iceriyor("https desteklenmiyor"));

  Istek bozuk;
  bozuk.adres = "127.0.0.1:80/x";
  EXPECT_FALSE(istemci.al(bozuk, 100, &durum, &govde).ok());
}

TEST_F(IstemciTest, BaskaGorevdenIptal) {
  sunucu.dosyaEkle("a", std::string(100000, 'x'));
  sunucu.halAyarla(Hal::ortadaDur);
  Istek i = get("/dosya/a");
  i.iptal = std::make_shared<Iptal>();
  std::unique_ptr<Yanit> y;
  HATA_YOK(istemci.gonder(i, &y));
  // Read up to the point where the server stalls, then block on the next read.
  std::string govde;
  char tampon[4096];
  while (govde.size() < 50000) {
    size_t n = 0;
    bool bitti = false;
    HATA_YOK(y->oku(tampon, sizeof tampon, &n, &bitti));
    govde.append(tampon, n);
  }
  // The main thread is blocked in oku when this thread cancels. The read must fail with
  // Hata::iptal() and leave the 50000 bytes as they were.
  std::thread kesici([&] {
    std::this_thread::sleep_for(200ms);
    i.iptal->iptal();
  });
  auto t0 = std::chrono::steady_clock::now();
  Hata h = hepsiniOku(*y, &govde);
  kesici.join();
  EXPECT_FALSE(h.ok());
  EXPECT_TRUE(h.iptal()) << h.metin();
  EXPECT_EQ(govde.size(), 50000u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  // A cancelled handle fails the next request at once.
  y.reset();
  // The handle stays cancelled, so a new request with it fails before any connection is made.
  EXPECT_TRUE(istemci.gonder(i, &y).iptal());
}

TEST_F(IstemciTest, HareketsizlikSiniri) {
  sunucu.dosyaEkle("a", std::string(100000, 'x'));
  sunucu.halAyarla(Hal::ortadaDur);
  std::unique_ptr<Yanit> y;
  HATA_YOK(istemci.gonder(get("/dosya/a"), &y));
  y->hareketsizlikAyarla(300ms);
  std::string govde;
  Hata h = hepsiniOku(*y, &govde);
  EXPECT_TRUE(h.iptal()) << h.metin();
  EXPECT_NE(h.metin().find("300 ms boyunca veri gelmedi"), std::string::npos) << h.metin();
  EXPECT_EQ(govde.size(), 50000u);
}

// Scheme case, default ports, a missing path and IPv6 brackets are normalised. An empty host, a
// non-numeric port, a missing scheme and user info are rejected.
TEST(AdresAyir, Tablo) {
  struct {
    const char* adres;
    bool tamam;
    const char* sema;
    const char* host;
    const char* port;
    const char* hedef;
  } durumlar[] = {
      {"http://26.1.2.3:8081/manifest", true, "http", "26.1.2.3", "8081", "/manifest"},
      {"HTTP://sunucu", true, "http", "sunucu", "80", "/"},
      {"http://[::1]:90/a?b=c", true, "http", "::1", "90", "/a?b=c"},
      {"https://x/y", true, "https", "x", "443", "/y"},
      {"http://:80/", false, "", "", "", ""},
      {"http://a:b/", false, "", "", "", ""},
      {"sunucu:8081", false, "", "", "", ""},
      {"http://kullanici@x/", false, "", "", "", ""},
  };
  for (const auto& d : durumlar) {
    AdresParca p;
    ASSERT_EQ(adresAyir(d.adres, &p), d.tamam) << d.adres;
    if (!d.tamam) continue;
    EXPECT_EQ(p.sema, d.sema);
    EXPECT_EQ(p.host, d.host);
    EXPECT_EQ(p.port, d.port);
    EXPECT_EQ(p.hedef, d.hedef);
  }
}

}  // namespace
}  // namespace baslatici
