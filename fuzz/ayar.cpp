// "launcher.ini" from any bytes: the reader never fails, the record it gives
// survives a write and a read unchanged, and the address and game-folder rules
// hold their promises on whatever the file said.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/baslatici/ayar.h"
#include "fuzz/gerekli.h"

using namespace baslatici;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t n) {
  std::string_view metin(reinterpret_cast<const char*>(veri), n);
  Ayar a = ayarCoz(metin);

  // Accepted values keep their key's rules.
  gerekli(!a.OyunExe.empty() && a.OyunExe.find_first_of("/\\:") == std::string::npos);
  gerekli(a.OyunKlasoru.size() < 240);
  for (const std::string* p : {&a.SahipYamaPort, &a.SahipOyunPort}) {
    gerekli(!p->empty() && p->size() <= 5 && p->find_first_not_of("0123456789") == std::string::npos);
    long port = std::strtol(p->c_str(), nullptr, 10);
    gerekli(port >= 1 && port <= 65535);
  }

  // Writing and reading back gives the same record, as long as no value holds
  // a line end (the file has no escapes, so such a value cannot survive) and
  // values carry no blanks at their ends (the reader trims them). Ports set
  // outside owner mode are not kept.
  auto temiz = [](const std::string& s) {
    return s.find_first_of("\r\n") == std::string::npos &&
           (s.empty() || (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t'));
  };
  if (temiz(a.Adres) && temiz(a.SahipVM) && temiz(a.SahipYama)) {
    Ayar beklenen = a;
    if (!a.sahipMi()) {
      // Without owner mode the owner block, ports included, is not written.
      beklenen.SahipYamaPort = Ayar{}.SahipYamaPort;
      beklenen.SahipOyunPort = Ayar{}.SahipOyunPort;
    }
    gerekli(ayarCoz(ayarMetni(a)) == beklenen);
  }

  // Every URL of the address rule has a scheme, no trailing "/" and none of the
  // characters that could break a request line or a header.
  for (const std::string& url : adresListesi(a.Adres)) {
    gerekli(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
    gerekli(url.back() != '/');
    gerekli(url.find_first_of(" \t\"'<>\\\r\n") == std::string::npos);
  }

  // The game folder is clean: no "." or ".." elements, no doubled separators.
  for (bool windows : {true, false}) {
    std::string d = oyunDizininiBul(windows ? "C:\\Oyun\\Patcher" : "/oyun/patcher", a, windows);
    if (a.OyunKlasoru.empty()) continue;
    char sep = windows ? '\\' : '/';
    std::string ara = std::string(1, sep) + "." + sep;
    gerekli(d.find(ara) == std::string::npos);
    gerekli(d.find(std::string(1, sep) + ".." + sep) == std::string::npos || d.rfind("..", 0) == 0);
    gerekli(d.find(std::string(2, sep), windows ? 2 : 1) == std::string::npos);
    if (windows) gerekli(d.find('/') == std::string::npos);
  }
  return 0;
}
