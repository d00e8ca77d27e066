// A hostile patch server against the whole update run: an engine in this
// process runs calis() against the test patch server misbehaving in every way
// it can, and against manifests whose paths try to leave the game folder. Each
// case must end in its error kind, write nothing outside the game folder, and
// leave the engine answering status requests at once while a stall goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/manifest.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;
using Hal = testdestek::SahteYamaSunucu::Hal;

ortak::Dosya giris(const std::string& yol, const std::string& icerik) {
  return ortak::Dosya{yol, static_cast<int64_t>(icerik.size()), ortak::Sha256Hex(icerik)};
}

// A server that answers every request with a redirect to another address,
// except "/manifest" when it has a manifest body to give.
class YonlendirenSunucu {
 public:
  YonlendirenSunucu(int kod, std::string hedef, std::string manifest = "")
      : kod_(kod), hedef_(std::move(hedef)), manifest_(std::move(manifest)) {
    kabul_.open(asio::ip::tcp::v4());
    kabul_.bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    kabul_.listen();
    port_ = kabul_.local_endpoint().port();
    is_ = std::thread([this] { dongu(); });
  }
  ~YonlendirenSunucu() {
    dur_ = true;
    boost::system::error_code ec;
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ec);
    is_.join();
  }
  std::string taban() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void dongu() {
    while (!dur_) {
      asio::ip::tcp::socket s(io_);
      boost::system::error_code ec;
      kabul_.accept(s, ec);
      if (ec || dur_) continue;
      asio::streambuf b;
      asio::read_until(s, b, "\r\n\r\n", ec);
      if (ec) continue;
      std::string bas(asio::buffers_begin(b.data()), asio::buffers_end(b.data()));
      std::string cevap;
      if (!manifest_.empty() && bas.rfind("GET /manifest ", 0) == 0) {
        cevap = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(manifest_.size()) +
                "\r\nConnection: close\r\n\r\n" + manifest_;
      } else {
        cevap = "HTTP/1.1 " + std::to_string(kod_) + " Tasindi\r\nLocation: " + hedef_ +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      }
      asio::write(s, asio::buffer(cevap), ec);
      s.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    }
  }

  int kod_;
  std::string hedef_, manifest_;
  asio::io_context io_;
  asio::ip::tcp::acceptor kabul_{io_};
  unsigned short port_ = 0;
  std::atomic<bool> dur_{false};
  std::thread is_;
};

// The folders of one case: a root holding the launcher folder, the game
// folder, a sentinel folder beside it that must stay empty, and a victim file
// beside them that must survive.
struct Ortam {
  testdestek::GeciciDizin kok;
  std::string baslatici, oyun, nobet, kurban;

  Ortam() {
    baslatici = kok.altYol("baslatici");
    oyun = kok.altYol("oyun");
    nobet = kok.altYol("nobet");
    EXPECT_TRUE(ortak::KlasorOlustur(baslatici).ok());
    EXPECT_TRUE(ortak::KlasorOlustur(oyun).ok());
    EXPECT_TRUE(ortak::KlasorOlustur(nobet).ok());
    kurban = kok.yaz("kurban.txt", "kalsin");
  }

  void ayarYaz(const std::string& adres) {
    kok.yaz("baslatici/launcher.ini", "yama_adresi=" + adres + "\r\noyun_klasoru=" + oyun + "\r\n");
  }

  // Everything outside the game folder is as it was: only the four entries in
  // the root, the sentinel empty, the victim intact, and nothing in the
  // launcher folder but its own files.
  void disariyaDokunulmadi(const std::string& durum) const {
    std::set<std::string> kokte;
    for (const auto& g : fs::directory_iterator(ortak::YolDan(kok.yol()))) {
      kokte.insert(ortak::YolMetin(g.path().filename()));
    }
    EXPECT_EQ(kokte, (std::set<std::string>{"baslatici", "kurban.txt", "nobet", "oyun"})) << durum;
    EXPECT_TRUE(fs::is_empty(ortak::YolDan(nobet))) << durum;
    EXPECT_EQ(kok.oku("kurban.txt"), "kalsin") << durum;
    for (const auto& g : fs::directory_iterator(ortak::YolDan(baslatici))) {
      std::string ad = ortak::YolMetin(g.path().filename());
      EXPECT_TRUE(ad == "launcher.ini" || ad == "guvenlik_liste.json") << durum << ": " << ad;
    }
  }
};

// Runs the engine's update run against adres and watches how fast durum()
// answers meanwhile. Returns the final status.
struct Sonuc {
  Durum durum;
  std::chrono::milliseconds enUzunDurum{0};  // slowest durum() while the run went on
  bool bitti = false;
};

Sonuc calistir(Ortam* o, const std::string& adres, const std::function<void()>& indirmedenOnce = nullptr) {
  o->ayarYaz(adres);
  std::vector<uint8_t> pub;
  EXPECT_TRUE(ortak::HexCoz(testdestek::gelistirmeAcikAnahtar(), &pub));
  Motor m(o->baslatici, ortak::YolBirlestir(o->baslatici, "Dorvanix-Patcher.exe"), pub, false);
  EXPECT_EQ(m.dizin, o->oyun);
  IstemciAyar ia;
  ia.baglanti = 2s;
  ia.cevapBasligi = 1s;
  m.istemci = std::make_shared<Istemci>(ia);
  m.zaman.manifestSiniri = 2s;
  m.zaman.hareketsizlik = 400ms;
  m.zaman.denemeBekleme = {1ms, 1ms};
  // Asked right before the first download: the server turns hostile there,
  // after it delivered the manifest.
  m.kanca.oyunCalisiyor = [&](const std::string&) {
    if (indirmedenOnce) indirmedenOnce();
    return false;
  };
  m.kanca.korumaliBaslat = [](const std::string&, const std::string&, const std::string&) {
    return Hata::Yeni("bu testte oyun baslatilmaz");
  };
  m.kanca.yenidenBaslat = [](const std::string&, const std::string&, const std::string&) {
    return Hata::Yeni("bu testte yeniden baslatilmaz");
  };
  m.kanca.cik = [](int) {};

  Sonuc s;
  m.baslat();
  const auto son = Saat::now() + 30s;
  while (m.calisiyorMu() && Saat::now() < son) {
    auto once = Saat::now();
    (void)m.durum();
    s.enUzunDurum = std::max(s.enUzunDurum, std::chrono::duration_cast<std::chrono::milliseconds>(Saat::now() - once));
    std::this_thread::sleep_for(5ms);
  }
  s.bitti = !m.calisiyorMu();
  s.durum = m.durum();
  EXPECT_TRUE(s.bitti) << "the run did not end within 30 seconds";
  return s;
}

const std::string kIcerik = std::string(300000, 'a') + "son";

struct SunucuVakasi {
  const char* ad;
  Hal hal;
  bool partVar;          // a part file of 1000 bytes is there before the run
  const char* asama;     // the phase the run ends in
  const char* tur;       // the error kind
  bool partKalir;        // the part file is still there afterwards
  bool duraklama;        // the server stalls: durum() must answer meanwhile
};

class DusmanSunucu : public testing::TestWithParam<SunucuVakasi> {};

TEST_P(DusmanSunucu, IndirmeHatasiDogruTurdeBitenDisariyaYazmaz) {
  const SunucuVakasi& v = GetParam();
  Ortam o;
  testdestek::SahteYamaSunucu sunucu;
  sunucu.dosyaEkle("veri/buyuk.bin", kIcerik);
  ortak::Manifest man;
  man.Surum = "v1";
  man.Dosyalar = {giris("veri/buyuk.bin", kIcerik)};
  sunucu.manifestAyarla(man);
  const std::string part = ortak::YolBirlestir(o.oyun, "veri/buyuk.bin.yama_part");
  if (v.partVar) o.kok.yaz("oyun/veri/buyuk.bin.yama_part", kIcerik.substr(0, 1000));

  ortak::GunlukYakalayici gunluk;
  Sonuc s = calistir(&o, sunucu.taban(), [&] { sunucu.halAyarla(v.hal, -1); });
  EXPECT_EQ(s.durum.Asama, v.asama) << s.durum.Mesaj;
  EXPECT_EQ(s.durum.HataTuru, v.tur) << s.durum.Mesaj;
  if (std::string(v.asama) == "hazir") {
    EXPECT_TRUE(o.kok.oku("oyun/veri/buyuk.bin") == kIcerik);
  } else {
    EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(o.oyun, "veri/buyuk.bin")));
    EXPECT_EQ(gunluk.say("indirme hatasi (veri/buyuk.bin"), 3);
  }
  EXPECT_EQ(ortak::VarMi(part), v.partKalir);
  if (v.partKalir) {
    ortak::DosyaBilgisi b;
    ASSERT_TRUE(ortak::DosyaBilgiAl(part, &b).ok());
    EXPECT_LT(b.boyut, static_cast<int64_t>(kIcerik.size())) << "a part file never grows past its entry";
  }
  if (v.duraklama) {
    EXPECT_LT(s.enUzunDurum, 1000ms) << "durum() waited on the stalled download";
  }
  o.disariyaDokunulmadi(v.ad);
}

INSTANTIATE_TEST_SUITE_P(
    Tablo, DusmanSunucu,
    testing::Values(
        SunucuVakasi{"yanlisBayt", Hal::yanlisBayt, false, "hata", "ulasilamadi", false, false},
        SunucuVakasi{"fazlaBayt", Hal::fazlaBayt, false, "hata", "ulasilamadi", false, false},
        SunucuVakasi{"sonsuzBayt", Hal::sonsuzBayt, false, "hata", "ulasilamadi", false, true},
        SunucuVakasi{"baslikSonrasiDur", Hal::baslikSonrasiDur, false, "hata", "ulasilamadi", true, true},
        SunucuVakasi{"ortadaDur", Hal::ortadaDur, false, "hata", "ulasilamadi", true, true},
        SunucuVakasi{"cevapsiz", Hal::cevapsiz, false, "hata", "ulasilamadi", false, true},
        SunucuVakasi{"kapat", Hal::kapat, false, "hata", "ulasilamadi", false, false},
        SunucuVakasi{"durum404", Hal::durum404, true, "hata", "ulasilamadi", true, false},
        SunucuVakasi{"durum500", Hal::durum500, false, "hata", "ulasilamadi", false, false},
        // A 206 nobody asked for cannot be appended to anything.
        SunucuVakasi{"istenmemis206", Hal::istenmemis206, false, "hata", "disk", false, false},
        // A server that ignores the range sends the whole file: it is written
        // from the start, not after the kept bytes.
        SunucuVakasi{"aralikYok", Hal::aralikYok, true, "hazir", "", false, false}),
    [](const testing::TestParamInfo<SunucuVakasi>& i) { return std::string(i.param.ad); });

// The manifest itself is hostile: too long, badly signed, cut short, endless,
// stalled, or a redirect elsewhere.
TEST(DusmanManifest, ImzaVeBoyutHatalariDogruTurdeBiter) {
  ortak::Manifest iyi;
  iyi.Surum = "v1";
  iyi.Dosyalar = {giris("a.txt", "icerik")};
  const std::string zarf = testdestek::imzaliZarf(iyi);
  ortak::Zarf z;
  ASSERT_TRUE(ortak::ZarfOku(zarf, &z).ok());
  std::vector<uint8_t> imza;
  ASSERT_TRUE(ortak::Base64Coz(z.Imza, &imza));
  ASSERT_EQ(imza.size(), 64u);
  auto imzali = [&](const std::string& metin, const std::vector<uint8_t>& i) {
    return ortak::ZarfYaz(ortak::Zarf{metin, ortak::Base64Yaz(i)});
  };
  std::string degisik = z.Manifest;
  degisik[degisik.find("v1")] = 'w';
  std::vector<uint8_t> kisa(imza.begin(), imza.end() - 1);
  std::vector<uint8_t> uzun = imza;
  uzun.push_back(0);
  ortak::Manifest buyuk = iyi;
  buyuk.Haberler.assign(5000, std::string(1000, 'h'));  // about 5 MB, validly signed

  struct Vaka {
    const char* ad;
    std::string govde;
    std::optional<Hal> hal;
    const char* tur;
  };
  const std::vector<Vaka> vakalar = {
      {"tek karakter degisti", imzali(degisik, imza), {}, "imza"},
      {"63 baytlik imza", imzali(z.Manifest, kisa), {}, "imza"},
      {"65 baytlik imza", imzali(z.Manifest, uzun), {}, "imza"},
      {"imza base64 degil", ortak::ZarfYaz(ortak::Zarf{z.Manifest, "!!!" + z.Imza.substr(3)}), {}, "imza"},
      {"imza bos", ortak::ZarfYaz(ortak::Zarf{z.Manifest, ""}), {}, "imza"},
      {"zarf yarida kesik", zarf.substr(0, zarf.size() / 2), {}, "ulasilamadi"},
      {"4 MiB ustu imzali manifest", testdestek::imzaliZarf(buyuk), {}, "ulasilamadi"},
      {"4 MiB ustu cop", std::string((4 << 20) + 10, ' '), {}, "ulasilamadi"},
      {"sonsuz manifest", zarf, Hal::sonsuzBayt, "ulasilamadi"},
      {"baslik sonrasi duran manifest", zarf, Hal::baslikSonrasiDur, "ulasilamadi"},
      {"ortada duran manifest", zarf, Hal::ortadaDur, "ulasilamadi"},
      {"cevapsiz manifest", zarf, Hal::cevapsiz, "ulasilamadi"},
  };
  for (const Vaka& v : vakalar) {
    SCOPED_TRACE(v.ad);
    Ortam o;
    testdestek::SahteYamaSunucu sunucu;
    sunucu.dosyaEkle("a.txt", "icerik");
    sunucu.zarfAyarla(v.govde);
    if (v.hal) sunucu.halAyarla(*v.hal, -1);
    Sonuc s = calistir(&o, sunucu.taban());
    EXPECT_EQ(s.durum.Asama, "hata");
    EXPECT_EQ(s.durum.HataTuru, v.tur) << s.durum.Mesaj;
    EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(o.oyun, "a.txt")));
    for (const auto& k : sunucu.istekler()) EXPECT_EQ(k.hedef, "/manifest");
    if (v.hal) {
      EXPECT_LT(s.enUzunDurum, 1000ms) << "durum() waited on the stalled manifest";
    }
    o.disariyaDokunulmadi(v.ad);
  }
}

// A redirect is an answer like any other status: it is not followed, neither
// for the manifest nor for a file.
TEST(DusmanManifest, YonlendirmeIzlenmez) {
  for (int kod : {301, 302, 307, 308}) {
    SCOPED_TRACE(kod);
    ortak::Manifest man;
    man.Surum = "v1";
    man.Dosyalar = {giris("a.txt", "icerik")};
    testdestek::SahteYamaSunucu baska;  // the other host: it would deliver everything
    baska.dosyaEkle("a.txt", "icerik");
    baska.manifestAyarla(man);
    {
      Ortam o;
      YonlendirenSunucu y(kod, baska.taban() + "/manifest");
      ortak::GunlukYakalayici gunluk;
      Sonuc s = calistir(&o, y.taban());
      EXPECT_EQ(s.durum.Asama, "hata");
      EXPECT_EQ(s.durum.HataTuru, "ulasilamadi");
      EXPECT_TRUE(gunluk.iceriyor("durum " + std::to_string(kod))) << testing::PrintToString(gunluk.satirlar());
      EXPECT_TRUE(baska.istekler().empty());
      o.disariyaDokunulmadi("manifest");
    }
    {
      Ortam o;
      YonlendirenSunucu y(kod, baska.taban() + "/dosya/a.txt", testdestek::imzaliZarf(man));
      ortak::GunlukYakalayici gunluk;
      Sonuc s = calistir(&o, y.taban());
      EXPECT_EQ(s.durum.Asama, "hata");
      EXPECT_EQ(s.durum.HataTuru, "ulasilamadi");
      EXPECT_TRUE(gunluk.iceriyor("sunucu cevabi: " + std::to_string(kod)));
      EXPECT_TRUE(baska.istekler().empty());
      EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(o.oyun, "a.txt")));
      o.disariyaDokunulmadi("dosya");
    }
  }
}

// Manifest paths that try to leave the game folder, in the forms of both
// systems. An unsafe entry in the file list ends the run before any download;
// the same path in the deletion list is passed over.
TEST(DusmanYol, OyunKlasorundenCikamaz) {
  const std::vector<std::string> yollar = {
      "..",
      "../nobet/x",
      "a/../../nobet/x",
      "a/../..",
      "./x",
      ".",
      "...",
      ".. /nobet/x",
      " ../nobet/x",
      "../nobet/x.",
      "x.",
      "x ",
      "x. .",
      "/nobet/x",
      "//sunucu/paylasim/x",
      "a//b",
      "a/",
      "",
      "..\\nobet\\x",
      "a\\..\\..\\nobet\\x",
      "\\\\?\\C:\\nobet\\x",
      "\\\\.\\C:\\nobet\\x",
      "\\\\sunucu\\paylasim\\x",
      "C:/nobet/x",
      "C:x",
      "c:\\nobet\\x",
      "x:gizli",
      "x::$DATA",
      "a/b:$DATA",
      "x*",
      "x?",
      "x\"",
      "x<",
      "x>",
      "x|",
      std::string("a\tb"),
      std::string("a\nb"),
      std::string("a\rb"),
      std::string("a\x01") + "b",
      std::string("a\x1f") + "b",
      std::string("a\0b", 3),
      std::string(221, 'x'),
      std::string(111, 'a') + "/" + std::string(110, 'b'),  // 222 bytes
  };
  // Two more: absolute paths on this system into the sentinel folder, with the
  // system's separators and with "/".
  for (size_t i = 0; i < yollar.size() + 2; ++i) {
    Ortam o;
    std::string yol;
    if (i < yollar.size()) {
      yol = yollar[i];
    } else {
      yol = ortak::YolBirlestir(o.nobet, "x");
      if (i == yollar.size() + 1) std::replace(yol.begin(), yol.end(), '\\', '/');
    }
    SCOPED_TRACE(testing::PrintToString(yol));
    ASSERT_FALSE(ortak::GuvenliYol(yol));
    testdestek::SahteYamaSunucu sunucu;
    sunucu.dosyaEkle("iyi.txt", "iyi");
    sunucu.dosyaEkle(yol, "kotu");
    ortak::Manifest man;
    man.Surum = "v1";
    man.Sil = {yol, "../kurban.txt", "..\\kurban.txt", o.kurban};
    man.Dosyalar = {giris("iyi.txt", "iyi"), giris(yol, "kotu")};
    sunucu.manifestAyarla(man);
    Sonuc s = calistir(&o, sunucu.taban());
    EXPECT_EQ(s.durum.Asama, "hata");
    EXPECT_EQ(s.durum.HataTuru, "diger");
    EXPECT_EQ(s.durum.Mesaj, "Güncelleme listesinde geçersiz bir dosya yolu var: " + yol);
    for (const auto& k : sunucu.istekler()) EXPECT_EQ(k.hedef, "/manifest") << "nothing is downloaded";
    EXPECT_TRUE(fs::is_empty(ortak::YolDan(o.oyun)));
    o.disariyaDokunulmadi(yol);
  }
}

// Names that only look like escapes are ordinary names inside the game folder.
TEST(DusmanYol, KacisaBenzeyenAdlarOyunKlasorundeKalir) {
  const std::vector<std::string> yollar = {"%2e%2e/nobet/x", "%2E%2E%2Fnobet%2Fx", "..%2fnobet/x",
                                           "..%5cnobet/x", "a..b/..c/d..e", ".gizli/x"};
  Ortam o;
  testdestek::SahteYamaSunucu sunucu;
  ortak::Manifest man;
  man.Surum = "v1";
  man.Sil = {"%2e%2e/kurban.txt", "..%2fkurban.txt"};
  for (const std::string& yol : yollar) {
    ASSERT_TRUE(ortak::GuvenliYol(yol)) << yol;
    sunucu.dosyaEkle(yol, "icerik " + yol);
    man.Dosyalar.push_back(giris(yol, "icerik " + yol));
  }
  sunucu.manifestAyarla(man);
  Sonuc s = calistir(&o, sunucu.taban());
  EXPECT_EQ(s.durum.Asama, "hazir") << s.durum.Mesaj;
  for (const std::string& yol : yollar) EXPECT_EQ(o.kok.oku("oyun/" + yol), "icerik " + yol);
  o.disariyaDokunulmadi("benzeyenler");
}

// A launcher killed in the middle of a swap leaves backups behind: one of an
// entry that already got its new content, and one of an entry whose
// destination had been moved aside when the kill came. The next successful
// run leaves neither, whether it downloads something or not.
TEST(YarimKalanYerlestirme, SonrakiBasariliCalismaYedekBirakmaz) {
  for (bool indirilecekVar : {true, false}) {
    SCOPED_TRACE(indirilecekVar);
    Ortam o;
    testdestek::SahteYamaSunucu sunucu;
    sunucu.dosyaEkle("a.bin", "yeni a");
    sunucu.dosyaEkle("k/b.bin", "yeni b");
    ortak::Manifest man;
    man.Surum = "v2";
    man.Dosyalar = {giris("a.bin", "yeni a"), giris("k/b.bin", "yeni b")};
    sunucu.manifestAyarla(man);
    o.kok.yaz("oyun/a.bin", "yeni a");
    o.kok.yaz("oyun/a.bin.yama_eski", "eski a");
    o.kok.yaz("oyun/k/b.bin.yama_eski", "eski b");
    if (!indirilecekVar) o.kok.yaz("oyun/k/b.bin", "yeni b");
    Sonuc s = calistir(&o, sunucu.taban());
    EXPECT_EQ(s.durum.Asama, "hazir") << s.durum.Mesaj;
    EXPECT_EQ(s.durum.Guncellenen, indirilecekVar ? 1 : 0);
    EXPECT_EQ(o.kok.oku("oyun/a.bin"), "yeni a");
    EXPECT_EQ(o.kok.oku("oyun/k/b.bin"), "yeni b");
    EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(o.oyun, "a.bin.yama_eski")));
    EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(o.oyun, "k/b.bin.yama_eski")));
    EXPECT_FALSE(ortak::VarMi(ortak::YolBirlestir(o.oyun, "k/b.bin.yama_part")));
  }
}

}  // namespace
}  // namespace baslatici
