// The envelope and the manifest from any bytes, and the safe-path rule on
// every path they carry (and on the raw bytes as one path): a path the rule
// accepts never leads out of the game folder, on Linux or on Windows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/gerekli.h"
#include "internal/ortak/manifest.h"

namespace {

// Joined to a game folder, an accepted path stays below it, whichever
// separator the platform uses.
void icerdeKalir(std::string_view yol) {
  if (!ortak::GuvenliYol(yol)) return;
  gerekli(!yol.empty() && yol.size() <= 220);
  gerekli(yol.find_first_of("\\:") == std::string_view::npos);
  std::filesystem::path p = std::filesystem::path("/oyun/klasor") / std::string(yol);
  std::string normal = p.lexically_normal().generic_string();
  gerekli(normal.rfind("/oyun/klasor/", 0) == 0);
  size_t i = 0;
  while (i <= yol.size()) {
    size_t j = yol.find('/', i);
    if (j == std::string_view::npos) j = yol.size();
    std::string_view parca = yol.substr(i, j - i);
    gerekli(!parca.empty() && parca != "." && parca != "..");
    // Windows drops trailing dots and blanks, so "..." or ". " would name the
    // parent folder there.
    gerekli(parca.back() != '.' && parca.back() != ' ');
    i = j + 1;
  }
}

bool ayni(const std::optional<std::vector<std::string>>& a, const std::optional<std::vector<std::string>>& b) {
  // Empty protection lists are left out when written, so they read back absent.
  bool aBos = !a || a->empty(), bBos = !b || b->empty();
  if (aBos || bBos) return aBos == bBos;
  return *a == *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t n) {
  std::string_view metin(reinterpret_cast<const char*>(veri), n);
  icerdeKalir(metin);

  ortak::Zarf z;
  ortak::Manifest m;
  if (ortak::ZarfOku(metin, &z).ok()) {
    (void)ortak::ManifestOku(z.Manifest, &m);
  } else if (!ortak::ManifestOku(metin, &m).ok()) {
    return 0;
  }
  for (const auto& d : m.Dosyalar) icerdeKalir(d.Yol);
  for (const auto& s : m.Sil) icerdeKalir(s);
  if (m.Baslatici) icerdeKalir(m.Baslatici->Yol);

  // What the owner's server writes, the launcher reads back.
  ortak::Manifest geri;
  gerekli(ortak::ManifestOku(ortak::ManifestYaz(m), &geri).ok());
  gerekli(geri.Surum == m.Surum && geri.Haberler == m.Haberler && geri.Dosyalar == m.Dosyalar &&
          geri.Sil == m.Sil && geri.Baslatici == m.Baslatici);
  gerekli(ayni(geri.Yasak, m.Yasak) && ayni(geri.IzinliDLL, m.IzinliDLL) &&
          ayni(geri.YasakliMakine, m.YasakliMakine));
  return 0;
}
