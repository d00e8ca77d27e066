// The exported static folder served by Debian's nginx on the loopback address,
// with a configuration and prefix of its own in a temporary folder, to the real
// launcher.
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "internal/ortak/kripto.h"
#include "internal/ortak/yol_kodla.h"
#include "tools/yamasunucu/baslatici_surec.h"
#include "tools/yamasunucu/nginx_ortam.h"
#include "tools/yamasunucu/test_ortam.h"
#include "tools/yamasunucu/yayinla.h"

namespace yamasunucu {
namespace {

// Exports a signed folder and serves it through nginx. It checks a full and a ranged download of a
// file whose name has spaces and non-ASCII letters, then lets the launcher update a game folder
// from it.
TEST(NginxTest, DisariAktarilanKlasorBaslaticiyaSunulur) {
  if (!nginxVar()) GTEST_SKIP() << "nginx kurulu degil";
  testdestek::GeciciDizin d;
  std::string buyuk(200 * 1024 + 3, 'n');
  d.yaz("YAMA/oyun/alt klasör/şehir haritası.bin", buyuk);
  d.yaz("YAMA/oyun/a.txt", "merhaba");
  d.yaz("YAMA/surum.txt", "3.0\n");
  Yayinci y(d.altYol("YAMA"), gelistirmeGizli());
  std::shared_ptr<const Imzali> im;
  HATA_YOK(y.guncelle(&im));
  HATA_YOK(Yayinla(*im, d.altYol("CIKIS")));

  Nginx nginx(d.altYol("CIKIS"), d.altYol("nginx"));
  ASSERT_TRUE(nginx.basladi()) << nginx.hata();
  // The request target is /dosya/ plus the yolKodla form of the manifest path.
  std::string hedef = "/dosya/" + ortak::yolKodla("alt klasör/şehir haritası.bin");
  auto tam = testdestek::HttpIste("127.0.0.1", nginx.port(), "GET", hedef);
  ASSERT_EQ(tam.durum, 200);
  EXPECT_EQ(tam.govde, buyuk);
  // A range from byte 40 must give 206 and the body from byte 40 to the end.
  auto parca = testdestek::HttpIste("127.0.0.1", nginx.port(), "GET", hedef, {{"Range", "bytes=40-"}});
  EXPECT_EQ(parca.durum, 206);
  EXPECT_EQ(parca.govde, buyuk.substr(40));

  std::string program = testdestek::programYolu("Dorvanix-Patcher");
  // Without a built launcher the test stops here, after the nginx checks have passed.
  if (!ortak::VarMi(program)) GTEST_SKIP() << "baslatici derlenmemis";
  std::string exe = baslaticiKur(program, d.altYol("OYUN"), "127.0.0.1:" + std::to_string(nginx.port()));
  CalisanBaslatici b(exe, {}, d.altYol("OYUN"));
  ASSERT_TRUE(b.basladi());
  ortak::Json s = b.bitmesiniBekle();
  // The launcher's final state must be "hazir" with the exported version.
  ASSERT_EQ(s.value("asama", ""), "hazir") << s.dump();
  EXPECT_EQ(s.value("surum", ""), "3.0");
  EXPECT_EQ(d.oku("OYUN/alt klasör/şehir haritası.bin"), buyuk);
  EXPECT_EQ(d.oku("OYUN/a.txt"), "merhaba");
}

}  // namespace
}  // namespace yamasunucu
