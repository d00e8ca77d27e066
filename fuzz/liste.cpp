// "guvenlik_liste.json" from any bytes: reading never fails, the assembled
// list keeps the entry rules whatever the file said, and writing the record
// and reading it back gives the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "cmd/baslatici/guvenlik_liste.h"
#include "fuzz/gerekli.h"
#include "internal/koruma/koruma.h"

using namespace baslatici;

namespace {

void kuralListesi(const std::vector<std::string>& l) {
  std::set<std::string> gorulen;
  for (const std::string& s : l) {
    gerekli(koruma::kucult(s) == s);
    gerekli(gorulen.insert(s).second);  // no text twice
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t n) {
  std::string_view metin(reinterpret_cast<const char*>(veri), n);
  korumaDosya k = listeCoz(metin);
  koruma::Liste l = listeKur(k.Taban, k.Yasak, k.IzinliDLL, k.YasakliMakine);

  kuralListesi(l.Surec);
  kuralListesi(l.Pencere);
  kuralListesi(l.Modul);
  for (const auto& [ad, var] : l.DLLIzin) {
    gerekli(var && koruma::kucult(ad) == ad && !ad.empty() && ad.size() <= 99);
    gerekli(ad.find_first_of("/\\:") == std::string::npos);
  }
  for (const auto& [id, var] : l.YasakliMakine) gerekli(var && koruma::gecerliID(id));

  // What the launcher writes, it reads back unchanged ("not carried" stays
  // apart from "empty").
  korumaDosya geri = listeCoz(listeMetni(k.Taban, k.Yasak, k.IzinliDLL, k.YasakliMakine));
  gerekli(geri.Taban == k.Taban);
  gerekli(geri.Yasak == k.Yasak);
  gerekli(geri.IzinliDLL == k.IzinliDLL);
  gerekli(geri.YasakliMakine == k.YasakliMakine);
  return 0;
}
