// A small blocking HTTP/1.1 client for tests: one request per connection to a
// server on the loopback address, the whole answer read into memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testdestek {

struct HttpCevap {
  int durum = 0;                            // 0 when the exchange failed
  std::map<std::string, std::string> baslik;  // header names in lower case
  std::string govde;
  std::string hata;                         // the failure, when durum is 0
};

// Sends one request to host:port and reads the answer, within sinir.
HttpCevap HttpIste(const std::string& host, uint16_t port, const std::string& yontem, const std::string& hedef,
                   const std::vector<std::pair<std::string, std::string>>& basliklar = {},
                   const std::string& govde = "", std::chrono::milliseconds sinir = std::chrono::seconds(30));

}  // namespace testdestek
