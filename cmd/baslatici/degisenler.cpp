// Change detection of the update run: which manifest entries differ from the
// game folder. Reading and hashing the files is most of a launch when nothing
// changed, so the digests are spread over one worker per core.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

#include "cmd/baslatici/guncelle.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

std::string hedefYolu(const std::string& dizin, const std::string& yol) { return ortak::YolBirlestir(dizin, yol); }

namespace {

bool guncelMi(const std::string& dizin, const ortak::Dosya& g) {
  std::string hedef = hedefYolu(dizin, g.Yol);
  ortak::DosyaBilgisi b;
  if (!ortak::DosyaBilgiAl(hedef, &b).ok() || !b.var || b.klasor || b.boyut != g.Boyut) return false;
  std::string ozet;
  int64_t okunan = 0;
  return ortak::DosyaSha(hedef, &ozet, &okunan).ok() && ozet == g.Sha256;
}

}  // namespace

std::vector<size_t> degisenleriBul(const std::string& dizin, const std::vector<ortak::Dosya>& dosyalar,
                                   unsigned iscilar) {
  const size_t n = dosyalar.size();
  // Largest first: the long digests start at once and the small files fill the
  // gaps, so the workers end at about the same time.
  std::vector<size_t> sira(n);
  std::iota(sira.begin(), sira.end(), size_t{0});
  std::stable_sort(sira.begin(), sira.end(),
                   [&](size_t a, size_t b) { return dosyalar[a].Boyut > dosyalar[b].Boyut; });

  std::vector<char> guncel(n, 0);  // one byte per entry: workers never share one
  std::atomic<size_t> sonraki{0};
  std::mutex hataKilidi;
  std::exception_ptr ilkHata;
  auto isci = [&] {
    try {
      for (size_t k = sonraki.fetch_add(1); k < n; k = sonraki.fetch_add(1)) {
        guncel[sira[k]] = guncelMi(dizin, dosyalar[sira[k]]) ? 1 : 0;
      }
    } catch (...) {
      std::lock_guard<std::mutex> kilit(hataKilidi);
      if (!ilkHata) ilkHata = std::current_exception();
      sonraki.store(n);  // the others stop too
    }
  };

  unsigned sayi = iscilar != 0 ? iscilar : std::max(1u, std::thread::hardware_concurrency());
  sayi = static_cast<unsigned>(std::min<size_t>(sayi, std::max<size_t>(n, 1)));
  {
    std::vector<std::jthread> havuz;
    havuz.reserve(sayi - 1);
    for (unsigned i = 1; i < sayi; ++i) havuz.emplace_back(isci);
    isci();
  }  // joined here
  if (ilkHata) std::rethrow_exception(ilkHata);

  std::vector<size_t> sonuc;
  for (size_t i = 0; i < n; ++i) {
    if (!guncel[i]) sonuc.push_back(i);
  }
  return sonuc;
}

}  // namespace baslatici
