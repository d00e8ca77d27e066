// Dorvanix Patcher: keeps the game folder in step with the owner's patch server
// and starts the game under the guard process.
#include "cmd/baslatici/baslangic.h"
#include "cmd/baslatici/sys.h"
#include "internal/ortak/gunluk.h"

#include <string>

int main(int argc, char** argv) {
  std::string ad = argc > 0 && argv[0] ? argv[0] : "Dorvanix-Patcher";
  ortak::Cik(baslatici::calistir(ad, baslatici::komutSatiri(argc, argv)));
}
