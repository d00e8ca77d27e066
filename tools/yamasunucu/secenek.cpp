/*
 * Turns the argument list after the program name into a Secenekler, one argument at a time, and
 * stops at the first one it cannot use. kullanim gives the matching help text.
 */
#include "tools/yamasunucu/secenek.h"

namespace yamasunucu {

bool secenekCoz(const std::vector<std::string>& args, Secenekler* s, std::string* hata) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    // Any argument without a leading dash is refused, and so is a lone "-". No positional
    // arguments exist.
    if (a.size() < 2 || a[0] != '-') {
      *hata = "beklenmeyen arguman: " + a;
      return false;
    }
    // One or two dashes are stripped, so "--port" and "-port" are the same option. "---port"
    // leaves "-port", which matches no name.
    a.erase(0, a[1] == '-' ? 2 : 1);
    std::string deger;
    bool degerVar = false;
    // "=" splits the name from the value: "-port=0" gives name "port" and value "0". "-raporlar="
    // gives an empty value that still counts as present.
    if (size_t esit = a.find('='); esit != std::string::npos) {
      deger = a.substr(esit + 1);
      a.resize(esit);
      degerVar = true;
    }
    if (a == "h" || a == "help" || a == "yardim") {
      s->yardim = true;
      continue;
    }
    if (a == "anahtar-uret") {
      // A bare "-anahtar-uret" or "=true" sets the flag. Any other value after "=", such as "=1"
      // or "=false", clears it.
      s->anahtarUret = !degerVar || deger == "true";
      continue;
    }
    std::string* hedef = nullptr;
    if (a == "klasor") hedef = &s->klasor;
    if (a == "adres") hedef = &s->adres;
    if (a == "anahtar") hedef = &s->anahtar;
    if (a == "yayinla") hedef = &s->yayinla;
    if (a == "raporlar") hedef = &s->raporlar;
    if (a == "gunluk") hedef = &s->gunluk;
    bool port = a == "port";
    if (!hedef && !port) {
      *hata = "bilinmeyen secenek: -" + a;
      return false;
    }
    // Without "=", the next argument becomes the value even when it starts with a dash. So
    // "-gunluk -" stores "-", and "-port -1" takes "-1" as the port text.
    if (!degerVar) {
      if (i + 1 >= args.size()) {
        *hata = "-" + a + " bir deger ister";
        return false;
      }
      deger = args[++i];
    }
    if (port) {
      unsigned long n = 0;
      // At most five ASCII digits are allowed before stoul runs, so stoul cannot throw. "65536"
      // passes this check and is caught by the range test below. "-1", "+5" and "" fail here.
      bool gecerli = !deger.empty() && deger.size() <= 5 && deger.find_first_not_of("0123456789") == std::string::npos;
      if (gecerli) n = std::stoul(deger);
      if (!gecerli || n > 65535) {
        *hata = "gecersiz port: " + deger;
        return false;
      }
      // Port 0 is accepted; the server then binds any free port.
      s->port = static_cast<uint16_t>(n);
    } else {
      *hedef = deger;
    }
  }
  return true;
}

std::string kullanim() {
  return "Kullanim:\n"
         "  YamaSunucu -anahtar-uret              yeni imza anahtari olusturur, acik anahtari yazar\n"
         "  YamaSunucu -klasor YAMA -port 8081    yama klasorunu sunar\n"
         "  YamaSunucu -klasor YAMA -yayinla CIKIS yamayi statik dosyalar olarak CIKIS'a yazar\n"
         "Secenekler:\n"
         "  -klasor DIR      yama klasoru (varsayilan YAMA)\n"
         "  -port N          TCP portu (varsayilan 8081)\n"
         "  -adres IP        dinlenecek adres (varsayilan 0.0.0.0, tum arayuzler)\n"
         "  -anahtar DOSYA   gizli anahtar dosyasi (varsayilan yama_anahtar.gizli)\n"
         "  -raporlar DOSYA  rapor dosyasi (varsayilan DIR/raporlar.jsonl)\n"
         "  -gunluk DOSYA    gunluk dosyasi (varsayilan yamasunucu.log, \"-\": yok)\n";
}

}  // namespace yamasunucu
