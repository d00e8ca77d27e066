// The user message, the cleaning of reported texts and the report body.
#include <gtest/gtest.h>

#include "internal/koruma/izle.h"

namespace koruma {
namespace {

// Table tests for Mesaj, temizAd and Rapor::json, where each row carries its own expected text and
// the loop tags a mismatch with the row's name or input. b builds a finding of the given kind and
// name. Its two other fields are fixed at 7 and "neden", and no expected text depends on them.
Bulgu b(std::string tur, std::string ad) { return Bulgu{std::move(tur), std::move(ad), 7, "neden"}; }

// The rows pin down four rules. Only the first finding's kind picks the wording: makine, dll, or
// else the cheat text. At most three distinct names are listed, in order. Names are cut before
// duplicates are dropped, so two names equal in their first 40 characters appear once.
TEST(Mesaj, SecilenMetinVeAdlar) {
  const std::string hile = "Hile / yasaklı program tespit edildi: ";
  const std::string hileSon = ". Programı kapatıp tekrar dene. Dorvanix'de hile yasaktır.";
  const std::string dll = "Oyun klasöründe izinsiz dosya var: ";
  const std::string dllSon = ". Dosyayı silip tekrar dene. Dorvanix'de hile ve izinsiz dosya yasaktır.";
  // Fifty one-byte characters is above the 40-character cap Mesaj puts on each name, so the
  // expected text holds exactly 40 of them.
  const std::string uzun50(50, 'x');
  // "ş" is two bytes: 45 of them are cut to 40 characters, not 40 bytes.
  std::string turkce;
  for (int i = 0; i < 45; ++i) turkce += "ş";
  std::string turkce40;
  for (int i = 0; i < 40; ++i) turkce40 += "ş";
  struct Durum {
    const char* ad;
    std::vector<Bulgu> bulgular;
    std::string beklenen;
  } durumlar[] = {
      {"bos", {}, ""},
      {"makine ilk", {b("makine", "0123456789abcdef"), b("surec", "x.exe")},
       "Bu bilgisayarın Dorvanix'ye girişi kapatıldı. Yanlışlık olduğunu düşünüyorsan yönetici ile görüş."},
      {"tek surec", {b("surec", "cheatengine.exe")}, hile + "cheatengine.exe" + hileSon},
      {"bes bulgu dort ad: ilk uc farkli ad",
       {b("surec", "a.exe"), b("pencere", "a.exe"), b("pencere", "B"), b("modul", "c.dll"), b("surec", "d.exe")},
       hile + "a.exe, B, c.dll" + hileSon},
      {"50 karakter 40'a kesilir", {b("pencere", uzun50)}, hile + std::string(40, 'x') + hileSon},
      {"kesme karakterle, bayt ile degil", {b("pencere", turkce)}, hile + turkce40 + hileSon},
      {"kesildikten sonra ayni iki ad bir kez", {b("pencere", uzun50), b("pencere", uzun50 + "y")},
       hile + std::string(40, 'x') + hileSon},
      {"dll ilkse dosya metni", {b("dll", "hack.dll"), b("surec", "x.exe")}, dll + "hack.dll, x.exe" + dllSon},
      {"dll sonra ise hile metni", {b("surec", "x.exe"), b("dll", "hack.dll")}, hile + "x.exe, hack.dll" + hileSon},
  };
  // Each row is checked on its own, and the row name after << shows which one failed.
  for (const Durum& d : durumlar) EXPECT_EQ(Mesaj(d.bulgular), d.beklenen) << d.ad;
}

// The cases cover three rules. Output stops at 60 characters. Every character outside printable
// ASCII, and every quote or backslash, becomes exactly one underscore. Each invalid byte also
// counts as one character.
TEST(TemizAd, Kurallar) {
  std::string yuz;
  // The input is 100 plain letters cycling a to z, so only the 60-character cap changes it.
  for (int i = 0; i < 100; ++i) yuz += static_cast<char>('a' + i % 26);
  struct Durum {
    std::string girdi, beklenen;
  } durumlar[] = {
      {"cheatengine.exe", "cheatengine.exe"},
      {"Çağrı Şüşö.exe", "_a_r_ ____.exe"},  // one "_" per letter, whatever its bytes
      {"a\"b\\c", "a_b_c"},
      {yuz, yuz.substr(0, 60)},
      {std::string("x\x01y\x7f", 4), "x_y_"},
      {std::string("a\xff\xfe" "b", 4), "a__b"},      // each invalid byte one "_"
      {"\xe2\x82\xac", "_"},                            // a three-byte letter is one "_"
      {std::string(70, '"'), std::string(60, '_')},
      {"", ""},
  };
  for (const Durum& d : durumlar) EXPECT_EQ(temizAd(d.girdi), d.beklenen) << d.girdi;
}

TEST(Rapor, GovdeBaytBayt) {
  Rapor r{"0123456789abcdef", "surec", "a<b>&c", "1.0"};
  EXPECT_EQ(r.json(), R"({"id":"0123456789abcdef","tur":"surec","ad":"a\u003cb\u003e\u0026c","sv":"1.0"})");
}

}  // namespace
}  // namespace koruma
