// Istemci: the HTTP/1.1 client of the engine for the patch server, on
// Boost.Beast.
//
//  - Connection set-up (name lookup and TCP connect) fails after 8 seconds; the
//    response head must arrive within 20 seconds after the request is sent.
//  - No overall limit unless the request sets one (Istek::sure); a caller that
//    streams a body may set an inactivity limit on the answer (Yanit::
//    hareketsizlikAyarla), which cancels a read that waits too long for data.
//  - No proxy (proxy settings of the environment are never read) and no
//    compression: no "Accept-Encoding" is sent and bodies are taken as they come.
//  - Connections whose answer was read to its end are kept open per host and
//    port and reused by the next request.
//  - Every request can be cancelled from another task through its Iptal handle;
//    the blocked step then fails at once.
//  - Only "http" addresses are served: an "https" address fails with
//    "https desteklenmiyor: " + address, and the failure is logged.
//
// Errors read "<METHOD> <address>: <what failed>"; time-outs and cancellations
// carry Hata::iptal().
//
// Thread-safety: one Istemci may be used by many tasks at once. A Yanit belongs
// to the task that got it. Iptal::iptal may be called from any task, any number
// of times.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/ortak/hata.h"

namespace baslatici {

using ortak::Hata;

// The client's fixed limits; tests shorten them.
struct IstemciAyar {
  std::chrono::milliseconds baglanti{8000};    // name lookup + TCP connect
  std::chrono::milliseconds cevapBasligi{20000};  // request sent -> head read
  size_t bostaBaglanti = 4;                    // idle connections kept per client
};

// A cancellation handle shared between the task that runs a request and any
// task that may stop it. Once cancelled it stays cancelled: a request started
// with it fails at once.
class Iptal {
 public:
  void iptal();
  bool iptalMi();

  // For the client: installs the action that interrupts the running step; returns false when
  // the handle is already cancelled.
  bool kesiciKur(std::function<void()> kesici);
  // Removes the action; returns true when the handle was cancelled meanwhile.
  bool kesiciKaldir();

 private:
  std::mutex mu_;
  bool iptal_ = false;
  std::function<void()> kesici_;
};

struct Istek {
  std::string yontem = "GET";
  std::string adres;  // complete address: "http://host:port/path"
  std::vector<std::pair<std::string, std::string>> basliklar;
  std::string govde;  // sent with "Content-Length" when the method is not GET
  // Limit for the whole exchange, reading of the body included; 0: none.
  std::chrono::milliseconds sure{0};
  // Optional; lets another task cancel the request.
  std::shared_ptr<Iptal> iptal;
};

struct Baglanti;
struct Havuz;

// An answer whose head has been read. The body is read piece by piece into the
// caller's buffer. Destroying the answer closes the body: a connection whose
// body was read to its end goes back to the client for reuse, any other is
// closed.
class Yanit {
 public:
  ~Yanit();
  Yanit(const Yanit&) = delete;
  Yanit& operator=(const Yanit&) = delete;

  int durum() const;
  // The value of a header of the answer (name without regard to case), "" when absent.
  std::string baslik(std::string_view ad) const;

  // Reads the next piece of the body into tampon (at most n bytes, n > 0).
  // *okunan: bytes placed in tampon (they may come together with the end or an
  // error: handle them first); *bitti: the body has ended. After the end, further
  // calls return 0 bytes with *bitti true.
  Hata oku(char* tampon, size_t n, size_t* okunan, bool* bitti);

  // From now on a read fails (with Hata::iptal()) when no body byte has arrived
  // for this long; the clock restarts with every byte. 0 turns it off.
  void hareketsizlikAyarla(std::chrono::milliseconds sinir);

 private:
  friend class Istemci;
  struct Ic;
  explicit Yanit(std::unique_ptr<Ic> ic);
  std::unique_ptr<Ic> ic_;
};

class Istemci {
 public:
  explicit Istemci(IstemciAyar ayar = {});
  ~Istemci();
  Istemci(const Istemci&) = delete;
  Istemci& operator=(const Istemci&) = delete;

  // Sends the request and reads the answer's head. Any status is success here;
  // the caller judges it.
  Hata gonder(const Istek& istek, std::unique_ptr<Yanit>* yanit);

  // gonder, then the body: at most sinir bytes are read into *govde (a longer
  // body is cut there and its connection closed).
  Hata al(const Istek& istek, size_t sinir, int* durum, std::string* govde);

 private:
  IstemciAyar ayar_;
  std::shared_ptr<Havuz> havuz_;
};

// The engine's client with the product's limits.
std::shared_ptr<Istemci> yeniIstemci();

// Splits "scheme://host:port/path" (scheme lower-cased; port 80, or 443 for
// https, when absent; path "/" when absent). False for a malformed address.
struct AdresParca {
  std::string sema;  // lower case
  std::string host;  // without brackets for IPv6
  std::string port;
  std::string hedef;  // path and query
};
bool adresAyir(std::string_view adres, AdresParca* p);

}  // namespace baslatici
