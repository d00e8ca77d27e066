#include "cmd/baslatici/degistir_test_ortak.h"

namespace baslatici {
namespace {

// A non-empty folder at the backup path: the destination cannot be moved there
// (and the folder cannot be deleted first), as with a file held open on Windows.
TEST(Degistir, BesGirisUcuncusuTasinamaz) {
  besGirisGeriAlinir([](const std::string& hedef) {
    (void)ortak::KlasorOlustur(hedef + ".yama_eski/engel");
    return std::function<void()>([] {});
  });
}

}  // namespace
}  // namespace baslatici
