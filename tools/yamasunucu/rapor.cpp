/*
 * Turns a posted report body into one JSON line and appends it: raporSatiri validates and builds
 * the line, and ekle takes the mutex and appends the line to the reports file.
 */
#include "tools/yamasunucu/rapor.h"

#include <fstream>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "internal/ortak/json.h"

namespace yamasunucu {

ortak::Hata raporSatiri(std::string_view govde, const std::string& gonderen, const std::string& zaman,
                        std::string* satir) {
  // The 4096-byte limit is checked before parsing.
  if (govde.size() > kRaporSiniri) return ortak::Hata::Yeni("rapor cok buyuk");
  auto j = ortak::JsonOku(govde);
  if (!j || !j->is_object()) return ortak::Hata::Yeni("rapor JSON nesnesi degil");
  ortak::Json cikti = ortak::Json::object();
  cikti["zaman"] = zaman;
  cikti["adres"] = gonderen;
  // Only these four keys are copied; any others in the body are dropped.
  for (const char* ad : {"id", "tur", "ad", "sv"}) {
    const ortak::Json* v = ortak::JsonAnahtar(*j, ad);
    if (!v || !v->is_string()) return ortak::Hata::Yeni(std::string("raporda metin degil: ") + ad);
    cikti[ad] = v->get<std::string>();
  }
  if (cikti["id"].get_ref<const std::string&>().empty()) return ortak::Hata::Yeni("raporda id bos");
  *satir = ortak::JsonYaz(cikti) + "\n";
  return ortak::Hata();
}

ortak::Hata Raporcu::ekle(std::string_view govde, const std::string& gonderen, std::string* yazilan) {
  std::string satir;
  ortak::Hata h = raporSatiri(govde, gonderen, ortak::TarihSaat(), &satir);
  if (!h.ok()) return h;
  std::lock_guard<std::mutex> kilit(mu_);
  // The file is opened in append mode on each call, under the lock.
  std::ofstream f(ortak::YolDan(dosya_), std::ios::binary | std::ios::app);
  if (f) {
    f.write(satir.data(), static_cast<std::streamsize>(satir.size()));
    f.flush();
  }
  if (!f) return ortak::Hata::Yeni("rapor dosyasina yazilamadi: " + dosya_);
  // The trailing newline is removed from the returned copy.
  if (yazilan) *yazilan = satir.substr(0, satir.size() - 1);
  return ortak::Hata();
}

}  // namespace yamasunucu
