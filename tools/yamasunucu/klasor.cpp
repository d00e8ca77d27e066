/*
 * Builds the update manifest from the patch folder. tara walks the game-files folder recursively
 * and skips links, non-regular files, excluded files and unsafe names. It digests each remaining
 * file through ozet, which reuses a cached SHA-256 while the file's size and modification time
 * match. It then adds the launcher file and the list files read through listeDosyasi and satirlar,
 * prunes the cache and only then overwrites the caller's Kurulum. mu_ guards the cache, the byte
 * counter, the warned-text set and the exclusion list.
 */
#include "tools/yamasunucu/klasor.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"

namespace fs = std::filesystem;

namespace yamasunucu {

namespace {

// Trims only the six ASCII whitespace characters at both ends; other bytes stay, so "  ş\r"
// becomes "ş" with its UTF-8 bytes intact.
std::string_view kirp(std::string_view s) {
  auto bosluk = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && bosluk(s.front())) s.remove_prefix(1);
  while (!s.empty() && bosluk(s.back())) s.remove_suffix(1);
  return s;
}

// The relative path of p below kok with "/" separators, as UTF-8.
std::string goreliYol(const fs::path& kok, const fs::path& p) {
  std::string s = ortak::YolMetin(p.lexically_relative(kok));
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

}  // namespace

// Splits on LF only and leaves the CR of CRLF text to kirp. The loop runs while bas is at most the
// size, so the text after the last LF is visited too: for "a\nb" the passes see "a" and "b", and
// for "" one empty pass yields nothing.
std::vector<std::string> satirlar(std::string_view metin, bool yorumAtla) {
  std::vector<std::string> sonuc;
  size_t bas = 0;
  while (bas <= metin.size()) {
    size_t son = metin.find('\n', bas);
    if (son == std::string_view::npos) son = metin.size();
    std::string_view satir = metin.substr(bas, son - bas);
    // The byte-order mark is removed from any line that starts with it, before trimming, so a BOM
    // followed by spaces still trims to nothing.
    if (satir.substr(0, 3) == "\xEF\xBB\xBF") satir.remove_prefix(3);
    satir = kirp(satir);
    // The comment test runs on the trimmed line, so "  # x" is skipped while "a # b" is kept
    // whole.
    if (!satir.empty() && !(yorumAtla && satir.front() == '#')) sonuc.emplace_back(satir);
    bas = son + 1;
  }
  return sonuc;
}

DosyaDurumu dosyaDurumu(const std::string& yol) {
  DosyaDurumu d;
  std::error_code ec;
  fs::path p = ortak::YolDan(yol);
  fs::file_status st = fs::symlink_status(p, ec);
  // symlink_status does not follow a final link, so a link to a regular file reports var false;
  // any failed step also returns var false.
  if (ec || !fs::is_regular_file(st)) return d;
  auto boyut = fs::file_size(p, ec);
  if (ec) return d;
  auto zaman = fs::last_write_time(p, ec);
  if (ec) return d;
  d.var = true;
  d.boyut = static_cast<int64_t>(boyut);
  d.zaman = static_cast<int64_t>(zaman.time_since_epoch().count());
  return d;
}

// A list file of the patch folder; nullopt when it does not exist.
std::optional<std::vector<std::string>> Tarayici::listeDosyasi(const std::string& yol, bool yorumAtla) {
  std::string icerik;
  ortak::Hata h = ortak::DosyaOku(yol, &icerik);
  if (!h.ok()) {
    if (!h.yok()) uyar(ortak::bicim("uyari: %s okunamadi: %v", yol, h));
    return std::nullopt;
  }
  return satirlar(icerik, yorumAtla);
}

void Tarayici::uyar(const std::string& satir) {
  {
    std::lock_guard<std::mutex> kilit(mu_);
    // insert returns false for a text already seen, so each exact text is logged once per object;
    // the log call runs after the lock is released.
    if (!uyarilan_.insert(satir).second) return;
  }
  ortak::Logla(satir);
}

Tarayici::Tarayici(std::string klasor) : klasor_(std::move(klasor)) {}

std::string Tarayici::oyunKlasoru() const { return ortak::YolBirlestir(klasor_, kOyunKlasoru); }

int64_t Tarayici::okunanBayt() const {
  std::lock_guard<std::mutex> kilit(mu_);
  return okunan_;
}

void Tarayici::haricTut(const std::string& tamYol) {
  std::lock_guard<std::mutex> kilit(mu_);
  haric_.push_back(tamYol);
}

bool Tarayici::haricMi(const fs::path& p) {
  std::vector<std::string> haric;
  {
    std::lock_guard<std::mutex> kilit(mu_);
    haric = haric_;
  }
  for (const auto& h : haric) {
    std::error_code ec;
    fs::path hp = ortak::YolDan(h);
    // The cheap name comparison comes first; equivalent then checks that both paths reach the same
    // file, and any error from it counts as no match.
    if (hp.filename() == p.filename() && fs::equivalent(hp, p, ec)) return true;
  }
  return false;
}

void Tarayici::unut(const std::string& tamYol) {
  std::lock_guard<std::mutex> kilit(mu_);
  onbellek_.erase(tamYol);
}

ortak::Hata Tarayici::ozet(const std::string& tamYol, SunulanDosya* d) {
  DosyaDurumu once = dosyaDurumu(tamYol);
  if (!once.var) return ortak::Hata::YokHata("dosya kayboldu: " + tamYol);
  {
    std::lock_guard<std::mutex> kilit(mu_);
    auto it = onbellek_.find(tamYol);
    // A cached entry with the same size and stamp returns its digest without reading the file.
    if (it != onbellek_.end() && it->second.boyut == once.boyut && it->second.zaman == once.zaman) {
      *d = SunulanDosya{tamYol, once.boyut, once.zaman, it->second.sha256};
      return ortak::Hata();
    }
  }
  // A file that changes while it is read (the owner is still copying it) is
  // read again once; if it still moves, this scan leaves it out.
  for (int deneme = 0; deneme < 2; ++deneme) {
    std::string sha;
    int64_t okunan = 0;
    ortak::Hata h = ortak::DosyaSha(tamYol, &sha, &okunan);
    DosyaDurumu sonra = dosyaDurumu(tamYol);
    std::lock_guard<std::mutex> kilit(mu_);
    okunan_ += okunan;
    if (!h.ok()) return h;
    // The read is kept only if the file still has the stamp seen before reading and the hashed
    // byte count equals its size. Example: stat says 100 bytes, the owner appends, the read hashes
    // 150 and the new stat says 150; this fails, and the second try compares against the 150-byte
    // stamp.
    if (sonra.var && sonra.boyut == okunan && sonra.boyut == once.boyut && sonra.zaman == once.zaman) {
      onbellek_[tamYol] = Kayit{sonra.boyut, sonra.zaman, sha};
      *d = SunulanDosya{tamYol, sonra.boyut, sonra.zaman, sha};
      return ortak::Hata();
    }
    once = sonra;
  }
  return ortak::Hata::Yeni("dosya okunurken degisiyor: " + tamYol);
}

ortak::Hata Tarayici::tara(Kurulum* k) {
  Kurulum yeni;
  ortak::Manifest& m = yeni.manifest;

  fs::path kok = ortak::YolDan(oyunKlasoru());
  std::error_code ec;
  fs::recursive_directory_iterator it(kok, fs::directory_options::skip_permission_denied, ec);
  if (ec) return ortak::SistemHatasi("oyun klasoru okunamadi", oyunKlasoru(), ec);
  std::set<std::string> gorulen;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& e = *it;
    std::string goreli = goreliYol(kok, e.path());
    fs::file_status st = e.symlink_status(ec);
    if (ec) {
      uyar(ortak::bicim("uyari: %s okunamadi: %s", goreli, ec.message()));
      continue;
    }
    // Links are never followed, whether they point inside or outside the folder; the iterator also
    // does not descend into directory links by default.
    if (fs::is_symlink(st)) {
      uyar(ortak::bicim("uyari: baglanti atlandi: %s", goreli));
      continue;
    }
    if (fs::is_directory(st)) continue;
    if (!fs::is_regular_file(st)) continue;
    if (haricMi(e.path())) {
      uyar(ortak::bicim("uyari: gizli anahtar oyun dosyalari arasinda, listelenmedi: %s", goreli));
      continue;
    }
    if (!ortak::GuvenliYol(goreli)) {
      uyar(ortak::bicim("uyari: guvenli olmayan ad atlandi: %q", goreli));
      continue;
    }
    SunulanDosya d;
    std::string tam = ortak::YolMetin(e.path());
    ortak::Hata h = ozet(tam, &d);
    if (!h.ok()) {
      uyar(ortak::bicim("uyari: %s atlandi: %v", goreli, h));
      continue;
    }
    gorulen.insert(tam);
    m.Dosyalar.push_back(ortak::Dosya{goreli, d.boyut, d.sha256});
    yeni.dosyalar[goreli] = d;
  }
  if (ec) return ortak::SistemHatasi("oyun klasoru okunamadi", oyunKlasoru(), ec);
  // Sorted by byte order of the UTF-8 relative paths, so ".gizli/x" comes before "alt
  // klasör/ş.dat" and "b.txt".
  std::sort(m.Dosyalar.begin(), m.Dosyalar.end(),
            [](const ortak::Dosya& a, const ortak::Dosya& b) { return a.Yol < b.Yol; });

  std::string bas = ortak::YolBirlestir(ortak::YolBirlestir(klasor_, kBaslaticiKlasoru), kBaslaticiAdi);
  if (dosyaDurumu(bas).var) {
    SunulanDosya d;
    ortak::Hata h = ozet(bas, &d);
    if (h.ok()) {
      gorulen.insert(bas);
      m.Baslatici = ortak::Dosya{kBaslaticiAdi, d.boyut, d.sha256};
      yeni.baslatici = d;
    } else {
      uyar(ortak::bicim("uyari: baslatici atlandi: %v", h));
    }
  }

  auto liste = [&](const char* ad, bool yorum) { return listeDosyasi(ortak::YolBirlestir(klasor_, ad), yorum); };
  auto surum = liste(kSurumDosyasi, true);
  if (surum && !surum->empty()) m.Surum = surum->front();
  if (auto haber = liste(kHaberDosyasi, false)) m.Haberler = *haber;
  if (auto sil = liste(kSilDosyasi, true)) {
    for (auto& s : *sil) {
      if (ortak::GuvenliYol(s)) {
        m.Sil.push_back(s);
      } else {
        uyar(ortak::bicim("uyari: %s icinde guvenli olmayan yol atlandi: %q", kSilDosyasi, s));
      }
    }
  }
  // The optional from listeDosyasi is stored as is: a missing file leaves the key out, and an
  // empty file sends an empty list.
  m.Yasak = liste(kYasakDosyasi, true);
  m.IzinliDLL = liste(kDllDosyasi, true);
  m.YasakliMakine = liste(kMakineDosyasi, true);

  {
    // Digests of files that are gone are not kept.
    std::lock_guard<std::mutex> kilit(mu_);
    // Entries not accepted in this scan are dropped, including files that still exist but were
    // skipped, so those are read in full next time.
    for (auto i = onbellek_.begin(); i != onbellek_.end();) {
      i = gorulen.count(i->first) ? std::next(i) : onbellek_.erase(i);
    }
  }
  *k = std::move(yeni);
  return ortak::Hata();
}

}  // namespace yamasunucu
