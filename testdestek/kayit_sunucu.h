// KayitSunucu: a small HTTP server on 127.0.0.1 for tests. It answers every
// request with one status code (changeable), optionally after a pause, and
// records each request it read. Connections are served one after another on
// the server's own task; the server stops when the object goes.
// Thread-safety: every member may be called from any task.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testdestek {

class KayitSunucu {
 public:
  struct Istek {
    std::string yontem;      // "POST"
    std::string hedef;       // "/rapor"
    std::string icerikTuru;  // the Content-Type header
    std::string govde;
  };

  explicit KayitSunucu(int durum = 200);
  ~KayitSunucu();
  KayitSunucu(const KayitSunucu&) = delete;
  KayitSunucu& operator=(const KayitSunucu&) = delete;

  // "http://127.0.0.1:<port>"
  std::string adres() const;
  void durumAyarla(int durum);
  // The pause before each answer.
  void gecikmeAyarla(std::chrono::milliseconds gecikme);
  std::vector<Istek> istekler() const;
  // Waits until at least n requests have been read, at most `sure`.
  bool bekle(size_t n, std::chrono::milliseconds sure) const;

 private:
  struct Ic;
  std::shared_ptr<Ic> ic_;
  std::thread is_;
};

}  // namespace testdestek
