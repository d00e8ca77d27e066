// arayuz: the local HTTP interface behind the page: the record with the port,
// the token and the two ping fields, the request router with its seven routes,
// the access check, the play-button flow, and the server that runs it all on
// the listener start-up opened.
//
// The router is a plain function from a parsed request (YerelIstek) to an
// answer (YerelYanit); the server (sunucu.h) only moves bytes, so routing can
// be tested and fuzzed without a socket. (Istek and Yanit are the patch-server
// client's, istemci.h.)
//
// Thread-safety: sonPing and ilkPing are atomics written by status requests and
// read by the heartbeat loop; everything else is fixed after creation. The
// router may run on many tasks at once; it reaches the engine only through the
// engine's own locked operations.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/ortak/json.h"

namespace baslatici {

class Motor;
struct Dinleyici;

// One HTTP request as the server parsed it.
struct YerelIstek {
  std::string yontem;  // "GET", "POST", ... as sent
  std::string hedef;   // the request target: path and query, "/api/durum", "/?t=..."
  std::vector<std::pair<std::string, std::string>> basliklar;  // in the order received
  std::string govde;

  // The first value of the header (name compared without letter case); "" when absent.
  std::string baslik(std::string_view ad) const;
  // How many times the header occurs.
  int baslikSayisi(std::string_view ad) const;
  // The path of the target (before "?") and the first value of one query
  // parameter, percent-decoded ("" when absent or malformed).
  std::string yol() const;
  std::string sorgu(std::string_view ad) const;
};

// One HTTP answer.
struct YerelYanit {
  int kod = 200;
  std::vector<std::pair<std::string, std::string>> basliklar;
  std::string govde;
  // Run by the server once the answer is written (the delayed exits).
  std::function<void()> yazildiktanSonra;

  // Sets a header, replacing an earlier value of the same name.
  void baslikAyarla(const std::string& ad, const std::string& deger);
  std::string baslik(std::string_view ad) const;
};

using Yonlendirici = std::function<YerelYanit(const YerelIstek&)>;

struct arayuz {
  Motor* m = nullptr;
  std::string port;
  std::string token;
  std::atomic<int64_t> sonPing{0};  // Unix time in nanoseconds of the last status request
  std::atomic<bool> ilkPing{false};  // set by the first accepted status request

  // The request router with the seven routes.
  Yonlendirici handler();

  // The access check: the Host must name the listener and the token (from the
  // header "X-T" when basliktan, else from the query parameter "t") must equal
  // ours. On success sets "Cache-Control: no-store" on w and returns true; on
  // failure w already holds the refusal (403 "yasak").
  bool kontrol(YerelYanit* w, const YerelIstek& r, bool basliktan);

  // The play-button flow; the answer object ("mesaj" when there is one, then
  // "ok"). After a successful start the process ends oyunGecikme later: the
  // task that ends it starts at once, or, when sonra is given, is left there
  // for the caller to start once the answer is written.
  ortak::Json oyunuBaslat(std::function<void()>* sonra = nullptr);

  // Delays before the close and the play requests end the process.
  std::chrono::milliseconds kapatGecikme{200};
  std::chrono::milliseconds oyunGecikme{2500};
};

// Serves the interface on the listener on background tasks and returns at once.
void arayuzSun(std::shared_ptr<Dinleyici> d, std::shared_ptr<arayuz> a);

// The first JSON value in the first `sinir` bytes of govde; what follows the
// value is not looked at. False when there is no complete value in that much.
bool ilkJsonDegeri(std::string_view govde, size_t sinir, ortak::Json* deger);

// Constant-time comparison of two texts (their lengths are not hidden).
bool sabitZamanEsit(std::string_view a, std::string_view b);

// White space trimmed at both ends (ASCII and the Unicode blanks).
std::string bosluklariKirp(std::string_view s);

}  // namespace baslatici
