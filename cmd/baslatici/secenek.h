// The launcher's command-line options and their parser. Options are written
// with one or two dashes; a text option takes its value after "=" or as the
// next argument; a switch is on when named alone and takes a value only as
// name=true or name=false. Parsing stops at the first argument that is not an
// option (or after "--").
#pragma once

#include <string>
#include <vector>

namespace baslatici {

struct Secenekler {
  std::string port;
  std::string token;
  bool pencere = true;
  bool yenilendi = false;
  bool koruma = false;
  std::string oyun;
  std::string oyundizin;
};

enum class AyristirmaSonucu { Tamam, Yardim, Hata };

// Parses args (without the program name). On Yardim and Hata, *cikti holds what
// goes to standard error: the error line (for Hata) and the option list.
AyristirmaSonucu secenekAyristir(const std::vector<std::string>& args, const std::string& programAdi,
                                 Secenekler* s, std::string* cikti);

// The option list with the usage texts.
std::string kullanim(const std::string& programAdi);

}  // namespace baslatici
