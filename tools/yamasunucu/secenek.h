// The command line of YamaSunucu. Options are written with one dash (two are
// accepted) and take their value as the next argument or after "=".
//   -klasor DIR      the patch folder (default "YAMA")
//   -port N          the TCP port (default 8081)
//   -adres IP        the address to listen on (default 0.0.0.0: every interface)
//   -anahtar FILE    the private key file (default "yama_anahtar.gizli")
//   -anahtar-uret    make a new key pair, print the public key and end
//   -yayinla OUT     write the update as static files into OUT and end
//   -raporlar FILE   the reports file (default DIR/raporlar.jsonl)
//   -gunluk FILE     the log file (default "yamasunucu.log"; "-": none)
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yamasunucu {

struct Secenekler {
  std::string klasor = "YAMA";
  uint16_t port = 8081;
  std::string adres = "0.0.0.0";
  std::string anahtar = "yama_anahtar.gizli";
  bool anahtarUret = false;
  std::string yayinla;
  std::string raporlar;
  std::string gunluk = "yamasunucu.log";
  bool yardim = false;
};

// Parses the arguments after the program name. False with *hata set when an
// option is unknown or lacks its value.
bool secenekCoz(const std::vector<std::string>& args, Secenekler* s, std::string* hata);

// The usage text (Turkish, for the owner).
std::string kullanim();

}  // namespace yamasunucu
