// "guvenlik_liste.json" and the assembly of the protection rule list from the
// built-in defaults and the manifest's protection fields.
#include "cmd/baslatici/guvenlik_liste.h"

#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/json.h"

namespace baslatici {

namespace {

// A list read from the file: null is "not carried", another type than an
// array is treated as absent, and an element that is not a text counts as an
// empty text (which the entry rules drop).
MetinListe listeAl(const ortak::Json& nesne, const char* anahtar) {
  const ortak::Json* d = ortak::JsonAnahtar(nesne, anahtar);
  if (d == nullptr || !d->is_array()) return std::nullopt;
  std::vector<std::string> l;
  l.reserve(d->size());
  for (const ortak::Json& e : *d) l.push_back(e.is_string() ? e.get<std::string>() : std::string());
  return l;
}

// One key line of the file: ` "key": value`, the list spread over lines.
void anahtarYaz(std::string* out, const char* anahtar, const MetinListe& l, bool son) {
  *out += " ";
  *out += ortak::JsonMetin(anahtar);
  *out += ": ";
  if (!l) {
    *out += "null";
  } else if (l->empty()) {
    *out += "[]";
  } else {
    *out += "[\n";
    for (size_t i = 0; i < l->size(); ++i) {
      *out += "  ";
      *out += ortak::JsonMetin((*l)[i]);
      *out += i + 1 < l->size() ? ",\n" : "\n";
    }
    *out += " ]";
  }
  *out += son ? "\n" : ",\n";
}

}  // namespace

koruma::Liste listeKur(const std::string& adres, const MetinListe& yasak, const MetinListe& izinliDll,
                       const MetinListe& yasakliMakine) {
  (void)adres;  // carried along with the record; takes no part in the list
  koruma::Liste l = koruma::Varsayilan();
  if (yasak) l.KuralEkle(*yasak);
  if (izinliDll) l.DLLEkle(*izinliDll);
  if (yasakliMakine) l.MakineEkle(*yasakliMakine);
  return l;
}

korumaDosya listeOku(const std::string& klasor) {
  std::string metin;
  if (!ortak::DosyaOku(ortak::YolBirlestir(klasor, kKorumaDosyasi), &metin).ok()) return korumaDosya{};
  return listeCoz(metin);
}

korumaDosya listeCoz(std::string_view metin) {
  korumaDosya k;
  std::optional<ortak::Json> j = ortak::JsonOku(metin);
  if (!j || !j->is_object()) return k;
  const ortak::Json* taban = ortak::JsonAnahtar(*j, "taban");
  if (taban != nullptr && taban->is_string()) k.Taban = taban->get<std::string>();
  k.Yasak = listeAl(*j, "yasak");
  k.IzinliDLL = listeAl(*j, "izinliDll");
  k.YasakliMakine = listeAl(*j, "yasakliMakine");
  return k;
}

std::string listeMetni(const std::string& adres, const MetinListe& yasak, const MetinListe& izinliDll,
                       const MetinListe& yasakliMakine) {
  std::string out = "{\n";
  out += " \"taban\": " + ortak::JsonMetin(adres) + ",\n";
  anahtarYaz(&out, "yasak", yasak, false);
  anahtarYaz(&out, "izinliDll", izinliDll, false);
  anahtarYaz(&out, "yasakliMakine", yasakliMakine, true);
  out += "}";
  return out;
}

ortak::Hata listeYaz(const std::string& klasor, const std::string& adres, const MetinListe& yasak,
                     const MetinListe& izinliDll, const MetinListe& yasakliMakine) {
  return ortak::DosyaYaz(ortak::YolBirlestir(klasor, kKorumaDosyasi),
                         listeMetni(adres, yasak, izinliDll, yasakliMakine));
}

void Motor::korumaListeGuncelle(const ortak::Manifest& m, const std::string& adres) {
  // Assembled before the lock is taken: the lock only swaps the finished list.
  korumaListesiAyarla(listeKur(adres, m.Yasak, m.IzinliDLL, m.YasakliMakine));
  ortak::Hata h = listeYaz(ayarDizin, adres, m.Yasak, m.IzinliDLL, m.YasakliMakine);
  if (!h.ok()) ortak::Loglaf("koruma listesi yazilamadi: %v", h);
}

}  // namespace baslatici
