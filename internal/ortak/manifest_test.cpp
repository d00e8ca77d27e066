/*
 * Tests for the manifest records, the safe-path rule and the file digest. Each table runs the real
 * readers, writer and digest against literal inputs, so every case shows one reading or writing
 * rule from the header in practice. The digest tests write real files through a temporary folder
 * and compare against Sha256Hex over the same bytes. ManifestOku is called repeatedly on one
 * Manifest, so these tests also show that a later read replaces what an earlier one left.
 */
#include "internal/ortak/manifest.h"

#include <string>

#include <gtest/gtest.h>

#include "internal/ortak/kripto.h"
#include "testdestek/destek.h"

namespace ortak {
namespace {

// The cases go one by one through the header's rule: a dot may start a segment but not end one, a
// space may sit inside a segment but not at its end, and bytes from 128 up count as ordinary
// characters.
TEST(GuvenliYol, Tablo) {
  struct Durum {
    std::string yol;
    bool guvenli;
  } durumlar[] = {
      {"data/harita.epk", true},
      {"pack/.gizli", true},
      {"bgm/v1.2/tema.mp3", true},
      {"a", true},
      {"klasör/dosya ş.txt", true},
      {"", false},
      {"/data/a.txt", false},
      {"data/a.txt/", false},
      {"data//a.txt", false},
      {"./a.txt", false},
      {"data/./a.txt", false},
      {"../a.txt", false},
      {"data/../a.txt", false},
      {"data/a.", false},
      {"data./a.txt", false},
      {"data/a.txt ", false},
      {"data /a.txt", false},
      {"C:/Windows/a.dll", false},
      {"C:", false},
      {"data\\a.txt", false},
      {"data/a\tb.txt", false},
      {std::string("data/a\x01.txt"), false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {std::string(220, 'a'), true},
      {std::string(221, 'a'), false},
      {std::string("\xff\xfe/a"), true},  // invalid UTF-8 counts as printable
  };
  for (const Durum& d : durumlar) {
    EXPECT_EQ(GuvenliYol(d.yol), d.guvenli) << "yol: " << d.yol;
  }
  // 111 two-byte letters are 222 bytes.
  std::string uzun;
  // Each "ş" is two bytes, so 111 of them make 222 bytes and fail. The first 220 bytes are exactly
  // 110 whole letters and pass, which shows the limit counts bytes, not letters.
  for (int i = 0; i < 111; ++i) uzun += "ş";
  EXPECT_FALSE(GuvenliYol(uzun));
  EXPECT_TRUE(GuvenliYol(uzun.substr(0, 220)));
}

TEST(DosyaSha, BosVeIcerikli) {
  testdestek::GeciciDizin d;
  std::string ozet;
  int64_t n = -1;
  // The expected value is the SHA-256 digest of zero bytes, and the count must be 0, not the -1
  // set before the call.
  HATA_YOK(DosyaSha(d.yaz("bos", ""), &ozet, &n));
  EXPECT_EQ(ozet, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(n, 0);

  // Larger than one read chunk, so the chunks must be chained.
  std::string icerik(3 * 1024 * 1024 + 17, 'x');
  // Every 4099th byte is set to the low byte of its own index, so the content is not uniform and a
  // chunk that was skipped or repeated would change the digest.
  for (size_t i = 0; i < icerik.size(); i += 4099) icerik[i] = static_cast<char>(i);
  HATA_YOK(DosyaSha(d.yaz("buyuk", icerik), &ozet, &n));
  EXPECT_EQ(ozet, Sha256Hex(icerik));
  EXPECT_EQ(n, static_cast<int64_t>(icerik.size()));
}

TEST(DosyaSha, OlmayanDosya) {
  testdestek::GeciciDizin d;
  // The digest is filled in first so the test can show that an error clears it. The count is not
  // checked.
  std::string ozet = "eski";
  int64_t n = 5;
  Hata h = DosyaSha(d.altYol("yok"), &ozet, &n);
  EXPECT_FALSE(h.ok());
  EXPECT_TRUE(h.yok());
  EXPECT_EQ(ozet, "");
}

// Keys arrive in mixed case ("SURUM", "YOL", "izinliDLL"). Null list elements become "" or an
// empty Dosya, a null "sil" becomes an empty list and an unknown nested key is skipped. "yasak":[]
// stays present but empty, while "izinliDLL":null stays absent.
TEST(ManifestOku, KurallarTablosu) {
  Manifest m;
  HATA_YOK(ManifestOku(R"({"SURUM":"1.2","Haberler":["a",null],"dosyalar":[
      {"YOL":"pack/a.epk","boyut":12,"Sha256":"ab"},null],
      "sil":null,"bilinmeyen":{"x":[1,2]},"baslatici":{"yol":"x.exe","boyut":3,"sha256":"cd"},
      "yasak":[],"izinliDLL":null})",
                       &m));
  EXPECT_EQ(m.Surum, "1.2");
  EXPECT_EQ(m.Haberler, (std::vector<std::string>{"a", ""}));
  ASSERT_EQ(m.Dosyalar.size(), 2u);
  EXPECT_EQ(m.Dosyalar[0], (Dosya{"pack/a.epk", 12, "ab"}));
  EXPECT_EQ(m.Dosyalar[1], Dosya{});
  EXPECT_TRUE(m.Sil.empty());
  ASSERT_TRUE(m.Baslatici.has_value());
  EXPECT_EQ(m.Baslatici->Yol, "x.exe");
  ASSERT_TRUE(m.Yasak.has_value());
  EXPECT_TRUE(m.Yasak->empty());
  EXPECT_FALSE(m.IzinliDLL.has_value());
  EXPECT_FALSE(m.YasakliMakine.has_value());

  // The same object is reused here, and the earlier Baslatici is gone after this read, so a null
  // record clears the field.
  HATA_YOK(ManifestOku(R"({"baslatici":null})", &m));
  EXPECT_FALSE(m.Baslatici.has_value());

  // The top-level "boyut" in the second case is an unknown key and is ignored; that case fails
  // only because of the string "12" inside the file entry. The last three cases are not an object,
  // have text after the object and are cut short.
  const char* okunamaz[] = {
      R"({"surum":1})",
      R"({"boyut":"x","dosyalar":[{"boyut":"12"}]})",
      R"({"dosyalar":[{"boyut":1.5}]})",
      R"({"dosyalar":{"yol":"a"}})",
      R"({"dosyalar":["a"]})",
      R"({"haberler":"tek"})",
      R"({"sil":[1]})",
      R"({"baslatici":"x.exe"})",
      R"({"yasak":[true]})",
      R"({"yasakliMakine":"m"})",
      R"([])",
      R"({"surum":"1"} ek)",
      R"({"surum":"1")",
  };
  for (const char* j : okunamaz) {
    EXPECT_FALSE(ManifestOku(j, &m).ok()) << j;
  }
}

// An empty manifest still writes its four plain keys. A present but empty Yasak is left out the
// same way an absent one is.
TEST(ManifestYaz, BosAlanlarVeGidisDonus) {
  Manifest m;
  EXPECT_EQ(ManifestYaz(m), R"({"surum":"","haberler":[],"dosyalar":[],"sil":[]})");
  m.Yasak = std::vector<std::string>{};
  EXPECT_EQ(ManifestYaz(m), R"({"surum":"","haberler":[],"dosyalar":[],"sil":[]})");

  m.Surum = "2<3>&";
  m.Haberler = {"Yeni harita: Şehir"};
  m.Dosyalar = {{"a b/ç.txt", 5, "00ff"}};
  m.Sil = {"eski.dll"};
  m.Baslatici = Dosya{"Dorvanix-Patcher.exe", 7, "aa"};
  m.Yasak = {"cheatengine"};
  m.IzinliDLL = {"d3d9.dll"};
  m.YasakliMakine = {"m1"};
  std::string j = ManifestYaz(m);
  EXPECT_NE(j.find(R"("surum":"2\u003c3\u003e\u0026")"), std::string::npos) << j;
  EXPECT_NE(j.find(R"("izinliDll":["d3d9.dll"])"), std::string::npos) << j;
  Manifest geri;
  // With every field non-empty, writing and then reading gives back an equal record.
  HATA_YOK(ManifestOku(j, &geri));
  EXPECT_EQ(geri, m);
}

// The reader allows spaces, any letter case in keys and extra keys. The writer uses lower-case
// keys in a fixed order. The manifest has to be a JSON string and not an object, and the input has
// to be a JSON object.
TEST(Zarf, OkuYaz) {
  Zarf z;
  HATA_YOK(ZarfOku(R"( { "Manifest" : "{\"surum\":\"1\"}",
                         "IMZA": "abc=", "fazla": 1 } )",
                   &z));
  EXPECT_EQ(z.Manifest, R"({"surum":"1"})");
  EXPECT_EQ(z.Imza, "abc=");
  EXPECT_EQ(ZarfYaz(z), R"({"manifest":"{\"surum\":\"1\"}","imza":"abc="})");
  EXPECT_FALSE(ZarfOku(R"({"manifest":{"surum":"1"},"imza":""})", &z).ok());
  EXPECT_FALSE(ZarfOku(R"({"manifest":"x","imza":5})", &z).ok());
  EXPECT_FALSE(ZarfOku("yok", &z).ok());
  EXPECT_FALSE(ZarfOku("\"metin\"", &z).ok());
}

}  // namespace
}  // namespace ortak
