/*
 * Runs the launcher process: parses the options, finds its own folder, reads the settings and
 * opens the log, then either hands over to guard mode or starts the normal mode. The normal mode
 * removes leftovers of earlier launchers on detached threads, checks the built-in key and opens a
 * loopback listener. It creates a Motor engine and an arayuz served on that listener, which share
 * the port and token, and starts the engine. It may open a browser window, then loops on the
 * heartbeat the interface records until that heartbeat decides to exit. The helpers are separate
 * functions so tests can drive each rule with short intervals and fixed times.
 */
#include "cmd/baslatici/baslangic.h"

#include <memory>
#include <thread>

#include "cmd/baslatici/arayuz.h"
#include "cmd/baslatici/ayar.h"
#include "cmd/baslatici/dinleyici.h"
#include "cmd/baslatici/guvenlik.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/secenek.h"
#include "cmd/baslatici/surum.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/kripto.h"

namespace baslatici {

namespace {

// Log size above which gunlukHazirla deletes launcher.log: 262144 bytes; a file of exactly this
// size is kept and appended to.
constexpr int64_t kGunlukSiniri = 262144;
// Nanoseconds per second, for the heartbeat limits given in seconds.
constexpr int64_t kSaniye = 1000000000LL;

bool bosluk(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Case-insensitive for ASCII only: just A-Z are folded, so any other byte must match exactly. Lets
// the launcher's own name match in any letter case.
bool harfDuyarsizEsit(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Wall-clock time in Unix nanoseconds; the heartbeat compares this with the ping times the
// interface stores.
int64_t simdiNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Returns the n bytes as hex, so the string has 2n characters; rastgele(16) gives the 32-character
// token.
std::string rastgele(size_t n) {
  std::vector<uint8_t> bayt(n);
  if (!ortak::RastgeleBayt(bayt.data(), n).ok()) {
    // Only when the system's source fails: a digest of the time and the process.
    std::string tohum = std::to_string(simdiNs()) + " " + std::to_string(surecNo());
    std::vector<uint8_t> ozet = ortak::Sha256Bayt(tohum);
    // A SHA-256 digest has 32 bytes, so only the first min(n, 32) bytes are filled and any beyond
    // keep their zero value.
    for (size_t i = 0; i < n && i < ozet.size(); ++i) bayt[i] = ozet[i];
  }
  return ortak::HexYaz(bayt);
}

// Leading and trailing whitespace is trimmed before hex decoding, and the result must be exactly
// 32 bytes: 64 hex digits pass, while 62 or 66 fail.
bool anahtarCoz(const std::string& metin, std::vector<uint8_t>* pub) {
  std::string_view s = metin;
  while (!s.empty() && bosluk(s.front())) s.remove_prefix(1);
  while (!s.empty() && bosluk(s.back())) s.remove_suffix(1);
  return ortak::HexCoz(s, pub) && pub->size() == 32;
}

// The game folder is used only when it exists as a directory; a missing path or a plain file falls
// back to the launcher folder.
std::string gunlukKlasoru(const std::string& oyunDizin, const std::string& baslaticiDizin) {
  return ortak::KlasorMu(oyunDizin) ? oyunDizin : baslaticiDizin;
}

bool gunlukHazirla(const std::string& klasor) {
  std::string yol = ortak::YolBirlestir(klasor, "launcher.log");
  ortak::DosyaBilgisi b;
  // Only an existing regular file over the limit is removed; a failed stat or delete leaves the
  // old log to be appended to.
  if (ortak::DosyaBilgiAl(yol, &b).ok() && b.var && !b.klasor && b.boyut > kGunlukSiniri) {
    (void)ortak::Sil(yol);  // no copy is kept
  }
  return ortak::GunlukDosyaAc(yol);
}

// Repeats the delete up to 10 times, aralik apart, and stops as soon as a delete succeeds or the
// file no longer exists; after the tenth failure it gives up without logging.
void eskiYedekTemizle(const std::string& exe, std::chrono::milliseconds aralik) {
  std::string eski = exe + ".eski";
  for (int deneme = 0; deneme < 10; ++deneme) {
    if (ortak::Sil(eski).ok() || !ortak::VarMi(eski)) return;
    std::this_thread::sleep_for(aralik);
  }
}

void eskiAdliTemizle(const std::string& exe, const std::string& dizin, std::chrono::milliseconds aralik) {
  // Runs only when this executable has the launcher's name, compared without letter case; under
  // any other name older files are left alone.
  if (!harfDuyarsizEsit(ortak::DosyaAdi(exe), kBaslaticiAdi)) return;
  std::vector<std::string> hedefler{ortak::YolBirlestir(dizin, kEskiBaslaticiAdi)};
  std::string alt = ortak::YolBirlestir(dizin, kEskiAltKlasor);
  // The older-named file in the subfolder becomes a target only when that subfolder also holds a
  // file with the current launcher name.
  if (ortak::VarMi(ortak::YolBirlestir(alt, kBaslaticiAdi))) {
    hedefler.push_back(ortak::YolBirlestir(alt, kEskiBaslaticiAdi));
  }
  for (const std::string& hedef : hedefler) {
    // Each target gets up to 5 attempts and is skipped at once when absent; a successful delete is
    // logged and ends that target's attempts.
    for (int deneme = 0; deneme < 5 && ortak::VarMi(hedef); ++deneme) {
      if (ortak::Sil(hedef).ok()) {
        ortak::Loglaf("eski adli patcher silindi: %s", hedef);
        break;
      }
      std::this_thread::sleep_for(aralik);
    }
  }
}

// Before the first ping the limit is 120 s from the loop start; after it, 900 s since the last
// ping. Both bounds are strict: exactly 120 s goes on, 120 s plus 1 ns ends. Once a ping has
// arrived the loop start no longer counts.
std::string kalpAtisi(bool ilkPing, int64_t sonPing, int64_t donguBaslangic, int64_t simdi) {
  if (ilkPing) {
    if (simdi - sonPing > 900 * kSaniye) return "pencere yanit vermiyor, cikiliyor";
  } else if (simdi - donguBaslangic > 120 * kSaniye) {
    return "pencere hic baglanmadi, cikiliyor";
  }
  return "";
}

namespace {

// Opens the listener: up to 40 attempts 250 ms apart (a restarted launcher
// waits here for its predecessor to let go of the port).
std::shared_ptr<Dinleyici> dinleyiciAcTekrarla(const std::string& adres, std::string* port) {
  // Keeps the last error so the log shows why the final attempt failed.
  ortak::Hata son;
  for (int deneme = 0; deneme < 40; ++deneme) {
    std::shared_ptr<Dinleyici> d;
    son = dinleyiciAc(adres, &d, port);
    if (son.ok()) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ortak::Loglaf("port acilamadi: %v", son);
  return nullptr;
}

}  // namespace

// The start time is taken before the thread starts, so esik counts from this call; the detached
// thread holds shared copies of the process and of the callback.
void pencereIzle(std::shared_ptr<BeklenenSurec> surec, std::function<void(int)> cik,
                 std::chrono::milliseconds esik) {
  auto baslangic = std::chrono::steady_clock::now();
  std::thread([surec, cik, esik, baslangic] {
    surec->bekle();
    // A browser that hands the window to an already running instance ends at
    // once; only the heartbeat can tell then.
    if (std::chrono::steady_clock::now() - baslangic > esik) {
      ortak::Logla("pencere kapandi, cikiliyor");
      cik(0);
    }
  }).detach();
}

// Exit codes: 0 for help and guard mode, 2 for bad options or an invalid built-in key, 1 when the
// executable path cannot be found, 3 when the listener cannot be opened.
int calistir(const std::string& programAdi, const std::vector<std::string>& args) {
  Secenekler s;
  std::string cikti;
  switch (secenekAyristir(args, programAdi, &s, &cikti)) {
    case AyristirmaSonucu::Tamam: break;
    case AyristirmaSonucu::Yardim: standartHata(cikti); return 0;
    case AyristirmaSonucu::Hata: standartHata(cikti); return 2;
  }
  std::string exe;
  if (!kendiYolu(&exe).ok()) return 1;
  std::string dizin = ortak::UstDizin(exe);
  Ayar ayar = ayarOku(dizin);
  std::string oyunDizin = oyunDizini(dizin, ayar);
  (void)gunlukHazirla(gunlukKlasoru(oyunDizin, dizin));
  ortak::Loglaf("---- baslatici %s%s basladi (yenilendi=%v) dizin=%s", baslaticiSurum, surumEki, s.yenilendi,
                dizin);

  if (s.koruma) {
    korumaModu(exe, s.oyun, s.oyundizin);
    return 0;
  }

  // The clean-ups run detached so start-up does not wait out their retries, which can last up to
  // about 10 s.
  std::thread([exe] { eskiYedekTemizle(exe, std::chrono::seconds(1)); }).detach();
  std::thread([exe, dizin] { eskiAdliTemizle(exe, dizin, std::chrono::seconds(1)); }).detach();

  std::vector<uint8_t> pub;
  if (!anahtarCoz(gomuluAnahtar, &pub)) {
    ortak::Logla("gecersiz gomulu anahtar");
    return 2;
  }
  // A token given on the command line is used as given; otherwise 16 random bytes give a
  // 32-hex-character token.
  std::string token = s.token.empty() ? rastgele(16) : s.token;
  std::string port;
  // Port "0" lets the system pick a free port; the chosen one comes back in port and goes into the
  // printed URL.
  std::shared_ptr<Dinleyici> dinleyici = dinleyiciAcTekrarla("127.0.0.1:" + (s.port.empty() ? "0" : s.port), &port);
  if (!dinleyici) return 3;

  // The engine lives until the process ends.
  Motor* m = new Motor(dizin, exe, pub, s.yenilendi);
  m->port = port;
  m->token = token;
  auto a = std::make_shared<arayuz>();
  a->m = m;
  a->port = port;
  a->token = token;

  // The token travels only in the URL printed to standard output; the log line below cuts the URL
  // at '?' so the token never reaches launcher.log.
  std::string url = "http://127.0.0.1:" + port + "/?t=" + token;
  standartCikti("URL: " + url + "\n");
  ortak::Loglaf("arayuz: %s", url.substr(0, url.find('?')));

  arayuzSun(dinleyici, a);

  // In owner mode sahipBaslat runs first and then baslat, both on a detached thread so the
  // heartbeat loop starts without waiting; otherwise baslat runs here.
  if (m->ayarKopya().sahipMi()) {
    std::thread([m] {
      m->sahipBaslat();
      m->baslat();
    }).detach();
  } else {
    m->baslat();
  }

  if (s.pencere) {
    std::unique_ptr<BeklenenSurec> surec;
    ortak::Hata h = tarayiciAc(url, &surec);
    if (!h.ok()) ortak::Loglaf("pencere: %v", h);
    // A browser error is only logged and the launcher keeps running on the heartbeat; the watcher
    // starts only when a process came back.
    if (surec) {
      pencereIzle(std::shared_ptr<BeklenenSurec>(std::move(surec)), [](int kod) { ortak::Cik(kod); },
                  std::chrono::seconds(5));
    }
  }

  // Checks the heartbeat every 5 s; a non-empty line is logged and the process exits with 0, so
  // this loop never ends by returning.
  int64_t donguBaslangic = simdiNs();
  while (true) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    std::string satir = kalpAtisi(a->ilkPing.load(), a->sonPing.load(), donguBaslangic, simdiNs());
    if (!satir.empty()) {
      ortak::Logla(satir);
      ortak::Cik(0);
    }
  }
}

}  // namespace baslatici
