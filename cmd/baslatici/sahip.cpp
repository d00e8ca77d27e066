// Owner mode: the patch server step, the virtual machine and the wait for the
// game server, all reported through the server fields of the status record.
#include "cmd/baslatici/sahip.h"

#include <exception>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "cmd/baslatici/ayar.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"

namespace baslatici {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// The endpoints of "host:port"; empty when the address does not resolve.
tcp::resolver::results_type coz(asio::io_context& io, const std::string& adres) {
  // Splits at the last colon, so bracketed IPv6 literals keep their inner colons: "[::1]:8080"
  // gives host "::1" and port "8080".
  size_t iki = adres.rfind(':');
  if (iki == std::string::npos) return {};
  std::string ana = adres.substr(0, iki), port = adres.substr(iki + 1);
  if (ana.size() >= 2 && ana.front() == '[' && ana.back() == ']') ana = ana.substr(1, ana.size() - 2);
  tcp::resolver r(io);
  error_code ec;
  // numeric_service stops the port from being looked up as a service name; a failed lookup gives
  // an empty result and so a failed connect.
  auto sonuc = r.resolve(ana, port, tcp::resolver::numeric_service, ec);
  if (ec) return {};
  return sonuc;
}

// Connects the socket within sinir; false on failure or time-out.
bool baglan(asio::io_context& io, tcp::socket& soket, const std::string& adres, std::chrono::milliseconds sinir) {
  auto uclar = coz(io, adres);
  if (uclar.empty()) return false;
  bool bagli = false;
  asio::steady_timer saat(io);
  // The connect and the timer share one io_context, and whichever finishes first cancels or closes
  // the other, so run returns once both handlers have fired.
  asio::async_connect(soket, uclar, [&](const error_code& ec, const tcp::endpoint&) {
    bagli = !ec;
    saat.cancel();
  });
  saat.expires_after(sinir);
  saat.async_wait([&](const error_code& ec) {
    if (ec) return;
    error_code yoksay;
    soket.close(yoksay);
  });
  io.run();
  io.restart();
  // If the timer closes the socket just after a successful connect, bagli is true but is_open is
  // false, so the result is still a failure.
  return bagli && soket.is_open();
}

std::string kirp(const std::string& s) {
  const char* bosluk = " \t\r\n\v\f";
  size_t bas = s.find_first_not_of(bosluk);
  // An empty or all-whitespace string has no first non-space character and gives "".
  if (bas == std::string::npos) return "";
  return s.substr(bas, s.find_last_not_of(bosluk) - bas + 1);
}

int64_t saniye(std::chrono::steady_clock::time_point bas) {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - bas).count();
}

}  // namespace

bool portAcik(const std::string& adres, std::chrono::milliseconds sinir) {
  asio::io_context io;
  tcp::socket soket(io);
  bool acik = baglan(io, soket, adres, sinir);
  error_code yoksay;
  soket.close(yoksay);
  return acik;
}

// Ready means the connect succeeds and then the server either sends a byte first or stays open and
// silent until the read deadline. A close by the peer ends the read with an error and counts as
// not ready.
bool oyunPortuHazir(const std::string& adres, std::chrono::milliseconds baglanma, std::chrono::milliseconds okuma) {
  asio::io_context io;
  tcp::socket soket(io);
  if (!baglan(io, soket, adres, baglanma)) return false;
  bool hazir = false, sureDoldu = false;
  char bayt = 0;
  asio::steady_timer saat(io);
  soket.async_read_some(asio::buffer(&bayt, 1), [&](const error_code& ec, size_t n) {
    saat.cancel();
    if (!ec && n > 0) {
      hazir = true;  // the server spoke first
    } else if (ec == asio::error::operation_aborted && sureDoldu) {
      hazir = true;  // silent, but still open at the deadline
    }
  });
  saat.expires_after(okuma);
  saat.async_wait([&](const error_code& ec) {
    if (ec) return;
    sureDoldu = true;
    error_code yoksay;
    soket.cancel(yoksay);
  });
  io.run();
  error_code yoksay;
  soket.close(yoksay);
  return hazir;
}

bool fileVar(const std::string& yol) {
  ortak::DosyaBilgisi b;
  // A failed query, a missing path and a folder all give false.
  return ortak::DosyaBilgiAl(yol, &b).ok() && b.var && !b.klasor;
}

std::string yamaKlasoru(const std::string& ayarDizin, const std::string& sahipYama) {
  // The game-folder rule: joined when relative, cleaned either way.
  Ayar a;
  a.OyunKlasoru = sahipYama;
  return oyunDizini(ayarDizin, a);
}

void Motor::sunucuAyarla(const std::string& durum, const std::string& mesaj) {
  ayarla([&](Durum& s) {
    s.Sunucu = durum;
    s.SunucuMesaj = mesaj;
  });
}

void Motor::sahipBaslat() {
  // The owner fields never change after start-up.
  Ayar a = ayarKopya();
  // Outside owner mode the server fields are left as they are.
  if (!a.sahipMi()) return;
  sunucuAyarla("aciliyor", "Sunucu hazırlanıyor…");
  // The patch server step runs on this task first; only the game server wait moves to a task of
  // its own.
  sahipYama();
  if (!a.SahipVM.empty()) {
    {
      std::lock_guard<std::mutex> kilit(mu);
      // The flag is set before the task exists, so sahipBekle (called from the destructor) cannot
      // miss the task.
      sahipCalisiyor = true;
    }
    auto gorev = [this] {
      try {
        oyunSunucusuGorevi();
      } catch (const std::exception& e) {
        ortak::Loglaf("sahip: beklenmeyen hata: %v", std::string(e.what()));
        sunucuAyarla("yok", "Sunucu başlatılırken hata oluştu.");
      } catch (...) {
        ortak::Loglaf("sahip: beklenmeyen hata: %v", std::string("bilinmeyen hata"));
        sunucuAyarla("yok", "Sunucu başlatılırken hata oluştu.");
      }
      {
        std::lock_guard<std::mutex> kilit(mu);
        sahipCalisiyor = false;
      }
      bitti.notify_all();
    };
    // If the task cannot be created, the flag is cleared here, because no task will clear it.
    try {
      std::thread(gorev).detach();
    } catch (const std::exception& e) {
      ortak::Loglaf("sahip: beklenmeyen hata: %v", std::string(e.what()));
      sunucuAyarla("yok", "Sunucu başlatılırken hata oluştu.");
      std::lock_guard<std::mutex> kilit(mu);
      sahipCalisiyor = false;
    }
    return;
  }
  ayarla([](Durum& s) {
    // Keeps a failure reported by sahipYama; with no VM configured, the patch server alone makes
    // the server ready.
    if (s.Sunucu == "yok") return;
    s.Sunucu = "hazir";
    s.SunucuMesaj = "Yama sunucusu çalışıyor";
  });
}

void Motor::sahipBekle() {
  std::unique_lock<std::mutex> kilit(mu);
  bitti.wait(kilit, [this] { return !sahipCalisiyor; });
}

void Motor::oyunSunucusuGorevi() {
  sahipVM();
  const auto bas = std::chrono::steady_clock::now();
  // Probes the loopback address on the configured port; each probe takes up to about oyunBaglanma
  // plus oyunOkuma before the sunucuAralik pause.
  const std::string adres = "127.0.0.1:" + ayarKopya().SahipOyunPort;
  // With the defaults the loop lasts up to 300000 ms and updates the elapsed seconds in the
  // message after each failed probe. A probe begun near the end can run past that limit.
  while (std::chrono::steady_clock::now() - bas < zaman.sunucuBekleme) {
    if (oyunPortuHazir(adres, zaman.oyunBaglanma, zaman.oyunOkuma)) {
      ortak::Loglaf("sahip: oyun sunucusu hazir (%d sn)", saniye(bas));
      sunucuAyarla("hazir", "Oyun sunucusu çalışıyor");
      return;
    }
    sunucuAyarla("aciliyor", ortak::bicim("Oyun sunucusu açılıyor… %d sn", saniye(bas)));
    std::this_thread::sleep_for(zaman.sunucuAralik);
  }
  ortak::Logla("sahip: oyun sunucusu 5 dk icinde yanit vermedi");
  sunucuAyarla("yok", "Oyun sunucusu yanıt vermiyor. Sanal makine açık mı?");
}

void Motor::sahipVM() {
  const std::string ad = ayarKopya().SahipVM;
  const std::string vbox = kanca.vboxYolu ? kanca.vboxYolu() : vboxYolu();
  if (vbox.empty()) {
    ortak::Logla("sahip: VBoxManage bulunamadi");
    sunucuAyarla("yok", "VirtualBox bulunamadı.");
    return;
  }
  std::string cikti;
  Hata h = gizliCalistir(zaman.vmListeSiniri, vbox, {"list", "runningvms"}, &cikti);
  // A failed listing is only logged, and the start is then attempted, because the name will not be
  // in the output.
  if (!h.ok()) ortak::Loglaf("sahip: runningvms hatasi: %v (%s)", h, kirp(cikti));
  // Running machines are listed by their names in double quotes: an exact match only.
  if (cikti.find("\"" + ad + "\"") != std::string::npos) {
    ortak::Logla("sahip: sanal makine zaten acik");
    return;
  }
  sunucuAyarla("aciliyor", "Sanal makine başlatılıyor…");
  std::string baslatCikti;
  Hata b = gizliCalistir(zaman.vmBaslatSiniri, vbox, {"startvm", ad, "--type", "headless"}, &baslatCikti);
  // The start result is only logged; whether the server came up is judged afterwards by the port
  // wait.
  ortak::Loglaf("sahip: startvm: err=%v cikti=%s", b, kirp(baslatCikti));
}

void Motor::sahipYama() {
  const Ayar a = ayarKopya();
  if (a.SahipYama.empty()) return;
  const std::string yerel = "127.0.0.1:" + a.SahipYamaPort;
  // If something already listens on the patch port, no update or start is attempted.
  if (portAcik(yerel, zaman.yamaIlkYoklama)) {
    ortak::Logla("sahip: yama sunucusu zaten acik");
    return;
  }
  const std::string klasor = yamaKlasoru(ayarDizin, a.SahipYama);
  const std::string uzanti = programUzantisi();
  const std::string exe = ortak::YolBirlestir(klasor, "YamaSunucu" + uzanti);
  const std::string yeni = ortak::YolBirlestir(klasor, "YamaSunucu.yeni" + uzanti);
  const std::string eski = ortak::YolBirlestir(klasor, "YamaSunucu.eski" + uzanti);

  std::string silinecek;  // the previous program, removed once the new one listens
  // A staged YamaSunucu.yeni is swapped in: the current program becomes .eski, then .yeni becomes
  // the program. If the second rename fails, .eski is renamed back.
  if (fileVar(yeni)) {
    (void)ortak::Sil(eski);
    bool devam = true;
    if (fileVar(exe)) {
      Hata h = ortak::YenidenAdlandir(exe, eski);
      if (!h.ok()) {
        ortak::Loglaf("sahip: sunucu guncellemesi atlandi: %v", h);
        // If the current program cannot be moved aside, the staged one stays in place for a later
        // start.
        devam = false;
      }
    }
    if (devam) {
      Hata h = ortak::YenidenAdlandir(yeni, exe);
      if (!h.ok()) {
        ortak::Loglaf("sahip: sunucu guncellemesi basarisiz: %v", h);
        (void)ortak::YenidenAdlandir(eski, exe);
      } else {
        ortak::Logla("sahip: yama sunucusu yeni surume gecirildi");
        const std::string baslaticilar = ortak::YolBirlestir(klasor, "YAMA/baslatici");
        // Once the new launcher is present in YAMA/baslatici, the two older launcher files there
        // are removed.
        if (fileVar(ortak::YolBirlestir(baslaticilar, "Dorvanix-Patcher.exe"))) {
          (void)ortak::Sil(ortak::YolBirlestir(baslaticilar, "Quelsarn-Patcher.exe"));
          (void)ortak::Sil(ortak::YolBirlestir(baslaticilar, "Quelsarn_Baslat.exe"));
        }
        // .eski is kept until the new program listens, so a failed start leaves it on disk.
        silinecek = eski;
      }
    }
  }

  if (!fileVar(exe)) {
    ortak::Loglaf("sahip: yama sunucusu bulunamadi: %s", exe);
    sunucuAyarla("yok", "Yama sunucusu bulunamadı: " + exe);
    return;
  }
  // The server starts in its own folder and is told to serve the YAMA subfolder on the configured
  // port.
  Hata h = arkaplanBaslat(klasor, exe, {"-klasor", "YAMA", "-port", a.SahipYamaPort});
  if (!h.ok()) {
    ortak::Loglaf("sahip: yama sunucusu baslatilamadi: %v", h);
    sunucuAyarla("yok", "Yama sunucusu başlatılamadı: " + h.metin());
    return;
  }
  // With the defaults this probes up to 30 times, each probe up to 500 ms followed by a 500 ms
  // pause, so 30 × 1000 ms = 30 s at most.
  for (int deneme = 0; deneme < zaman.yamaYoklamaSayisi; ++deneme) {
    if (portAcik(yerel, zaman.yamaYoklama)) {
      ortak::Logla("sahip: yama sunucusu baslatildi");
      if (!silinecek.empty()) (void)ortak::Sil(silinecek);
      return;
    }
    std::this_thread::sleep_for(zaman.yamaYoklamaAralik);
  }
  // A server that never listens is only logged; the server fields are not set to "yok" here.
  ortak::Logla("sahip: yama sunucusu 15 sn icinde acilmadi");
}

}  // namespace baslatici
