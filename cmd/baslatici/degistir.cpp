#include "cmd/baslatici/degistir.h"

#include "internal/ortak/dosya.h"

namespace baslatici {

namespace {

// Puts back the old content of every destination handled, last first. Failures
// are ignored: the caller returns the error that caused the roll back.
void geriAl(const std::vector<cift>& ciftler) {
  for (auto it = ciftler.rbegin(); it != ciftler.rend(); ++it) {
    if (it->yeniVar) (void)ortak::Sil(it->hedef);
    if (!it->eski.empty()) (void)ortak::YenidenAdlandir(it->eski, it->hedef);
  }
}

}  // namespace

ortak::Hata degistir(const std::string& oyunDizin, const std::vector<ortak::Dosya>& girisler,
                     const std::vector<std::string>& partlar) {
  std::vector<cift> ciftler;
  for (size_t i = 0; i < girisler.size(); ++i) {
    cift c;
    c.hedef = ortak::YolBirlestir(oyunDizin, girisler[i].Yol);
    if (ortak::VarMi(c.hedef)) {
      c.eski = c.hedef + ".yama_eski";
      (void)ortak::Sil(c.eski);  // left over from an interrupted swap
      ortak::Hata h = ortak::YenidenAdlandir(c.hedef, c.eski);
      if (!h.ok()) {
        geriAl(ciftler);
        return h;
      }
    }
    ciftler.push_back(c);
    ortak::Hata h = ortak::YenidenAdlandir(partlar[i], c.hedef);
    if (!h.ok()) {
      geriAl(ciftler);
      return h;
    }
    ciftler.back().yeniVar = true;
  }
  for (const cift& c : ciftler) {
    if (!c.eski.empty()) (void)ortak::Sil(c.eski);
  }
  return ortak::Hata();
}

}  // namespace baslatici
