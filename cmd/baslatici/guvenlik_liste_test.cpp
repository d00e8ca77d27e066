// "guvenlik_liste.json": its layout byte for byte, the tolerant reading, the
// assembly of the list and the engine's refresh after a verified manifest.
#include "cmd/baslatici/guvenlik_liste.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

using V = std::vector<std::string>;

// Linear search; the tests use it to check that a name is absent from a list, where its position
// does not matter.
bool icinde(const V& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

TEST(ListeYaz, DuzenBaytBayt) {
  testdestek::GeciciDizin d;
  // Three list states in one file: two elements, empty and not carried.
  HATA_YOK(listeYaz(d.yol(), "http://10.0.0.5:8080", V{"surec|<a>&b", "pencere|\"x\"\\y"}, V{}, std::nullopt));
  EXPECT_EQ(d.oku(kKorumaDosyasi),
            "{\n"
            " \"taban\": \"http://10.0.0.5:8080\",\n"
            " \"yasak\": [\n"
            "  \"surec|\\u003ca\\u003e\\u0026b\",\n"
            "  \"pencere|\\\"x\\\"\\\\y\"\n"
            " ],\n"
            " \"izinliDll\": [],\n"
            " \"yasakliMakine\": null\n"
            "}");
}

TEST(ListeYaz, HicAlanYokVeTekEleman) {
  testdestek::GeciciDizin d;
  // Even an empty address is written as a key with "" rather than left out, so the file always has
  // all four keys.
  HATA_YOK(listeYaz(d.yol(), "", std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(d.oku(kKorumaDosyasi),
            "{\n \"taban\": \"\",\n \"yasak\": null,\n \"izinliDll\": null,\n \"yasakliMakine\": null\n}");
  // Rewriting replaces the file whole; control characters are escaped as JSON wants.
  HATA_YOK(listeYaz(d.yol(), "http://h", V{}, V{"a.dll"}, V{"tab\there", "şğ"}));
  EXPECT_EQ(d.oku(kKorumaDosyasi),
            "{\n \"taban\": \"http://h\",\n \"yasak\": [],\n \"izinliDll\": [\n  \"a.dll\"\n ],\n"
            " \"yasakliMakine\": [\n  \"tab\\there\",\n  \"şğ\"\n ]\n}");
}

// What listeYaz stores, listeOku gives back unchanged, including the entries that the entry rules
// would later drop.
TEST(ListeYaz, GeriOkunur) {
  testdestek::GeciciDizin d;
  V yasak{"surec|a", "", "# yorum", "<&>"};
  HATA_YOK(listeYaz(d.yol(), "http://a:1", yasak, V{}, std::nullopt));
  korumaDosya k = listeOku(d.yol());
  EXPECT_EQ(k.Taban, "http://a:1");
  // The empty text and the "# yorum" line survive the round trip, because neither writing nor
  // reading filters.
  EXPECT_EQ(k.Yasak, MetinListe(yasak));
  // An empty list reads back as present but empty, not as nullopt; the two states stay apart
  // through the file.
  EXPECT_EQ(k.IzinliDLL, MetinListe(V{}));
  EXPECT_EQ(k.YasakliMakine, std::nullopt);
}

TEST(ListeYaz, HataDondurur) {
  testdestek::GeciciDizin d;
  // The parent folder does not exist and the write fails instead of creating it.
  EXPECT_FALSE(listeYaz(d.altYol("yok/klasor"), "", std::nullopt, std::nullopt, std::nullopt).ok());
}

// One row of the reading table; empty optionals mean the key is expected as not carried.
struct OkuDurum {
  const char* ad;
  const char* icerik;  // nullptr: no file
  std::string taban;
  MetinListe yasak, izinliDll, yasakliMakine;
};

TEST(ListeOku, Hosgoru) {
  const OkuDurum durumlar[] = {
      {"dosya yok", nullptr, "", {}, {}, {}},
      {"bozuk json", "{\"taban\": \"http://a\", \"yasak\": [", "", {}, {}, {}},
      {"bos dosya", "", "", {}, {}, {}},
      {"nesne degil", "[\"surec|a\"]", "", {}, {}, {}},
      {"buyuk harfli anahtarlar", "{\"Taban\": \"http://a\", \"YASAK\": [\"surec|a\"], \"IzinliDLL\": []}",
       "http://a", V{"surec|a"}, V{}, {}},
      {"null bos sayilir", "{\"taban\": null, \"yasak\": null}", "", {}, {}, {}},
      {"yanlis turler yok sayilir",
       "{\"taban\": 5, \"yasak\": \"surec|a\", \"izinliDll\": {\"a\": 1}, \"yasakliMakine\": [\"0123456789abcdef\"]}",
       "", {}, {}, V{"0123456789abcdef"}},
      {"metin olmayan ogeler", "{\"yasak\": [1, \"surec|a\", null, true, [\"x\"], {}]}", "",
       V{"", "surec|a", "", "", "", ""}, {}, {}},
      {"bilinmeyen anahtar", "{\"taban\": \"http://b\", \"fazla\": [1,2]}", "http://b", {}, {}, {}},
      {"bom ile", "\xEF\xBB\xBF{\"taban\": \"http://c\"}", "http://c", {}, {}, {}},
  };
  // Each row gets its own folder, so no file is left over from the row before.
  for (const OkuDurum& o : durumlar) {
    testdestek::GeciciDizin d;
    // With no content the file is never created, which covers the missing-file case.
    if (o.icerik != nullptr) d.yaz(kKorumaDosyasi, o.icerik);
    korumaDosya k = listeOku(d.yol());
    EXPECT_EQ(k.Taban, o.taban) << o.ad;
    EXPECT_EQ(k.Yasak, o.yasak) << o.ad;
    EXPECT_EQ(k.IzinliDLL, o.izinliDll) << o.ad;
    EXPECT_EQ(k.YasakliMakine, o.yasakliMakine) << o.ad;
  }
}

TEST(ListeOku, OkunamayanDosyaBosKayit) {
  testdestek::GeciciDizin d;
  // A folder sitting at the file's path makes the read fail, and the result is the empty record,
  // as with a missing file.
  HATA_YOK(ortak::KlasorOlustur(d.altYol(kKorumaDosyasi)));  // a folder where the file should be
  korumaDosya k = listeOku(d.yol());
  EXPECT_EQ(k.Taban, "");
  EXPECT_FALSE(k.Yasak.has_value());
}

TEST(ListeKur, VarsayilanlarVeAlanlar) {
  koruma::Liste v = koruma::Varsayilan();
  // With all three fields not carried, the list equals the defaults field by field, and no machine
  // is banned.
  koruma::Liste bos = listeKur("http://a", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(bos.Surec, v.Surec);
  EXPECT_EQ(bos.Pencere, v.Pencere);
  EXPECT_EQ(bos.Modul, v.Modul);
  EXPECT_EQ(bos.DLLIzin, v.DLLIzin);
  EXPECT_EQ(bos.AltKlasorler, v.AltKlasorler);
  EXPECT_TRUE(bos.YasakliMakine.empty());

  // One entry of each kind the rules treat differently: a process, an izin entry, an empty text, a
  // module, a plain and a path-like DLL name, and a full and a short machine identifier.
  koruma::Liste l = listeKur("", V{"surec|Yeni.exe", "izin|ollydbg.exe", "", "modul|x.dll"},
                             V{"Ek.DLL", "c:\\kotu.dll"}, V{"ABCDEF0123456789", "kisa"});
  // Added entries go at the end of their list, lowercased: "Yeni.exe" becomes "yeni.exe".
  EXPECT_EQ(l.Surec.back(), "yeni.exe");
  // After the izin entry, ollydbg.exe is not among the banned processes.
  EXPECT_FALSE(icinde(l.Surec, "ollydbg.exe"));
  EXPECT_EQ(l.Modul.back(), "x.dll");
  EXPECT_TRUE(l.DLLIzin.count("ek.dll"));
  // Only "Ek.DLL" is added, so the set grows by one; "c:\\kotu.dll" is not taken.
  EXPECT_EQ(l.DLLIzin.size(), v.DLLIzin.size() + 1);
  // Of the two identifiers only the 16-character one is kept, lowercased; "kisa" is dropped.
  EXPECT_EQ(l.YasakliMakine.size(), 1u);
  EXPECT_TRUE(l.YasakliMakine.count("abcdef0123456789"));
  // None of the three fields touches the sub-folder list.
  EXPECT_EQ(l.AltKlasorler, v.AltKlasorler);
}

// The engine over a temporary launcher folder.
class KorumaListeGuncelle : public ::testing::Test {
 protected:
  // A fresh temporary folder for each test serves as the launcher's settings folder.
  testdestek::GeciciDizin dizin;
};

TEST_F(KorumaListeGuncelle, ListeVeDosyaYenilenir) {
  Motor m(dizin.yol(), dizin.altYol("Dorvanix-Patcher.exe"), {}, false);
  ortak::Manifest man;
  man.Yasak = V{"surec|Yeni.exe"};
  man.YasakliMakine = V{"0123456789ABCDEF"};
  // One call both replaces the engine's list and rewrites the file in the settings folder.
  m.korumaListeGuncelle(man, "http://10.1.1.1:9000");
  koruma::Liste l = m.korumaListesi();
  EXPECT_EQ(l.Surec.back(), "yeni.exe");
  EXPECT_TRUE(l.YasakliMakine.count("0123456789abcdef"));
  // The file keeps the fields as the manifest gave them, not normalised.
  EXPECT_EQ(dizin.oku(kKorumaDosyasi),
            "{\n \"taban\": \"http://10.1.1.1:9000\",\n \"yasak\": [\n  \"surec|Yeni.exe\"\n ],\n"
            " \"izinliDll\": null,\n \"yasakliMakine\": [\n  \"0123456789ABCDEF\"\n ]\n}");

  // A manifest without the fields: defaults alone, and the file says null; the
  // previous list takes no part.
  m.korumaListeGuncelle(ortak::Manifest{}, "http://10.1.1.2:9000");
  // The list is rebuilt from the defaults each time, so an entry from the previous manifest does
  // not carry over.
  l = m.korumaListesi();
  EXPECT_FALSE(icinde(l.Surec, "yeni.exe"));
  EXPECT_TRUE(l.YasakliMakine.empty());
  EXPECT_EQ(dizin.oku(kKorumaDosyasi),
            "{\n \"taban\": \"http://10.1.1.2:9000\",\n \"yasak\": null,\n \"izinliDll\": null,\n"
            " \"yasakliMakine\": null\n}");

  // The next engine starts from the stored file.
  m.korumaListeGuncelle(man, "http://10.1.1.3:9000");
  // A new engine over the same folder builds its list from the file the third update wrote.
  Motor sonraki(dizin.yol(), dizin.altYol("Dorvanix-Patcher.exe"), {}, false);
  EXPECT_EQ(sonraki.korumaListesi().Surec.back(), "yeni.exe");
}

// A failed write still leaves the new list in force and adds exactly one log line, with nothing
// else logged.
TEST_F(KorumaListeGuncelle, YazilamazsaListeKalirTekSatir) {
  Motor m(dizin.yol(), dizin.altYol("Dorvanix-Patcher.exe"), {}, false);
  // A folder at the file's path makes the write fail.
  HATA_YOK(ortak::KlasorOlustur(dizin.altYol(kKorumaDosyasi)));  // the write cannot succeed
  ortak::GunlukYakalayici g;
  ortak::Manifest man;
  man.Yasak = V{"pencere|Yeni Hile"};
  m.korumaListeGuncelle(man, "http://a");
  // Window entries are lowercased as well, spaces kept.
  EXPECT_EQ(m.korumaListesi().Pencere.back(), "yeni hile");
  EXPECT_EQ(g.say("koruma listesi yazilamadi: "), 1);
  EXPECT_EQ(g.satirlar().size(), 1u);
}

TEST_F(KorumaListeGuncelle, DosyasizMotorVarsayilanlarla) {
  // An unreadable file gives an engine with the defaults and no banned machines.
  dizin.yaz(kKorumaDosyasi, "{bozuk");
  Motor m(dizin.yol(), dizin.altYol("Dorvanix-Patcher.exe"), {}, false);
  koruma::Liste v = koruma::Varsayilan();
  EXPECT_EQ(m.korumaListesi().Surec, v.Surec);
  EXPECT_TRUE(m.korumaListesi().YasakliMakine.empty());
}

}  // namespace
}  // namespace baslatici
