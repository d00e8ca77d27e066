// Durum: the status record that the page shows, and its JSON form (twenty keys,
// always all present, in a fixed order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/ortak/json.h"

namespace baslatici {

struct Durum {
  std::string Asama;        // asama
  std::string HataTuru;     // hataTuru
  std::string Mesaj;        // mesaj
  std::string Dosya;        // dosya
  int64_t DosyaNo = 0;      // dosyaNo
  int64_t DosyaSayisi = 0;  // dosyaSayisi
  int64_t Yuzde = 0;        // yuzde
  int64_t Indirilen = 0;    // indirilen
  int64_t Toplam = 0;       // toplam
  int64_t Hiz = 0;          // hiz
  int64_t Guncellenen = 0;  // guncellenen
  std::string Surum;        // surum
  std::vector<std::string> Haberler;  // haberler (never null)
  bool Otomatik = false;    // otomatik
  std::string Adres;        // adres
  std::string Baslatici;    // baslatici
  std::string Sunucu;       // sunucu
  std::string SunucuMesaj;  // sunucuMesaj
  bool Koruma = false;      // koruma
  std::string Uyari;        // uyari
  bool operator==(const Durum&) const = default;
};

ortak::Json durumJson(const Durum& d);

}  // namespace baslatici
