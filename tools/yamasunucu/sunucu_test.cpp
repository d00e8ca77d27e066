/*
 * Runs the server on a patch folder through the SunucuOrtami fixture and checks each endpoint end
 * to end. The tests cover manifest content and refresh after edits, whole, ranged and HEAD
 * downloads, the launcher, escapes from the folder, a file altered behind the server's back,
 * methods, reports and parallel downloads. The last test calls aralikCoz directly on a 100-byte
 * size.
 */
#include "tools/yamasunucu/sunucu.h"

#include <thread>

#include <gtest/gtest.h>

#include "internal/ortak/json.h"
#include "internal/ortak/yol_kodla.h"
#include "tools/yamasunucu/test_ortam.h"

namespace yamasunucu {
namespace {

using SunucuTest = SunucuOrtami;

TEST_F(SunucuTest, ManifestImzaliVeKlasoruYansitir) {
  // Only one game file is written, yet two entries are expected, so the fixture's folder already
  // holds another; b.bin is expected in second place.
  d.yaz("YAMA/oyun/alt/b.bin", std::string(1000, 'b'));
  d.yaz("YAMA/haberler.txt", "Yeni harita açıldı\n");
  baslat();
  auto c = iste("/manifest");
  ASSERT_EQ(c.durum, 200);
  EXPECT_EQ(c.baslik["content-type"], "application/json");
  ortak::Manifest m;
  ASSERT_TRUE(zarfCoz(c.govde, &m));
  EXPECT_EQ(m.Surum, "1.0");
  EXPECT_EQ(m.Haberler, std::vector<std::string>{"Yeni harita açıldı"});
  ASSERT_EQ(m.Dosyalar.size(), 2u);
  // The manifest path is relative to YAMA/oyun and uses "/" as its separator.
  EXPECT_EQ(m.Dosyalar[1], (ortak::Dosya{"alt/b.bin", 1000, ortak::Sha256Hex(std::string(1000, 'b'))}));
}

// The owner edits the folder while the server runs; the next manifest request
// sees every change and carries a fresh valid signature.
TEST_F(SunucuTest, KlasorDegisinceManifestYenilenir) {
  d.yaz("YAMA/oyun/silinecek.txt", "x");
  baslat();
  ortak::Manifest once = manifest();
  ASSERT_EQ(once.Dosyalar.size(), 2u);

  d.yaz("YAMA/oyun/a.txt", "merhaba dunya");
  HATA_YOK(ortak::Sil(d.altYol("YAMA/oyun/silinecek.txt")));
  d.yaz("YAMA/sil.txt", "silinecek.txt\n");
  d.yaz("YAMA/haberler.txt", "Bakım bitti\n");
  d.yaz("YAMA/yasak.txt", "pencere|hile menusu\n");
  d.yaz("YAMA/surum.txt", "1.1\n");
  // No pause is needed between the edits and this request, because /manifest rescans the folder
  // before it answers.
  ortak::Manifest sonra = manifest();
  EXPECT_EQ(sonra.Surum, "1.1");
  ASSERT_EQ(sonra.Dosyalar.size(), 1u);
  EXPECT_EQ(sonra.Dosyalar[0], (ortak::Dosya{"a.txt", 13, ortak::Sha256Hex("merhaba dunya")}));
  EXPECT_EQ(sonra.Sil, std::vector<std::string>{"silinecek.txt"});
  EXPECT_EQ(sonra.Haberler, std::vector<std::string>{"Bakım bitti"});
  ASSERT_TRUE(sonra.Yasak.has_value());
  EXPECT_EQ(*sonra.Yasak, std::vector<std::string>{"pencere|hile menusu"});
  // The deleted file is gone from the manifest, so it is no longer served.
  EXPECT_EQ(iste("/dosya/silinecek.txt").durum, 404);
  EXPECT_EQ(iste("/dosya/a.txt").govde, "merhaba dunya");
}

TEST_F(SunucuTest, DosyaTamamiVeAraligi) {
  std::string icerik;
  // 700000 bytes is more than kParca (262144), so a whole download takes three chunks.
  for (int i = 0; i < 700000; ++i) icerik += static_cast<char>('a' + i % 26);
  d.yaz("YAMA/oyun/klasör adı/büyük dosya.bin", icerik);
  baslat();
  // Spaces and non-ASCII names must survive yolKodla on the client and dosyaYolu on the server.
  std::string hedef = "/dosya/" + ortak::yolKodla("klasör adı/büyük dosya.bin");

  auto tam = iste(hedef);
  ASSERT_EQ(tam.durum, 200);
  EXPECT_EQ(tam.govde, icerik);
  EXPECT_EQ(tam.baslik["accept-ranges"], "bytes");

  auto parca = iste(hedef, {{"Range", "bytes=40-"}});
  ASSERT_EQ(parca.durum, 206);
  EXPECT_EQ(parca.govde, icerik.substr(40));
  // The header's end is inclusive: the last byte of a 700000-byte file is 699999.
  EXPECT_EQ(parca.baslik["content-range"], "bytes 40-699999/700000");

  auto ara = iste(hedef, {{"Range", "bytes=10-19"}});
  ASSERT_EQ(ara.durum, 206);
  EXPECT_EQ(ara.govde, icerik.substr(10, 10));

  // A start equal to the size cannot be satisfied, so the answer is 416 with the real size.
  auto sonu = iste(hedef, {{"Range", "bytes=700000-"}});
  EXPECT_EQ(sonu.durum, 416);
  EXPECT_EQ(sonu.baslik["content-range"], "bytes */700000");

  // A range the server does not take apart is ignored: the whole file.
  EXPECT_EQ(iste(hedef, {{"Range", "bytes=0-1,5-9"}}).govde, icerik);

  auto bas = iste(hedef, {}, "HEAD");
  EXPECT_EQ(bas.durum, 200);
  EXPECT_EQ(bas.baslik["content-length"], "700000");
  EXPECT_TRUE(bas.govde.empty());
}

TEST_F(SunucuTest, BosDosya) {
  // A zero-length file skips the chunk loop and is sent as 200 with an empty body.
  d.yaz("YAMA/oyun/bos", "");
  baslat();
  auto c = iste("/dosya/bos");
  EXPECT_EQ(c.durum, 200);
  EXPECT_EQ(c.govde, "");
}

TEST_F(SunucuTest, Baslatici) {
  baslat();
  EXPECT_EQ(iste("/baslatici").durum, 404) << "baslatici yokken";
  d.yaz("YAMA/baslatici/Dorvanix-Patcher.exe", "MZ yeni baslatici");
  // /baslatici reads the last built manifest without a rescan, so a manifest is requested first to
  // pick up the new launcher.
  ortak::Manifest m = manifest();
  ASSERT_TRUE(m.Baslatici.has_value());
  auto c = iste("/baslatici");
  ASSERT_EQ(c.durum, 200);
  EXPECT_EQ(c.govde, "MZ yeni baslatici");
  EXPECT_EQ(ortak::Sha256Hex(c.govde), m.Baslatici->Sha256);
}

// Every way out of the game-files folder is refused and nothing outside it is
// sent. "gizli" marks the content that must never come back.
TEST_F(SunucuTest, KlasorDisinaCikilamaz) {
  // gizli.txt lies in YAMA, outside the game-files folder YAMA/oyun; disari.txt lies outside YAMA
  // altogether.
  d.yaz("YAMA/gizli.txt", "gizli");
  d.yaz("YAMA/oyun/alt/x.txt", "x");
  d.yaz("disari.txt", "gizli");
  baslat();
  struct Durum {
    const char* ad;
    std::string hedef;
  } durumlar[] = {
      {"iki nokta", "/dosya/../gizli.txt"},
      {"alt klasorden iki nokta", "/dosya/alt/../../gizli.txt"},
      {"kodlu iki nokta", "/dosya/%2e%2e/gizli.txt"},
      {"kodlu buyuk harf", "/dosya/%2E%2E%2Fgizli.txt"},
      {"kodlu ayirici", "/dosya/alt%2F..%2F..%2Fdisari.txt"},
      {"mutlak yol", "/dosya//etc/passwd"},
      {"kodlu mutlak yol", "/dosya/%2Fetc%2Fpasswd"},
      {"mutlak yol (gecici klasor)", "/dosya/" + ortak::yolKodla(d.altYol("disari.txt").substr(1))},
      {"surucu harfi", "/dosya/C:%5CWindows%5Cwin.ini"},
      {"ters bolu", "/dosya/..%5Cgizli.txt"},
      {"ters bolu duz", "/dosya/alt\\x.txt"},
      {"nokta", "/dosya/./a.txt"},
      {"bos bolum", "/dosya/alt//x.txt"},
      {"bos", "/dosya/"},
      {"cok uzun", "/dosya/" + std::string(300, 'a')},
      {"sifir bayt", "/dosya/a.txt%00.png"},
      {"bozuk kodlama", "/dosya/%zz"},
      {"listelenmemis", "/dosya/yok.txt"},
  };
  for (const auto& c : durumlar) {
    auto cevap = iste(c.hedef);
    // 400 comes from dosyaYolu; 404 comes from the manifest lookup or from iceride.
    EXPECT_TRUE(cevap.durum == 400 || cevap.durum == 404) << c.ad << ": " << cevap.durum;
    EXPECT_EQ(cevap.govde.find("gizli\n"), std::string::npos) << c.ad;
    EXPECT_NE(cevap.govde, "gizli") << c.ad;
  }
  // A real path inside the folder is still served, so the refusals above are not blanket refusals.
  EXPECT_EQ(iste("/dosya/alt/x.txt").govde, "x");
}

// A file altered after its digest was taken, keeping size and stamp: the
// launcher's check fails on what it gets, and the server notices while sending
// it, so the next manifest carries the new digest.
TEST_F(SunucuTest, DegistirilmisDosyaSonrakiManifestteDuzelir) {
  d.yaz("YAMA/oyun/b.bin", "asil icerik!");
  baslat();
  ortak::Manifest once = manifest();
  // Both contents are 12 bytes long. Putting the old stamp back leaves size and time unchanged, so
  // only the whole-file digest taken during the send can notice the change.
  auto zaman = std::filesystem::last_write_time(ortak::YolDan(d.altYol("YAMA/oyun/b.bin")));
  d.yaz("YAMA/oyun/b.bin", "bozuk icerik");
  zamanAyarla(d.altYol("YAMA/oyun/b.bin"), zaman);

  auto c = iste("/dosya/b.bin");
  ASSERT_EQ(c.durum, 200);
  // The first download still carries the altered bytes; only the next manifest is corrected.
  EXPECT_NE(ortak::Sha256Hex(c.govde), once.Dosyalar[1].Sha256) << "indirilen manifestle uyusmamali";
  ortak::Manifest sonra = manifest();
  EXPECT_EQ(sonra.Dosyalar[1].Sha256, ortak::Sha256Hex("bozuk icerik"));
  EXPECT_EQ(ortak::Sha256Hex(iste("/dosya/b.bin").govde), sonra.Dosyalar[1].Sha256);
}

TEST_F(SunucuTest, YontemVeBilinmeyenYol) {
  baslat();
  // Wrong methods get 405 before any path lookup, even for a file that does not exist.
  EXPECT_EQ(iste("/manifest", {}, "POST", "x").durum, 405);
  EXPECT_EQ(iste("/rapor").durum, 405);
  EXPECT_EQ(iste("/dosya/a.txt", {}, "DELETE").durum, 405);
  EXPECT_EQ(iste("/").durum, 404);
  // "/manifest.json" is neither the exact path nor "/manifest?", so it gets 404.
  EXPECT_EQ(iste("/manifest.json").durum, 404);
}

TEST_F(SunucuTest, Raporlar) {
  baslat();
  std::string dosya = ortak::YolBirlestir(klasor, kRaporDosyasi);
  auto c = iste("/rapor", {{"Content-Type", "application/json"}}, "POST",
                R"({"id":"0123456789abcdef","tur":"surec","ad":"cheat<engine>.exe","sv":"1.0"})");
  EXPECT_EQ(c.durum, 200);
  std::string satir;
  HATA_YOK(ortak::DosyaOku(dosya, &satir));
  ASSERT_FALSE(satir.empty());
  EXPECT_EQ(satir.back(), '\n');
  auto j = ortak::JsonOku(satir);
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ((*j)["adres"], "127.0.0.1");
  EXPECT_EQ((*j)["id"], "0123456789abcdef");
  EXPECT_EQ((*j)["tur"], "surec");
  EXPECT_EQ((*j)["ad"], "cheat<engine>.exe");
  EXPECT_EQ((*j)["sv"], "1.0");
  // The server adds a "zaman" field that the client did not send.
  EXPECT_FALSE((*j)["zaman"].get<std::string>().empty());

  struct Durum {
    const char* ad;
    std::string govde;
    int durum;
  } bozuklar[] = {
      {"JSON degil", "id=1", 400},
      {"dizi", "[]", 400},
      {"id eksik", R"({"tur":"surec","ad":"x","sv":"1.0"})", 400},
      {"id sayi", R"({"id":12,"tur":"surec","ad":"x","sv":"1.0"})", 400},
      {"id bos", R"({"id":"","tur":"surec","ad":"x","sv":"1.0"})", 400},
      {"bos govde", "", 400},
      {"yarim JSON", R"({"id":"0123456789abcdef")", 400},
      {"4 KiB ustu", R"({"id":"0123456789abcdef","tur":"surec","ad":")" + std::string(5000, 'x') + R"(","sv":"1"})",
       413},
  };
  for (const auto& b : bozuklar) {
    EXPECT_EQ(iste("/rapor", {{"Content-Type", "application/json"}}, "POST", b.govde).durum, b.durum) << b.ad;
  }
  std::string sonra;
  HATA_YOK(ortak::DosyaOku(dosya, &sonra));
  // Refused reports must leave the file byte for byte as it was.
  EXPECT_EQ(sonra, satir) << "bozuk raporlar dosyayi degistirmemeli";

  // Keys in other letter case are read; unknown keys are not written.
  EXPECT_EQ(iste("/rapor", {}, "POST", R"({"ID":"fedcba9876543210","Tur":"dll","AD":"x.dll","sv":"1.0","ek":1})").durum,
            200);
  HATA_YOK(ortak::DosyaOku(dosya, &sonra));
  EXPECT_NE(sonra.find("\"id\":\"fedcba9876543210\""), std::string::npos);
  EXPECT_EQ(sonra.find("\"ek\""), std::string::npos);
}

TEST_F(SunucuTest, AyniAndaBirCokIndirme) {
  // A varied byte pattern over 3 MiB, so a chunk that is lost, repeated or misplaced in any of the
  // 16 parallel downloads changes its digest.
  std::string icerik(3 << 20, '\0');
  for (size_t i = 0; i < icerik.size(); ++i) icerik[i] = static_cast<char>(i * 7919 % 251);
  d.yaz("YAMA/oyun/paket.bin", icerik);
  baslat();
  std::string beklenen = ortak::Sha256Hex(icerik);
  std::vector<std::string> ozetler(16);
  std::vector<std::thread> isler;
  for (int i = 0; i < 16; ++i) {
    isler.emplace_back([&, i] { ozetler[i] = ortak::Sha256Hex(iste("/dosya/paket.bin").govde); });
  }
  for (auto& t : isler) t.join();
  for (const auto& o : ozetler) EXPECT_EQ(o, beklenen);
}

// Every case uses a 100-byte file; bas and son are checked only when the result is 1.
TEST(SunucuYardimciTest, AralikCoz) {
  struct Durum {
    const char* deger;
    int sonuc;
    uint64_t bas, son;
  } durumlar[] = {
      {"bytes=0-", 1, 0, 100},      {"bytes=40-", 1, 40, 100},   {"bytes=99-", 1, 99, 100},
      {"bytes=100-", 2, 0, 0},      {"bytes=10-19", 1, 10, 20},  {"bytes=10-1000", 1, 10, 100},
      {"bytes=-5", 0, 0, 0},        {"bytes=5-1", 0, 0, 0},      {"bytes=1-2,4-5", 0, 0, 0},
      {"items=1-", 0, 0, 0},        {"bytes=x-", 0, 0, 0},       {"bytes=", 0, 0, 0},
  };
  for (const auto& c : durumlar) {
    uint64_t bas = 0, son = 0;
    EXPECT_EQ(aralikCoz(c.deger, 100, &bas, &son), c.sonuc) << c.deger;
    if (c.sonuc == 1) {
      EXPECT_EQ(bas, c.bas) << c.deger;
      EXPECT_EQ(son, c.son) << c.deger;
    }
  }
}

}  // namespace
}  // namespace yamasunucu
