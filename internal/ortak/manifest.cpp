/*
 * Converts the update envelope (Zarf) and the manifest between JSON text and structs, and supplies
 * a relative-path check and a file hasher. The readers parse with JsonOku and fill a fresh local
 * value through json.h's typed getters plus local helpers for Dosya objects and lists. They assign
 * to the caller's struct only when every field has been read, so a failure leaves it untouched.
 * The writers build ordered_json objects and emit them with JsonYaz.
 */
#include "internal/ortak/manifest.h"

#include <memory>
#include <utility>

#include "internal/ortak/akis.h"
#include "internal/ortak/json.h"
#include "internal/ortak/kripto.h"

namespace ortak {

namespace {

// Reads one Dosya object; null gives an empty entry.
bool dosyaAl(const Json& j, Dosya* d) {
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  return JsonAlMetin(j, "yol", &d->Yol) && JsonAlTamsayi(j, "boyut", &d->Boyut) &&
         JsonAlMetin(j, "sha256", &d->Sha256);
}

// A list of texts where both absent and null mean "none".
bool listeAl(const Json& j, std::string_view ad, std::vector<std::string>* out) {
  std::optional<std::vector<std::string>> l;
  if (!JsonAlMetinListe(j, ad, &l)) return false;
  *out = l ? std::move(*l) : std::vector<std::string>{};
  return true;
}

bool dosyaListeAl(const Json& j, std::string_view ad, std::vector<Dosya>* out) {
  const Json* d = JsonAnahtar(j, ad);
  if (d == nullptr || d->is_null()) return true;
  if (!d->is_array()) return false;
  std::vector<Dosya> liste;
  // A null element gives an empty Dosya, while any other non-object element fails the whole list.
  for (const Json& e : *d) {
    Dosya dosya;
    if (!dosyaAl(e, &dosya)) return false;
    liste.push_back(std::move(dosya));
  }
  *out = std::move(liste);
  return true;
}

Json dosyaJson(const Dosya& d) {
  Json j = Json::object();
  j["yol"] = d.Yol;
  j["boyut"] = d.Boyut;
  j["sha256"] = d.Sha256;
  return j;
}

Json metinListe(const std::vector<std::string>& l) {
  Json j = Json::array();
  for (const std::string& s : l) j.push_back(s);
  return j;
}

// Bytes of multi-byte UTF-8 letters (and of invalid sequences) are all 0x80 or
// above, so a byte test finds exactly the characters below 32.
bool kontrolKarakteri(unsigned char c) { return c < 32; }

}  // namespace

Hata ZarfOku(std::string_view json, Zarf* z) {
  std::optional<Json> j = JsonOku(json);
  if (!j) return Hata::Yeni("zarf: gecersiz JSON");
  Zarf sonuc;
  // A top-level JSON null is accepted and gives an empty Zarf.
  if (!j->is_null()) {
    if (!j->is_object()) return Hata::Yeni("zarf: nesne degil");
    if (!JsonAlMetin(*j, "manifest", &sonuc.Manifest) || !JsonAlMetin(*j, "imza", &sonuc.Imza)) {
      return Hata::Yeni("zarf: yanlis tur");
    }
  }
  *z = std::move(sonuc);
  return Hata();
}

std::string ZarfYaz(const Zarf& z) {
  Json j = Json::object();
  j["manifest"] = z.Manifest;
  j["imza"] = z.Imza;
  return JsonYaz(j);
}

Hata ManifestOku(std::string_view json, Manifest* m) {
  std::optional<Json> j = JsonOku(json);
  if (!j) return Hata::Yeni("manifest: gecersiz JSON");
  Manifest sonuc;
  if (!j->is_null()) {
    if (!j->is_object()) return Hata::Yeni("manifest: nesne degil");
    // The first getter that fails stops the chain. haberler and sil go through listeAl, where null
    // or absent gives an empty list. yasak, izinliDll and yasakliMakine keep null or absence as
    // nullopt.
    bool tamam = JsonAlMetin(*j, "surum", &sonuc.Surum) && listeAl(*j, "haberler", &sonuc.Haberler) &&
                 dosyaListeAl(*j, "dosyalar", &sonuc.Dosyalar) && listeAl(*j, "sil", &sonuc.Sil) &&
                 JsonAlMetinListe(*j, "yasak", &sonuc.Yasak) &&
                 JsonAlMetinListe(*j, "izinliDll", &sonuc.IzinliDLL) &&
                 JsonAlMetinListe(*j, "yasakliMakine", &sonuc.YasakliMakine);
    if (tamam) {
      const Json* b = JsonAnahtar(*j, "baslatici");
      // Baslatici stays nullopt when the key is absent or null, and is set only from an object
      // that reads fully.
      if (b != nullptr && !b->is_null()) {
        Dosya d;
        tamam = dosyaAl(*b, &d);
        if (tamam) sonuc.Baslatici = std::move(d);
      }
    }
    if (!tamam) return Hata::Yeni("manifest: yanlis tur");
  }
  *m = std::move(sonuc);
  return Hata();
}

std::string ManifestYaz(const Manifest& m) {
  Json j = Json::object();
  j["surum"] = m.Surum;
  // Keys are written in insertion order: surum, haberler, dosyalar, sil, then the optional ones.
  // The first four are always present, even as empty arrays.
  j["haberler"] = metinListe(m.Haberler);
  Json dosyalar = Json::array();
  for (const Dosya& d : m.Dosyalar) dosyalar.push_back(dosyaJson(d));
  j["dosyalar"] = std::move(dosyalar);
  j["sil"] = metinListe(m.Sil);
  if (m.Baslatici) j["baslatici"] = dosyaJson(*m.Baslatici);
  // An optional list is omitted when it is nullopt or empty, so an empty list reads back as
  // nullopt.
  if (m.Yasak && !m.Yasak->empty()) j["yasak"] = metinListe(*m.Yasak);
  if (m.IzinliDLL && !m.IzinliDLL->empty()) j["izinliDll"] = metinListe(*m.IzinliDLL);
  if (m.YasakliMakine && !m.YasakliMakine->empty()) j["yasakliMakine"] = metinListe(*m.YasakliMakine);
  return JsonYaz(j);
}

bool GuvenliYol(std::string_view yol) {
  if (yol.empty() || yol.size() > 220) return false;
  // Rejects backslashes, colons, wildcards, quotes, angle brackets and pipes anywhere, then a
  // leading or trailing slash.
  if (yol.find_first_of("\\:*?\"<>|") != std::string_view::npos) return false;
  if (yol.front() == '/' || yol.back() == '/') return false;
  size_t bas = 0;
  // Splits on '/'. After the last part, son equals the size and bas becomes size + 1, which ends
  // the loop. "a/b.txt" passes, while "a//b" (empty part), "a/../b", "dir./x" and "x " fail.
  while (bas <= yol.size()) {
    size_t son = yol.find('/', bas);
    if (son == std::string_view::npos) son = yol.size();
    std::string_view parca = yol.substr(bas, son - bas);
    if (parca.empty() || parca == "." || parca == "..") return false;
    if (parca.back() == '.' || parca.back() == ' ') return false;
    for (char c : parca) {
      if (kontrolKarakteri(static_cast<unsigned char>(c))) return false;
    }
    bas = son + 1;
  }
  return true;
}

Hata DosyaSha(const std::string& yol, std::string* ozet, int64_t* okunan) {
  // Both outputs are reset first and set only after the whole file is read, so any error leaves an
  // empty digest and a zero count.
  ozet->clear();
  *okunan = 0;
  OkumaDosyasi f;
  Hata h = f.ac(yol);
  if (!h.ok()) return h;
  constexpr size_t kParca = 1 << 20;
  std::unique_ptr<char[]> tampon(new char[kParca]);
  Sha256 sha;
  int64_t toplam = 0;
  for (;;) {
    size_t n = 0;
    h = f.oku(tampon.get(), kParca, &n);
    if (!h.ok()) return h;
    // The loop ends when oku reports zero bytes; every chunk read before that is hashed and
    // counted.
    if (n == 0) break;
    sha.ekle(tampon.get(), n);
    toplam += static_cast<int64_t>(n);
  }
  *ozet = sha.hex();
  *okunan = toplam;
  return Hata();
}

}  // namespace ortak
