/*
 * Builds the JSON object of a Durum field by field, in the key order the header fixes, so every
 * one of the twenty keys is always sent.
 */
#include "cmd/baslatici/durum.h"

namespace baslatici {

ortak::Json durumJson(const Durum& d) {
  ortak::Json j = ortak::Json::object();
  j["asama"] = d.Asama;
  j["hataTuru"] = d.HataTuru;
  j["mesaj"] = d.Mesaj;
  j["dosya"] = d.Dosya;
  j["dosyaNo"] = d.DosyaNo;
  j["dosyaSayisi"] = d.DosyaSayisi;
  j["yuzde"] = d.Yuzde;
  j["indirilen"] = d.Indirilen;
  j["toplam"] = d.Toplam;
  j["hiz"] = d.Hiz;
  j["guncellenen"] = d.Guncellenen;
  j["surum"] = d.Surum;
  // Set to an empty array first, so an empty Haberler list is sent as [] rather than left out.
  j["haberler"] = ortak::Json::array();
  for (const auto& h : d.Haberler) j["haberler"].push_back(h);
  j["otomatik"] = d.Otomatik;
  j["adres"] = d.Adres;
  j["baslatici"] = d.Baslatici;
  j["sunucu"] = d.Sunucu;
  j["sunucuMesaj"] = d.SunucuMesaj;
  j["koruma"] = d.Koruma;
  j["uyari"] = d.Uyari;
  return j;
}

}  // namespace baslatici
