// YamaSunucu: the owner's patch server. It builds the signed manifest from the
// patch folder and serves it, the game files, the launcher and the report
// endpoint to every player's launcher; or writes the same as static files.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "tools/yamasunucu/anahtar.h"
#include "tools/yamasunucu/rapor.h"
#include "tools/yamasunucu/secenek.h"
#include "tools/yamasunucu/sunucu.h"
#include "tools/yamasunucu/yayinci.h"
#include "tools/yamasunucu/yayinla.h"

namespace ys = yamasunucu;

namespace {

// Writes the new key through AnahtarUret and prints only the public key on stdout, while the
// guidance goes to stderr, so stdout can be captured as the key.
int anahtarUret(const ys::Secenekler& s) {
  std::string acik;
  ortak::Hata h = ys::AnahtarUret(s.anahtar, &acik);
  if (!h.ok()) {
    std::cerr << "Anahtar olusturulamadi: " << h.metin() << "\n";
    return 1;
  }
  std::cout << acik << std::endl;
  std::cerr << "Gizli anahtar kaydedildi: " << s.anahtar << " (kimseyle paylasma, yedegini sakla)\n"
            << "Baslaticiyi bu acik anahtarla derle: -DBASLATICI_ACIK_ANAHTAR=" << acik << "\n";
  return 0;
}

// True when ic lies in or equals dis after weakly_canonical, which also handles paths not yet
// created. Example: dis "/p/oyun" with ic "/p/oyun/out" gives "out", true; ic "/p/CIKIS" gives
// "../CIKIS", false; paths with no common root give an empty result, false.
bool iceriMi(const std::string& dis, const std::string& ic) {
  std::error_code ec;
  auto d = std::filesystem::weakly_canonical(ortak::YolDan(dis), ec);
  auto i = std::filesystem::weakly_canonical(ortak::YolDan(ic), ec);
  auto r = i.lexically_relative(d);
  return !r.empty() && *r.begin() != "..";
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped; an argc of 0 gives an empty list.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ys::Secenekler s;
  std::string hata;
  if (!ys::secenekCoz(args, &s, &hata)) {
    std::cerr << hata << "\n" << ys::kullanim();
    // Bad options exit with 2, other failures with 1.
    return 2;
  }
  if (s.yardim) {
    std::cerr << ys::kullanim();
    return 0;
  }
  if (s.anahtarUret) return anahtarUret(s);

  if (!s.gunluk.empty() && s.gunluk != "-" && ortak::GunlukDosyaAc(s.gunluk)) {
    // The file takes the lines; the console shows them too.
    (void)ortak::GunlukDinleyiciEkle([](const std::string& satir) {
      std::string tam = ortak::TarihSaat() + " " + satir + "\n";
      std::fwrite(tam.data(), 1, tam.size(), stderr);
    });
  }

  std::vector<uint8_t> gizli;
  ortak::Hata h = ys::AnahtarOku(s.anahtar, &gizli);
  if (!h.ok()) {
    ortak::Loglaf("HATA %v (yeni anahtar icin: YamaSunucu -anahtar-uret)", h);
    return 1;
  }
  std::string acik;
  h = ys::AcikAnahtarHex(gizli, &acik);
  if (!h.ok()) {
    ortak::Loglaf("HATA %v", h);
    return 1;
  }
  ys::Yayinci yayinci(s.klasor, std::move(gizli));
  // The private key path is excluded before any scan, so it never enters the manifest even when it
  // lies in the game folder.
  yayinci.tarayici().haricTut(s.anahtar);
  std::string oyun = yayinci.tarayici().oyunKlasoru();
  // The game folder is created if absent because a scan fails when it cannot be listed.
  if (!ortak::KlasorMu(oyun)) {
    h = ortak::KlasorOlustur(oyun);
    if (!h.ok()) {
      ortak::Loglaf("HATA oyun dosyalari klasoru olusturulamadi: %v", h);
      return 1;
    }
    ortak::Loglaf("oyun dosyalari klasoru olusturuldu: %s", oyun);
  }
  ortak::Loglaf("---- YamaSunucu basladi: klasor=%s acik anahtar=%s", s.klasor, acik);

  std::shared_ptr<const ys::Imzali> im;
  h = yayinci.guncelle(&im);
  if (!h.ok()) {
    ortak::Loglaf("HATA manifest kurulamadi: %v", h);
    return 1;
  }

  if (!s.yayinla.empty()) {
    // An export folder inside the game folder, or one that contains the patch folder, is refused;
    // equal paths count as inside.
    if (iceriMi(oyun, s.yayinla) || iceriMi(s.yayinla, s.klasor)) {
      ortak::Loglaf("HATA yayin klasoru yama klasoruyle ic ice olamaz: %s", s.yayinla);
      return 1;
    }
    h = ys::Yayinla(*im, s.yayinla);
    if (!h.ok()) {
      ortak::Loglaf("HATA yayinlanamadi: %v", h);
      return 1;
    }
    return 0;
  }

  // Without a reports path the file goes into the patch folder.
  ys::Raporcu raporcu(s.raporlar.empty() ? ortak::YolBirlestir(s.klasor, ys::kRaporDosyasi) : s.raporlar);
  ys::SunucuAyar ayar;
  ayar.adres = s.adres;
  ayar.port = s.port;
  ys::Sunucu sunucu(yayinci, raporcu, ayar);
  h = sunucu.baslat();
  if (!h.ok()) {
    ortak::Loglaf("HATA %v", h);
    return 1;
  }
  ortak::Loglaf("dinleniyor: %s:%d (raporlar: %s)", s.adres, sunucu.port(), raporcu.dosya());
  // The port comes from the running server, not the option, so this line carries the bound port.
  std::cout << "PORT: " << sunucu.port() << std::endl;

  boost::asio::io_context sinyalIo;
  boost::asio::signal_set sinyaller(sinyalIo, SIGINT, SIGTERM);
  sinyaller.async_wait([&](const boost::system::error_code&, int) { sunucu.durdur(); });
  // run blocks until SIGINT or SIGTERM arrives; the handler stops the server and run then returns.
  sinyalIo.run();
  ortak::Logla("YamaSunucu durdu");
  return 0;
}
