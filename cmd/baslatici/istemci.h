// Istemci: the HTTP client of the engine for the patch server.
#pragma once

#include <memory>

namespace baslatici {

class Istemci {
 public:
  virtual ~Istemci() = default;
};

std::shared_ptr<Istemci> yeniIstemci();

}  // namespace baslatici
