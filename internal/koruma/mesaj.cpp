// Findings turned into texts: the user message, the cleaning of reported texts
// and the report body.
#include <cstddef>

#include "internal/koruma/izle.h"
#include "internal/ortak/json.h"

namespace koruma {

namespace {

// Length in bytes of the well-formed UTF-8 character at s[i]; 0 when the byte
// there starts none (a stray continuation byte, an overlong or surrogate form,
// a cut sequence).
size_t utf8Uzunluk(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char alt = 0x80, ust = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) alt = 0xA0;
    if (c == 0xED) ust = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) alt = 0x90;
    if (c == 0xF4) ust = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < alt || b(i + 1) > ust) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  }
  return n;
}

// The first n characters of s; an invalid byte counts as one character.
std::string ilkKarakterler(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t sayi = 0; sayi < n && i < s.size(); ++sayi) {
    size_t u = utf8Uzunluk(s, i);
    i += u == 0 ? 1 : u;
  }
  return std::string(s.substr(0, i));
}

constexpr size_t kMesajAdSiniri = 40;
constexpr size_t kMesajAdSayisi = 3;
constexpr size_t kTemizSinir = 60;

}  // namespace

std::string Mesaj(const std::vector<Bulgu>& bulgular) {
  if (bulgular.empty()) return "";
  const std::string& tur = bulgular.front().Tur;
  if (tur == "makine") {
    return "Bu bilgisayarın Dorvanix'ye girişi kapatıldı. Yanlışlık olduğunu düşünüyorsan yönetici ile görüş.";
  }
  std::vector<std::string> adlar;
  for (const Bulgu& b : bulgular) {
    adlar = ekleBenzersiz(std::move(adlar), ilkKarakterler(b.Ad, kMesajAdSiniri));
    if (adlar.size() >= kMesajAdSayisi) break;
  }
  std::string liste;
  for (size_t i = 0; i < adlar.size(); ++i) {
    if (i > 0) liste += ", ";
    liste += adlar[i];
  }
  if (tur == "dll") {
    return "Oyun klasöründe izinsiz dosya var: " + liste +
           ". Dosyayı silip tekrar dene. Dorvanix'de hile ve izinsiz dosya yasaktır.";
  }
  return "Hile / yasaklı program tespit edildi: " + liste + ". Programı kapatıp tekrar dene. Dorvanix'de hile yasaktır.";
}

std::string temizAd(std::string_view s) {
  std::string sonuc;
  size_t i = 0;
  while (i < s.size() && sonuc.size() < kTemizSinir) {
    size_t u = utf8Uzunluk(s, i);
    char c = s[i];
    bool duz = u == 1 && c >= 32 && c <= 126 && c != '"' && c != '\\';
    sonuc += duz ? c : '_';
    i += u == 0 ? 1 : u;
  }
  return sonuc;
}

std::string Rapor::json() const {
  ortak::Json j = ortak::Json::object();
  j["id"] = ID;
  j["tur"] = Tur;
  j["ad"] = Ad;
  j["sv"] = Sv;
  return ortak::JsonYaz(j);
}

}  // namespace koruma
