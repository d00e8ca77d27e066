// SahteYamaSunucu: a small patch server for tests, on 127.0.0.1 with a port the
// system picks. It answers
//   GET /manifest      the envelope set by manifestAyarla (signed with the
//                      development key) or zarfAyarla (any body),
//   GET /dosya/<path>  the files added with dosyaEkle, path encoded as the
//                      launcher does (yolKodla); "Range: bytes=N-" gives 206,
//   GET /baslatici     the launcher executable set by baslaticiAyarla,
//   POST /rapor        200 with an empty body (the body is recorded),
// and 404 for anything else. It keeps connections open as a real server does.
//
// Misbehaviour on demand: halAyarla(hal, kez) makes the next `kez` requests
// (all paths, -1: until changed) misbehave as the Hal says. reddet() stops
// listening, so new connections are refused. Stalls last until the server is
// destroyed (or 60 seconds), so a client needs its own time-out.
//
// Every request is recorded (method, target, "Range" header, body) for
// assertions. Usage:
//
//   testdestek::SahteYamaSunucu s;
//   s.dosyaEkle("pack/a.epk", "icerik");
//   s.halAyarla(testdestek::SahteYamaSunucu::Hal::baslikSonrasiDur, 1);
//   ... motor.indir(s.taban() + "/dosya/pack/a.epk", ...)
//   EXPECT_EQ(s.istekler()[0].aralik, "bytes=40-");
//
// Thread-safety: the server runs on its own thread; every member may be called
// from any task.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/ortak/manifest.h"

namespace testdestek {

class SahteYamaSunucu {
 public:
  enum class Hal {
    normal,
    durum404,          // 404 with a short body
    durum500,          // 500 with a short body
    aralikYok,         // ignores "Range": always 200 with the whole file
    yanlisBayt,        // right size, the last byte changed
    fazlaBayt,         // the file followed by 1 MiB more, announced in Content-Length
    sonsuzBayt,        // no Content-Length, bytes without end (until the client goes)
    baslikSonrasiDur,  // the head (with the right Content-Length), then nothing
    ortadaDur,         // the head and the first half of the body, then nothing
    istenmemis206,     // 206 with the whole file even when no range was asked for
    kapat,             // closes the connection without answering
    cevapsiz,          // reads the request, then sends nothing at all
  };

  struct Kayit {
    std::string yontem;
    std::string hedef;   // e.g. "/dosya/pack/a.epk"
    std::string aralik;  // the "Range" header, "" when absent
    std::string govde;
    // Every header of the request, names as sent.
    std::vector<std::pair<std::string, std::string>> basliklar;
    // The value of a header (name without regard to case), "" when absent.
    std::string baslik(const std::string& ad) const;
  };

  SahteYamaSunucu();
  ~SahteYamaSunucu();
  SahteYamaSunucu(const SahteYamaSunucu&) = delete;
  SahteYamaSunucu& operator=(const SahteYamaSunucu&) = delete;

  // "http://127.0.0.1:<port>", without a trailing "/".
  std::string taban() const;

  // Serves icerik under "/dosya/" + yolKodla(yol).
  void dosyaEkle(const std::string& yol, std::string icerik);
  // Serves a file of the disk under "/dosya/" + yolKodla(yol), read in chunks
  // (for large files; the server's memory stays small).
  void diskDosyasiEkle(const std::string& yol, const std::string& diskYolu);
  void baslaticiAyarla(std::string icerik);
  // The envelope of m, signed with the development key.
  void manifestAyarla(const ortak::Manifest& m);
  // Any body for "/manifest".
  void zarfAyarla(std::string govde);

  void halAyarla(Hal hal, int kez = -1);
  // Stops listening; connections are refused from now on.
  void reddet();

  std::vector<Kayit> istekler() const;
  // Number of TCP connections accepted so far.
  int baglantiSayisi() const;

  struct Ic;

 private:
  std::shared_ptr<Ic> ic_;
};

// The envelope (JSON text) of manifest m, or of the manifest text, signed with
// the development key.
std::string imzaliZarf(const ortak::Manifest& m);
std::string imzaliZarfMetin(const std::string& manifestMetni);

// An address on 127.0.0.1 where nothing listens (connections are refused).
std::string kapaliAdres();

}  // namespace testdestek
