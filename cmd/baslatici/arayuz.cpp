/*
 * Implements the launcher's local HTTP interface: reading headers and query strings, building
 * plain-text and JSON answers, and the routes that report the engine's state, change the address
 * and automatic options, start the game and close the launcher. handler returns one function that
 * picks the answer by path. Every /api route checks the method first, then the Host header and the
 * token from X-T, while "/" takes the token from the "t" query. Actions that end the process go
 * into yazildiktanSonra, so the answer is written before the delayed exit. Settings changes are
 * made through the engine, and the copy it returns is written to the settings folder.
 */
#include "cmd/baslatici/arayuz.h"

#include <thread>

#include "cmd/baslatici/ayar.h"
#include "cmd/baslatici/baslangic.h"
#include "cmd/baslatici/hazirlik.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/sayfa.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"

namespace baslatici {

namespace {

// Body caps in bytes for the two JSON routes; only this many leading bytes are handed to the
// parser.
constexpr size_t kAdresSiniri = 4096;
constexpr size_t kOtomatikSiniri = 1024;

// Returns -1 for any character that is not a hex digit, which sorguCoz treats as a bad escape.
int onaltilik(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one component of a query ("+" is a blank). False on a bad escape.
bool sorguCoz(std::string_view s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      *out += ' ';
    } else if (s[i] == '%') {
      // A '%' needs two more characters, e.g. "a%4" has size 3 and i=1, so 3 >= 3 fails the
      // decode.
      if (i + 2 >= s.size()) return false;
      int h = onaltilik(s[i + 1]), l = onaltilik(s[i + 2]);
      if (h < 0 || l < 0) return false;
      *out += static_cast<char>(h * 16 + l);
      i += 2;
    } else {
      *out += s[i];
    }
  }
  return true;
}

// The refusals are one short word on a line of plain text.
YerelYanit red(int kod, const std::string& kelime) {
  YerelYanit w;
  w.kod = kod;
  // nosniff keeps browsers from reading the body as some other content type.
  w.baslikAyarla("Content-Type", "text/plain; charset=utf-8");
  w.baslikAyarla("X-Content-Type-Options", "nosniff");
  w.govde = kelime + "\n";
  return w;
}

void jsonYaz(YerelYanit* w, const ortak::Json& j) {
  w->kod = 200;
  w->baslikAyarla("Content-Type", "application/json; charset=utf-8");
  w->govde = ortak::JsonYaz(j) + "\n";
}

ortak::Json tamam(bool ok) { return ortak::Json{{"ok", ok}}; }

ortak::Json reddedildi(const std::string& mesaj) {
  ortak::Json j = ortak::Json::object();
  j["mesaj"] = mesaj;
  j["ok"] = false;
  return j;
}

// The action that ends the process after a delay, from a task of its own. The
// server runs it once the answer is written. The exit is taken from the
// engine's hooks so tests can record it.
std::function<void()> gecikmeliCik(Motor* m, std::chrono::milliseconds gecikme) {
  // The hook is copied now, so the detached thread holds its own copy instead of reading m->kanca
  // when the delay ends.
  std::function<void(int)> cik = m->kanca.cik;
  return [cik, gecikme] {
    std::thread([cik, gecikme] {
      std::this_thread::sleep_for(gecikme);
      cik(0);
    }).detach();
  };
}

// The list of findings as "[a b c]".
std::string bulgularMetni(const std::vector<koruma::Bulgu>& bulgular) {
  std::string s = "[";
  for (size_t i = 0; i < bulgular.size(); ++i) {
    if (i) s += ' ';
    s += bulgular[i].String();
  }
  return s + "]";
}

}  // namespace

// ---- requests and answers -------------------------------------------------

std::string YerelIstek::baslik(std::string_view ad) const {
  // Names compare without case and the first match wins; a missing header returns "", the same as
  // an empty value.
  for (const auto& [k, v] : basliklar) {
    if (ortak::HarfDuyarsizEsit(k, ad)) return v;
  }
  return "";
}

// Counts every header with the name, so kontrol can refuse a repeated Host.
int YerelIstek::baslikSayisi(std::string_view ad) const {
  int n = 0;
  for (const auto& b : basliklar) n += ortak::HarfDuyarsizEsit(b.first, ad) ? 1 : 0;
  return n;
}

// Without a '?' find returns npos and substr keeps the whole target.
std::string YerelIstek::yol() const { return hedef.substr(0, hedef.find('?')); }

// Pairs are split on '&' between '?' and '#'; the first pair whose decoded key equals ad wins,
// e.g. "?a=1&t=x%20y" asked for "t" gives "x y", and a key with no '=' gives "".
std::string YerelIstek::sorgu(std::string_view ad) const {
  size_t soru = hedef.find('?');
  if (soru == std::string::npos) return "";
  std::string_view q = std::string_view(hedef).substr(soru + 1);
  q = q.substr(0, q.find('#'));
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view parca = q.substr(0, amp);
    q = amp == std::string_view::npos ? std::string_view() : q.substr(amp + 1);
    // A pair with a semicolon or a bad escape is skipped as a whole.
    if (parca.empty() || parca.find(';') != std::string_view::npos) continue;
    size_t esit = parca.find('=');
    std::string anahtar, deger;
    if (!sorguCoz(parca.substr(0, esit), &anahtar)) continue;
    // When there is no '=', esit is npos, so the whole pair was decoded as the key and the value
    // stays empty.
    if (esit != std::string_view::npos && !sorguCoz(parca.substr(esit + 1), &deger)) continue;
    if (anahtar == ad) return deger;
  }
  return "";
}

// An existing header is replaced in place, keeping its spelling and position; otherwise the new
// one is appended.
void YerelYanit::baslikAyarla(const std::string& ad, const std::string& deger) {
  for (auto& [k, v] : basliklar) {
    if (ortak::HarfDuyarsizEsit(k, ad)) {
      v = deger;
      return;
    }
  }
  basliklar.emplace_back(ad, deger);
}

std::string YerelYanit::baslik(std::string_view ad) const {
  for (const auto& [k, v] : basliklar) {
    if (ortak::HarfDuyarsizEsit(k, ad)) return v;
  }
  return "";
}

// ---- helpers ------------------------------------------------------------------

bool ilkJsonDegeri(std::string_view govde, size_t sinir, ortak::Json* deger) {
  // A body cut off inside its first value within the cap fails to parse; is_errored catches errors
  // the SAX handler recorded even when sax_parse itself returns true.
  std::string_view on = govde.substr(0, sinir);
  ortak::Json j;
  nlohmann::detail::json_sax_dom_parser<ortak::Json> sax(j, false);
  // Not strict: the parser stops at the end of the first value.
  bool ok = ortak::Json::sax_parse(on.begin(), on.end(), &sax, nlohmann::detail::input_format_t::json, false);
  if (!ok || sax.is_errored()) return false;
  *deger = std::move(j);
  return true;
}

bool sabitZamanEsit(std::string_view a, std::string_view b) {
  // A length mismatch returns at once; for equal lengths every byte is XORed into fark, so the
  // loop's time does not depend on where the first difference is.
  if (a.size() != b.size()) return false;
  unsigned char fark = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    fark |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  // Read through a volatile so the loop is not cut short.
  volatile unsigned char sonuc = fark;
  return sonuc == 0;
}

namespace {

// Length in bytes of a Unicode blank at the start of s (UTF-8), else 0.
size_t boslukUzunlugu(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  // ASCII blanks are space and '\t' through '\r'; the two-byte forms are U+0085 and U+00A0.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (s.size() >= 2 && c == 0xC2 && (static_cast<unsigned char>(s[1]) == 0x85 || static_cast<unsigned char>(s[1]) == 0xA0)) {
    return 2;
  }
  if (s.size() >= 3) {
    unsigned char c1 = static_cast<unsigned char>(s[1]), c2 = static_cast<unsigned char>(s[2]);
    if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                 // U+1680
    if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) {
      return 3;                                                          // U+2000-200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                 // U+205F
    if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                 // U+3000
  }
  return 0;
}

// Length of a Unicode blank at the end of s, else 0.
size_t sondakiBosluk(std::string_view s) {
  // Suffixes of 1, 2 and 3 bytes are tried, and one counts only if it is exactly one blank, e.g.
  // "x\xC2\xA0": n=1 gives 0, n=2 gives 2, so 2 is returned.
  for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    std::string_view son = s.substr(s.size() - n);
    if (boslukUzunlugu(son) == n) return n;
  }
  return 0;
}

}  // namespace

// Strips blanks from the front and then the back until none remain; an all-blank input becomes "".
std::string bosluklariKirp(std::string_view s) {
  while (size_t n = boslukUzunlugu(s)) s.remove_prefix(n);
  while (size_t n = sondakiBosluk(s)) s.remove_suffix(n);
  return std::string(s);
}

// ---- the access check and the routes ---------------------------------------

bool arayuz::kontrol(YerelYanit* w, const YerelIstek& r, bool basliktan) {
  std::string host = r.baslik("Host");
  if (r.baslikSayisi("Host") > 1 || (host != "127.0.0.1:" + port && host != "localhost:" + port)) {
    *w = red(403, "yasak");
    return false;
  }
  std::string verilen = basliktan ? r.baslik("X-T") : r.sorgu("t");
  // An empty token is refused before the comparison, so it can never match.
  if (verilen.empty() || !sabitZamanEsit(verilen, token)) {
    *w = red(403, "yasak");
    return false;
  }
  // Only answers that pass the check get no-store here; refusals carry only the headers red sets.
  w->baslikAyarla("Cache-Control", "no-store");
  return true;
}

ortak::Json arayuz::oyunuBaslat(std::function<void()>* sonra) {
  Durum d = m->durum();
  // Starting is allowed when ready, or when the error kind is "ulasilamadi"; any other state is
  // refused.
  bool baslayabilir = d.Asama == "hazir" || (d.Asama == "hata" && d.HataTuru == "ulasilamadi");
  if (!baslayabilir) return reddedildi("Önce güncelleme tamamlanmalı.");
  // Even when allowed, a start is refused while the game server state is "aciliyor".
  if (d.Sunucu == "aciliyor") return reddedildi("Oyun sunucusu açılıyor, birkaç saniye bekle.");

  Ayar ayar = m->ayarKopya();
  std::string oyun = ortak::YolBirlestir(m->dizin, ayar.OyunExe);
  ortak::DosyaBilgisi bilgi;
  if (!ortak::DosyaBilgiAl(oyun, &bilgi).ok() || !bilgi.var) {
    m->hata("oyun_yok", ayar.OyunExe + " bulunamadı. Patcher'ı oyun klasörüne (oyun exe dosyasının yanına) koy.");
    return tamam(false);
  }

  std::vector<koruma::Bulgu> bulgular;
  // The test hook, when set, replaces the engine's own check; a non-empty warning blocks the start
  // and is stored in the state's Uyari.
  std::string uyari = m->kanca.korumaOnKontrol ? m->kanca.korumaOnKontrol(&bulgular) : m->korumaOnKontrol(&bulgular);
  if (!uyari.empty()) {
    ortak::Loglaf("oyun engellendi (hile koruması): %s", bulgularMetni(bulgular));
    m->ayarla([&](Durum& s) { s.Uyari = uyari; });
    return reddedildi(uyari);
  }
  // A start that passes the check clears any earlier warning.
  m->ayarla([](Durum& s) { s.Uyari.clear(); });

  istemciHazirla(m->dizin);

  ortak::Hata h = m->kanca.korumaliBaslat(m->dizin, oyun, m->exe);
  if (!h.ok()) {
    m->hata("diger", "Oyun başlatılamadı: " + h.metin());
    return tamam(false);
  }
  ortak::Loglaf("oyun baslatildi: %s", oyun);
  m->ayarla([](Durum& s) {
    s.Asama = "basliyor";
    s.Mesaj = "Oyun başlatılıyor…";
  });
  // The exit runs after oyunGecikme; with sonra the server runs it once the answer is written,
  // otherwise the delay starts now.
  std::function<void()> cik = gecikmeliCik(m, oyunGecikme);
  if (sonra) {
    *sonra = std::move(cik);
  } else {
    cik();
  }
  return tamam(true);
}

Yonlendirici arayuz::handler() {
  // The answer of a command route: the method first, then the access check.
  auto api = [this](const YerelIstek& r, bool post, const std::function<void(YerelYanit*)>& eylem) {
    bool yontemPost = r.yontem == "POST";
    if (yontemPost != post) return red(405, "yontem");
    YerelYanit w;
    if (!kontrol(&w, r, true)) return w;
    eylem(&w);
    return w;
  };

  return [this, api](const YerelIstek& r) -> YerelYanit {
    std::string yol = r.yol();
    if (yol == "/api/durum") {
      return api(r, false, [this](YerelYanit* w) {
        // Each state poll records the current time and marks that a first ping was seen.
        sonPing.store(simdiNs());
        ilkPing.store(true);
        jsonYaz(w, durumJson(m->durum()));
      });
    }
    if (yol == "/api/tekrar") {
      return api(r, true, [this](YerelYanit* w) {
        m->baslat();
        jsonYaz(w, tamam(true));
      });
    }
    if (yol == "/api/adres") {
      return api(r, true, [this, &r](YerelYanit* w) {
        ortak::Json j;
        std::string adres;
        // The body must be a JSON object or null carrying "adres" as text; anything else gets 400
        // with no-store.
        if (!ilkJsonDegeri(r.govde, kAdresSiniri, &j) || !(j.is_object() || j.is_null()) ||
            !ortak::JsonAlMetin(j, "adres", &adres)) {
          YerelYanit red400 = red(400, "gecersiz");
          red400.baslikAyarla("Cache-Control", "no-store");
          *w = red400;
          return;
        }
        adres = bosluklariKirp(adres);
        // After trimming, an empty address is stored as is; a non-empty one must give at least one
        // entry from adresListesi.
        if (!adres.empty() && adresListesi(adres).empty()) {
          jsonYaz(w, reddedildi("Adres geçersiz görünüyor. Örnek: 26.12.34.56 veya 26.12.34.56:8081"));
          return;
        }
        Ayar kopya;
        m->ayarDegistir([&](Ayar& a) { a.Adres = adres; }, &kopya);
        // A failed write is only logged; the changed setting is still kept by the engine and the
        // run restarts.
        ortak::Hata h = ayarYaz(m->ayarDizin, kopya);
        if (!h.ok()) ortak::Loglaf("ayar yazilamadi: %v", h);
        m->baslat();
        jsonYaz(w, tamam(true));
      });
    }
    if (yol == "/api/otomatik") {
      return api(r, true, [this, &r](YerelYanit* w) {
        ortak::Json j;
        bool acik = false;
        // A bad or missing body turns the option off instead of being refused.
        if (!ilkJsonDegeri(r.govde, kOtomatikSiniri, &j) || !j.is_object() ||
            !ortak::JsonAlMantik(j, "acik", &acik)) {
          acik = false;
        }
        Ayar kopya;
        m->ayarDegistir([&](Ayar& a) { a.Otomatik = acik; }, &kopya);
        (void)ayarYaz(m->ayarDizin, kopya);
        jsonYaz(w, tamam(true));
      });
    }
    if (yol == "/api/oyun") {
      // oyunuBaslat puts its exit action into yazildiktanSonra, so the process ends only after the
      // JSON answer is sent.
      return api(r, true, [this](YerelYanit* w) { jsonYaz(w, oyunuBaslat(&w->yazildiktanSonra)); });
    }
    if (yol == "/api/kapat") {
      return api(r, true, [this](YerelYanit* w) {
        jsonYaz(w, tamam(true));
        // The answer is set first; the exit follows kapatGecikme after it is written.
        w->yazildiktanSonra = gecikmeliCik(m, kapatGecikme);
      });
    }
    // Any path other than "/" and the routes above gets 404; "/" serves the embedded index.html
    // once the "t" query passes kontrol.
    if (yol != "/") return red(404, "404 page not found");
    YerelYanit w;
    if (!kontrol(&w, r, false)) return w;
    w.baslikAyarla("Content-Type", "text/html; charset=utf-8");
    w.govde = std::string(gomuluDosya("index.html"));
    return w;
  };
}

}  // namespace baslatici
