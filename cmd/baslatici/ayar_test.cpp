/*
 * Tests for the settings parser, writer and reader, the address-list rule and the game-folder
 * rule. Each case feeds text or a path to one function and compares the whole result with an
 * expected record or string. Expected records start from a default Ayar and change only the fields
 * a case names, so the defaulted operator== also checks that nothing else moved. The writer is
 * checked by parsing its text back and by writing into a real temporary folder. The folder rules
 * run with both the Windows and the POSIX flavour on any host.
 */
#include "cmd/baslatici/ayar.h"

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

// Each case pairs input text with the full record it must parse to; cases expecting v are input
// that is ignored or rejected, leaving every field at its default. For example
// "oyun_exe=a.exe\noyun_exe=b/c.exe" expects a.exe: the invalid later value is dropped and the
// earlier valid one stays, while an empty later yama_adresi does replace an earlier one.
TEST(AyarCoz, Kurallar) {
  struct Durum {
    const char* ad;
    std::string metin;
    Ayar beklenen;
  };
  Ayar v;  // defaults
  // Starts from a default record and lets the given lambda change a few fields, so a case states
  // only its differences from the defaults.
  auto ile = [](auto f) {
    Ayar a;
    f(a);
    return a;
  };
  // Ports must lie in 1..65535 with at most five digits: "08081" is kept with its leading zero,
  // while "0", "65536", six-digit "000080" and "80a" keep the default. The 239/240-byte pair marks
  // the longest oyun_klasoru value accepted.
  const Durum durumlar[] = {
      {"bos dosya", "", v},
      {"BOM ve CRLF", "\xEF\xBB\xBFyama_adresi=1.2.3.4\r\notomatik_baslat=0\r\n",
       ile([](Ayar& a) { a.Adres = "1.2.3.4"; a.Otomatik = false; })},
      {"her satirda BOM", "yama_adresi=a\n\xEF\xBB\xBFoyun_exe=x.exe\n",
       ile([](Ayar& a) { a.Adres = "a"; a.OyunExe = "x.exe"; })},
      {"yalniz CR satir ayirmaz", "yama_adresi=a\royun_exe=b.exe", ile([](Ayar& a) { a.Adres = "aoyun_exe=b.exe"; })},
      {"buyuk harfli anahtar ve bosluklar", "  YAMA_Adresi  =  26.12.34.56  ", ile([](Ayar& a) { a.Adres = "26.12.34.56"; })},
      {"yorumlar ve esitsiz satir", "# yama_adresi=x\n; oyun_exe=y.exe\nyama_adresi\nbilinmeyen=1", v},
      {"ikinci = degere ait", "yama_adresi=a=b", ile([](Ayar& a) { a.Adres = "a=b"; })},
      {"son gecerli deger kazanir, bos da", "yama_adresi=a\nyama_adresi=", v},
      {"oyun_exe klasorlu", "oyun_exe=bin/x.exe", v},
      {"oyun_exe ters bolu", "oyun_exe=bin\\x.exe", v},
      {"oyun_exe surucu", "oyun_exe=C:x.exe", v},
      {"oyun_exe bos", "oyun_exe=", v},
      {"gecersiz oyun_exe oncekini korur", "oyun_exe=a.exe\noyun_exe=b/c.exe", ile([](Ayar& a) { a.OyunExe = "a.exe"; })},
      {"otomatik 0", "otomatik_baslat=0", ile([](Ayar& a) { a.Otomatik = false; })},
      {"otomatik HaYiR", "otomatik_baslat=HaYiR", ile([](Ayar& a) { a.Otomatik = false; })},
      {"otomatik false", "otomatik_baslat=0\notomatik_baslat=false", v},
      {"otomatik no", "otomatik_baslat=0\notomatik_baslat=no", v},
      {"otomatik bos", "otomatik_baslat=0\notomatik_baslat=", v},
      {"otomatik noktasiz i", "otomatik_baslat=0\notomatik_baslat=hayır", v},
      {"port 0", "sahip_yama_port=0", v},
      {"port 65536", "sahip_yama_port=65536", v},
      {"port alti hane", "sahip_oyun_portu=000080", v},
      {"port harfli", "sahip_oyun_portu=80a", v},
      {"port bastaki sifir", "sahip_yama_port=08081\nsahip_oyun_portu=65535",
       ile([](Ayar& a) { a.SahipYamaPort = "08081"; a.SahipOyunPort = "65535"; })},
      {"klasor surucu", "oyun_klasoru=D:\\Oyun", ile([](Ayar& a) { a.OyunKlasoru = "D:\\Oyun"; })},
      {"klasor dikey cizgi", "oyun_klasoru=a|b", v},
      {"klasor 239 bayt", "oyun_klasoru=" + std::string(239, 'k'), ile([](Ayar& a) { a.OyunKlasoru = std::string(239, 'k'); })},
      {"klasor 240 bayt", "oyun_klasoru=" + std::string(240, 'k'), v},
      {"sahip alanlari", "sahip_vm=Metin2 VM\nsahip_yama_klasoru=C:\\YAMA",
       ile([](Ayar& a) { a.SahipVM = "Metin2 VM"; a.SahipYama = "C:\\YAMA"; })},
  };
  // The case name is streamed into the failure message, so a failing line names its case.
  for (const Durum& d : durumlar) {
    EXPECT_EQ(ayarCoz(d.metin), d.beklenen) << d.ad;
  }
}

// Only the VM and patch-folder fields switch owner mode on; setting both port fields alone leaves
// sahipMi false.
TEST(AyarCoz, SahipMiYalnizKlasorVeVmIleAcilir) {
  EXPECT_FALSE(ayarCoz("sahip_yama_port=9000\nsahip_oyun_portu=1").sahipMi());
  EXPECT_TRUE(ayarCoz("sahip_vm=x").sahipMi());
  EXPECT_TRUE(ayarCoz("sahip_yama_klasoru=x").sahipMi());
}

// With no owner field set, the writer emits the two header comments and three keys, each line
// ending in CRLF, with no oyun_klasoru line and no owner block; Otomatik false is written as 0.
TEST(AyarYaz, OwnerlessRecordGivesFiveLines) {
  Ayar a;
  a.Otomatik = false;
  EXPECT_EQ(ayarMetni(a),
            "# Dorvanix Patcher ayarlari\r\n"
            "# yama_adresi: sunucu sahibinin verdigi adres (Radmin IP'si gibi). Birden fazla ise virgulle ayir.\r\n"
            "yama_adresi=\r\n"
            "oyun_exe=Metin2Distribute.exe\r\n"
            "otomatik_baslat=0\r\n");
}

// In owner mode the text gains an oyun_klasoru line, a blank line and an owner block that writes
// both ports even at their defaults, and unknown keys are not carried over. Parsing that text must
// give the same record, and ayarYaz must store exactly that text so ayarOku reads the record back.
TEST(AyarYaz, OwnerBlockWritesDefaultsAndRoundTrips) {
  Ayar a = ayarCoz("sahip_vm=VM\nyama_adresi=1.2.3.4, 5.6.7.8\noyun_klasoru=..\\Oyun\nbilinmeyen=1");
  std::string metin = ayarMetni(a);
  EXPECT_NE(metin.find("\r\noyun_klasoru=..\\Oyun\r\notomatik_baslat=1\r\n\r\n# Sahip modu:"), std::string::npos);
  EXPECT_NE(metin.find("sahip_yama_port=8081\r\nsahip_oyun_portu=11002\r\n"), std::string::npos);
  EXPECT_EQ(metin.find("bilinmeyen"), std::string::npos);
  EXPECT_EQ(ayarCoz(metin), a);

  testdestek::GeciciDizin t;
  HATA_YOK(ayarYaz(t.yol(), a));
  EXPECT_EQ(t.oku("launcher.ini"), metin);
  EXPECT_EQ(ayarOku(t.yol()), a);
}

// Both an empty folder and a folder that does not exist give the default record, not an error.
TEST(AyarOku, MissingFileGivesDefaults) {
  testdestek::GeciciDizin t;
  EXPECT_EQ(ayarOku(t.yol()), Ayar{});
  EXPECT_EQ(ayarOku(t.altYol("yok")), Ayar{});
}

TEST(AyarYaz, WriteErrorIsReturned) {
  testdestek::GeciciDizin t;
  // Writing a file under launcher.ini/ makes launcher.ini a directory, so replacing it as a file
  // must fail and the error must come back.
  t.yaz("launcher.ini/engel", "");  // a folder where the file should go
  EXPECT_FALSE(ayarYaz(t.yol(), Ayar{}).ok());
}

TEST(AdresListesi, Kurallar) {
  using V = std::vector<std::string>;
  struct Durum {
    std::string girdi;
    V beklenen;
  } durumlar[] = {
      {"26.12.34.56", {"http://26.12.34.56:8081"}},
      {"26.12.34.56:8081/", {"http://26.12.34.56:8081"}},
      {" a , ,b:9//", {"http://a:8081", "http://b:9"}},
      {"https://x.y:443///", {"https://x.y:443"}},
      {"HTTP://x", {"http://HTTP://x"}},
      {"[fe80::1]", {"http://[fe80::1]:8081"}},
      {"[fe80::1]:9000", {"http://[fe80::1]:9000"}},
      {"fe80::1", {"http://fe80::1"}},
      {"a b", {}},
      {"a\"b,c'd,e<f,g>h,i\\j,k\tl", {}},
      {"", {}},
      {",,, ", {}},
      {"x,x", {"http://x:8081", "http://x:8081"}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(adresListesi(d.girdi), d.beklenen) << d.girdi;
}

// A relative value is joined to the launcher folder, then cleaned: "." and empty parts go, forward
// slashes become backslashes, and ".." climbs but stops at the drive root (C:\Oyun with ..\..\..\x
// gives C:\x). A single leading backslash and a drive-relative "D:client" both count as relative
// to the launcher folder; a UNC prefix is kept only when a share name follows the server.
TEST(OyunDizini, WindowsKurallari) {
  struct Durum {
    const char* baslatici;
    const char* klasor;
    const char* beklenen;
  } durumlar[] = {
      {"C:\\Oyun", "", "C:\\Oyun"},
      {"C:\\Oyun\\", "", "C:\\Oyun\\"},  // empty: the launcher folder unchanged
      {"C:\\Oyun", "D:\\Metin2\\.\\client\\", "D:\\Metin2\\client"},
      {"C:\\Oyun", "D:/Metin2//x/../y", "D:\\Metin2\\y"},
      {"C:\\Oyun", "\\\\sunucu\\pay\\oyun", "\\\\sunucu\\pay\\oyun"},
      {"C:\\Oyun", "\\\\sunucu\\\\pay", "\\sunucu\\pay"},  // no share name: a rooted path
      {"C:\\Oyun\\Patcher", "..\\Metin2", "C:\\Oyun\\Metin2"},
      {"C:\\Oyun", "..\\..\\..\\x", "C:\\x"},
      {"C:\\Oyun", "client", "C:\\Oyun\\client"},
      {"C:\\Oyun", "\\client", "C:\\Oyun\\client"},
      {"C:\\Oyun", "D:client", "C:\\Oyun\\D:client"},
  };
  for (const auto& d : durumlar) {
    Ayar a;
    a.OyunKlasoru = d.klasor;
    EXPECT_EQ(oyunDizininiBul(d.baslatici, a, true), d.beklenen) << d.klasor;
  }
}

// An empty value returns the launcher folder as given; absolute values are only cleaned, relative
// ones are joined first, and ".." never climbs above "/".
TEST(OyunDizini, PosixKurallari) {
  struct Durum {
    const char* baslatici;
    const char* klasor;
    const char* beklenen;
  } durumlar[] = {
      {"/oyun/patcher", "", "/oyun/patcher"},
      {"/oyun/patcher", "/srv/metin2/./client/", "/srv/metin2/client"},
      {"/oyun/patcher", "../metin2", "/oyun/metin2"},
      {"/oyun", "../../../x", "/x"},
      {"/oyun", "client//a/..", "/oyun/client"},
  };
  for (const auto& d : durumlar) {
    Ayar a;
    a.OyunKlasoru = d.klasor;
    EXPECT_EQ(oyunDizininiBul(d.baslatici, a, false), d.beklenen) << d.klasor;
  }
}

}  // namespace
}  // namespace baslatici
