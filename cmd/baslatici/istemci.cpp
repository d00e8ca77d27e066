#include "cmd/baslatici/istemci.h"

namespace baslatici {

std::shared_ptr<Istemci> yeniIstemci() { return std::make_shared<Istemci>(); }

}  // namespace baslatici
