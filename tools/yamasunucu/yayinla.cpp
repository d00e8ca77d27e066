/*
 * Writes a signed snapshot as static files. Each file goes to cikis/dosya/<path> through kopyala,
 * and temizle then removes anything there that the snapshot does not list. The launcher is copied
 * or deleted, and the envelope is written last through a temporary name. kopyala skips targets
 * whose size and time already match and gives new copies the source's time, so repeated exports
 * copy only what changed. Any error returns at once, leaving earlier copies in place and the
 * previous manifest untouched.
 */
#include "tools/yamasunucu/yayinla.h"

#include <filesystem>
#include <set>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"

namespace fs = std::filesystem;

namespace yamasunucu {

namespace {

// Copies kaynak to hedef through a temporary name beside it, unless hedef
// already has the same size and modification time.
ortak::Hata kopyala(const SunulanDosya& kaynak, const std::string& hedef) {
  DosyaDurumu var = dosyaDurumu(hedef);
  // The comparison uses only size and modification time, not content.
  if (var.var && var.boyut == kaynak.boyut && var.zaman == kaynak.zaman) return ortak::Hata();
  ortak::Hata h = ortak::KlasorOlustur(ortak::UstDizin(hedef));
  if (!h.ok()) return h;
  // Copying to a separate name and renaming afterwards leaves hedef as it was until the copy is
  // complete.
  std::string gecici = hedef + ".yayin_gecici";
  std::error_code ec;
  fs::copy_file(ortak::YolDan(kaynak.tamYol), ortak::YolDan(gecici), fs::copy_options::overwrite_existing, ec);
  if (ec) return ortak::SistemHatasi("kopyalanamadi", kaynak.tamYol, ec);
  // The copy keeps the source's time, so a later export skips it.
  fs::last_write_time(ortak::YolDan(gecici), fs::file_time_type(fs::file_time_type::duration(kaynak.zaman)), ec);
  h = ortak::YenidenAdlandir(gecici, hedef);
  // The temporary copy is removed when the rename fails; the result of Sil is discarded.
  if (!h.ok()) (void)ortak::Sil(gecici);
  return h;
}

// Removes files below kok that are not in tut, then folders left empty.
void temizle(const std::string& kok, const std::set<std::string>& tut) {
  std::error_code ec;
  std::vector<fs::path> klasorler;
  // Iteration stops at the first error; symlink_status makes a link count as a file, so a link not
  // in tut is itself removed rather than followed.
  for (fs::recursive_directory_iterator it(ortak::YolDan(kok), ec), son; !ec && it != son; it.increment(ec)) {
    fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(st)) {
      klasorler.push_back(it->path());
      continue;
    }
    // tut entries pass through YolDan and YolMetin like the iterator's paths, so the same file
    // compares equal.
    if (!tut.count(ortak::YolMetin(it->path()))) {
      fs::remove(it->path(), ec);
      ortak::Loglaf("yayin: eski dosya silindi: %s", ortak::YolMetin(it->path()));
    }
  }
  // Folders were recorded parent first, so reverse order empties children before parents: with
  // empty a/ and a/b/, a/b goes first, then a.
  for (auto k = klasorler.rbegin(); k != klasorler.rend(); ++k) {
    if (fs::is_empty(*k, ec)) fs::remove(*k, ec);
  }
}

}  // namespace

ortak::Hata Yayinla(const Imzali& im, const std::string& cikis) {
  std::string dosyaKok = ortak::YolBirlestir(cikis, "dosya");
  ortak::Hata h = ortak::KlasorOlustur(dosyaKok);
  if (!h.ok()) return h;
  std::set<std::string> tut;
  for (const auto& [yol, d] : im.kurulum.dosyalar) {
    std::string hedef = ortak::YolBirlestir(dosyaKok, yol);
    h = kopyala(d, hedef);
    if (!h.ok()) return h;
    // Records the target in normalised form so temizle keeps it.
    tut.insert(ortak::YolMetin(ortak::YolDan(hedef)));
  }
  // Runs only after every copy succeeded, so a failed export deletes nothing.
  temizle(dosyaKok, tut);
  std::string bas = ortak::YolBirlestir(cikis, "baslatici");
  if (im.kurulum.baslatici) {
    h = kopyala(*im.kurulum.baslatici, bas);
    if (!h.ok()) return h;
  } else if (ortak::VarMi(bas)) {
    h = ortak::Sil(bas);
    if (!h.ok()) return h;
  }
  std::string man = ortak::YolBirlestir(cikis, "manifest");
  // Written last, so the published manifest lists only files already in place.
  h = ortak::DosyaYaz(man + ".yayin_gecici", im.zarf);
  if (h.ok()) h = ortak::YenidenAdlandir(man + ".yayin_gecici", man);
  if (!h.ok()) return h;
  ortak::Loglaf("yayin hazir: %s (%d dosya)", cikis, im.kurulum.dosyalar.size());
  return ortak::Hata();
}

}  // namespace yamasunucu
