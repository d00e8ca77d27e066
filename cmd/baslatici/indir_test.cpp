/*
 * Drives Motor::indir against a fake patch server that can be switched into failure modes. The
 * tests check how the part file is resumed, restarted, kept or deleted, which Range header went
 * out, which progress counts were reported and which error kinds came back. Each test gets a fresh
 * temporary folder with a pack subfolder and a Motor with a one-second inactivity limit. A helper
 * passes the expected content's size and SHA-256 as the manifest values.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "cmd/baslatici/istemci.h"
#include "cmd/baslatici/motor.h"
#include "internal/ortak/dosya.h"
#include "internal/ortak/kripto.h"
#include "internal/ortak/yol_kodla.h"
#include "testdestek/destek.h"
#include "testdestek/sahte_yama_sunucu.h"

namespace baslatici {
namespace {

using Hal = testdestek::SahteYamaSunucu::Hal;
using namespace std::chrono_literals;

// Deterministic, non-uniform bytes, so a misplaced or repeated chunk changes the digest. Byte i is
// 'A' plus (i*7) mod 53: i=0 gives 'A' and i=8 gives 'D'.
std::string desen(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7) % 53);
  return s;
}

class IndirTest : public ::testing::Test {
 protected:
  testdestek::GeciciDizin dizin;
  testdestek::SahteYamaSunucu sunucu;
  std::unique_ptr<Motor> motor;
  std::vector<int64_t> ilerleme;
  std::string part;

  void SetUp() override {
    motor = std::make_unique<Motor>(dizin.yol(), dizin.altYol("Dorvanix-Patcher"), std::vector<uint8_t>(32), false);
    // A short inactivity limit keeps the stall tests to about a second; the stall test expects at
    // least 900 ms to pass.
    motor->zaman.hareketsizlik = 1000ms;
    part = dizin.altYol("pack/a.epk.yama_part");
    HATA_YOK(ortak::KlasorOlustur(dizin.altYol("pack")));
  }

  // Downloads `yol` (served with `icerik`) into the part file, expecting `beklenen`.
  Hata indir(const std::string& yol, const std::string& beklenen) {
    ilerleme.clear();
    // The path is percent-encoded into the URL, while the raw path goes in as the yol argument.
    return motor->indir(sunucu.taban() + "/dosya/" + ortak::yolKodla(yol), part,
                        [this](int64_t n) { ilerleme.push_back(n); }, yol,
                        static_cast<int64_t>(beklenen.size()), ortak::Sha256Hex(beklenen));
  }
  std::string partIcerik() { return dizin.oku("pack/a.epk.yama_part"); }
  bool partVar() { return ortak::VarMi(part); }
};

TEST_F(IndirTest, KaldigiYerdenDevam) {
  const std::string icerik = desen(100);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  // A 40-byte part file under the 100-byte size, so indir resumes it and asks for bytes=40-.
  dizin.yaz("pack/a.epk.yama_part", icerik.substr(0, 40));
  HATA_YOK(indir("pack/a.epk", icerik));
  ASSERT_EQ(sunucu.istekler().size(), 1u);
  EXPECT_EQ(sunucu.istekler()[0].aralik, "bytes=40-");
  ASSERT_FALSE(ilerleme.empty());
  // The first progress value already counts the 40 kept bytes, so it is at least 41.
  EXPECT_GE(ilerleme.front(), 41);
  EXPECT_EQ(ilerleme.back(), 100);
  EXPECT_EQ(partIcerik(), icerik);
}

TEST_F(IndirTest, AralikYoksayilirsaBastanYazilir) {
  const std::string icerik = desen(400000);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  dizin.yaz("pack/a.epk.yama_part", icerik.substr(0, 40));
  // The server ignores Range and answers 200, so the part file is truncated and rewritten. The
  // first progress value is at most one 131072-byte buffer, which shows the count restarted from
  // zero.
  sunucu.halAyarla(Hal::aralikYok);
  HATA_YOK(indir("pack/a.epk", icerik));
  EXPECT_EQ(sunucu.istekler()[0].aralik, "bytes=40-");
  ASSERT_FALSE(ilerleme.empty());
  EXPECT_LE(ilerleme.front(), 131072);
  EXPECT_EQ(ilerleme.back(), 400000);
  EXPECT_EQ(partIcerik(), icerik);
}

TEST_F(IndirTest, KullanilamayanPartDosyasiSilinir) {
  const std::string icerik = desen(100);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  // An empty part file, one equal to the full size and one larger cannot be resumed. Each is
  // deleted and no Range header is sent.
  const std::string eskiler[] = {"", desen(100), desen(150)};
  for (const std::string& eski : eskiler) {
    dizin.yaz("pack/a.epk.yama_part", eski);
    HATA_YOK(indir("pack/a.epk", icerik));
    EXPECT_EQ(sunucu.istekler().back().aralik, "") << eski.size();
    EXPECT_EQ(partIcerik(), icerik);
  }
}

// With zero size there is no part file to resume and so no Range header. The 200 answer still
// creates an empty part file, which passes the size and digest check.
TEST_F(IndirTest, BosDosya) {
  sunucu.dosyaEkle("pack/a.epk", "");
  HATA_YOK(indir("pack/a.epk", ""));
  EXPECT_EQ(sunucu.istekler()[0].aralik, "");
  EXPECT_TRUE(partVar());
  EXPECT_EQ(partIcerik(), "");
}

TEST_F(IndirTest, YolKodlanir) {
  const std::string icerik = desen(10);
  sunucu.dosyaEkle("yeni klasör/ş.txt", icerik);
  HATA_YOK(indir("yeni klasör/ş.txt", icerik));
  // The space and the non-ASCII UTF-8 bytes are percent-encoded on the wire.
  EXPECT_EQ(sunucu.istekler()[0].hedef, "/dosya/yeni%20klas%C3%B6r/%C5%9F.txt");
}

TEST_F(IndirTest, DogrulamaHatasiPartDosyasiniSiler) {
  const std::string icerik = desen(100);
  struct Durum {
    const char* ad;
    Hal hal;
    std::string sunulan;
    std::string beklenenMetin;
  } durumlar[] = {
      {"ozet farkli", Hal::yanlisBayt, icerik, "dosya dogrulanamadi (boyut 100/100)"},
      {"kisa", Hal::normal, icerik.substr(0, 60), "dosya dogrulanamadi (boyut 60/100)"},
  };
  // A right-sized body with a different digest and a short body both fail verification and delete
  // the part file. Neither is reported as a disk error, and the message shows found/expected
  // bytes, e.g. 60/100.
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    sunucu.dosyaEkle("pack/a.epk", d.sunulan);
    sunucu.halAyarla(d.hal);
    Hata h = indir("pack/a.epk", icerik);
    EXPECT_EQ(h.metin(), d.beklenenMetin);
    EXPECT_FALSE(h.disk());
    EXPECT_FALSE(partVar());
  }
}

TEST_F(IndirTest, FazlaBaytGelinceHemenDurur) {
  const std::string icerik = desen(100);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  // Servers send more than the declared 100 bytes, either a finite excess or without end. The
  // transfer stops at the first chunk that would pass 100, so progress never reports more than 100
  // and the part file goes.
  for (Hal hal : {Hal::fazlaBayt, Hal::sonsuzBayt}) {
    sunucu.halAyarla(hal);
    int64_t enBuyuk = 0;
    Hata h = motor->indir(sunucu.taban() + "/dosya/pack/a.epk", part,
                          [&](int64_t n) { enBuyuk = std::max(enBuyuk, n); }, "pack/a.epk", 100,
                          ortak::Sha256Hex(icerik));
    EXPECT_EQ(h.metin().rfind("dosya dogrulanamadi (boyut ", 0), 0u) << h.metin();
    EXPECT_EQ(h.metin().substr(h.metin().size() - 5), "/100)") << h.metin();
    EXPECT_FALSE(partVar());
    EXPECT_LE(enBuyuk, 100);
  }
  // Also when the excess arrives on a resumed transfer.
  sunucu.halAyarla(Hal::fazlaBayt);
  dizin.yaz("pack/a.epk.yama_part", icerik.substr(0, 40));
  Hata h = indir("pack/a.epk", icerik);
  EXPECT_EQ(h.metin().rfind("dosya dogrulanamadi (boyut ", 0), 0u) << h.metin();
  EXPECT_FALSE(partVar());
}

TEST_F(IndirTest, DuranAktarimPartDosyasiniKorur) {
  const std::string icerik = desen(100000);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  struct Durum {
    Hal hal;
    size_t kalan;
  } durumlar[] = {{Hal::baslikSonrasiDur, 0}, {Hal::ortadaDur, 50000}};
  for (const Durum& d : durumlar) {
    (void)ortak::Sil(part);
    sunucu.halAyarla(d.hal, 1);
    auto t0 = std::chrono::steady_clock::now();
    Hata h = indir("pack/a.epk", icerik);
    auto gecen = std::chrono::steady_clock::now() - t0;
    // A stall ends as a cancellation after roughly the 1000 ms limit, not as a disk error. The
    // bytes received so far stay in the part file: none after a header-only stall and 50000 after
    // a mid-body stall.
    EXPECT_TRUE(h.iptal()) << h.metin();
    EXPECT_FALSE(h.disk());
    EXPECT_GE(gecen, 900ms);
    EXPECT_LT(gecen, 10s);
    EXPECT_EQ(partIcerik(), icerik.substr(0, d.kalan));
  }
  // The next attempt resumes what the stalled one kept.
  HATA_YOK(indir("pack/a.epk", icerik));
  // The resume starts at the 50000 bytes kept by the mid-body stall, the last case in the loop.
  EXPECT_EQ(sunucu.istekler().back().aralik, "bytes=50000-");
  EXPECT_EQ(partIcerik(), icerik);
}

TEST_F(IndirTest, SunucuVeAgHatalariPartDosyasinaDokunmaz) {
  const std::string icerik = desen(100);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  dizin.yaz("pack/a.epk.yama_part", icerik.substr(0, 40));
  sunucu.halAyarla(Hal::durum404, 1);
  EXPECT_EQ(indir("pack/a.epk", icerik).metin(), "sunucu cevabi: 404");
  sunucu.halAyarla(Hal::durum500, 1);
  EXPECT_EQ(indir("pack/a.epk", icerik).metin(), "sunucu cevabi: 500");
  // The 404 and 500 answers return before the part file is opened, so the 40 resumable bytes
  // survive.
  EXPECT_EQ(partIcerik(), icerik.substr(0, 40));

  // A closed address fails as a network error rather than a disk error, and the part file is left
  // as it was.
  Hata h = motor->indir(testdestek::kapaliAdres() + "/dosya/pack/a.epk", part, nullptr, "pack/a.epk", 100,
                        ortak::Sha256Hex(icerik));
  EXPECT_FALSE(h.ok());
  EXPECT_FALSE(h.disk());
  EXPECT_EQ(partIcerik(), icerik.substr(0, 40));
}

TEST_F(IndirTest, DiskHatalari) {
  const std::string icerik = desen(100);
  sunucu.dosyaEkle("pack/a.epk", icerik);
  // A 206 nobody asked for: there is no part file to continue.
  sunucu.halAyarla(Hal::istenmemis206, 1);
  // An unrequested 206 makes indir open the part file in append mode, which does not create it,
  // and that failure comes back as a disk error.
  Hata h = indir("pack/a.epk", icerik);
  EXPECT_TRUE(h.disk()) << h.metin();
  EXPECT_FALSE(partVar());
  // The part file's folder is missing.
  part = dizin.altYol("yok/a.epk.yama_part");
  h = indir("pack/a.epk", icerik);
  EXPECT_TRUE(h.disk()) << h.metin();
}

}  // namespace
}  // namespace baslatici
