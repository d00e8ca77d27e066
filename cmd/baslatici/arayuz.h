// arayuz: the local HTTP interface behind the page: the record with the port,
// the token and the two ping fields, and the server that runs it on the
// listener start-up opened.
// Thread-safety: sonPing and ilkPing are atomics written by status requests and
// read by the heartbeat loop; everything else is fixed after creation.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace baslatici {

class Motor;
struct Dinleyici;

struct arayuz {
  Motor* m = nullptr;
  std::string port;
  std::string token;
  std::atomic<int64_t> sonPing{0};  // Unix time in nanoseconds of the last status request
  std::atomic<bool> ilkPing{false};  // set by the first accepted status request
};

// Serves the interface on the listener on background tasks and returns at once.
void arayuzSun(std::shared_ptr<Dinleyici> d, std::shared_ptr<arayuz> a);

}  // namespace baslatici
