/*
 * Runs degistir in a temporary game folder in three cases. In the first, every entry is swapped in
 * and neither part files nor backups are left behind. In the second, a missing part file makes the
 * swap roll back. The third checks that a manifest path written with "/" is joined using the
 * platform separator.
 */
#include "cmd/baslatici/degistir.h"

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

TEST(Degistir, HepsiYerlesirYedekKalmaz) {
  testdestek::GeciciDizin d;
  d.yaz("a.txt", "eski a");
  d.yaz("pack/b.epk", "eski b");
  // A backup left by an interrupted swap: degistir deletes it before moving b.epk aside, so the
  // swap still succeeds and no backup remains.
  d.yaz("pack/b.epk.yama_eski", "yarim kalmis onceki degisim");
  (void)ortak::KlasorOlustur(d.altYol("yeni klasor"));
  // Size and digest stay 0 and "" because degistir reads only Yol from each entry.
  std::vector<ortak::Dosya> girisler = {{"a.txt", 0, ""}, {"pack/b.epk", 0, ""}, {"yeni klasor/c.txt", 0, ""}};
  std::vector<std::string> partlar;
  for (const auto& g : girisler) partlar.push_back(d.yaz(g.Yol + ".yama_part", "yeni " + g.Yol));
  // Success means every part file was renamed onto its destination and each backup taken on the
  // way was deleted.
  HATA_YOK(degistir(d.yol(), girisler, partlar));
  for (const auto& g : girisler) {
    EXPECT_EQ(d.oku(g.Yol), "yeni " + g.Yol);
    EXPECT_FALSE(ortak::VarMi(d.altYol(g.Yol + ".yama_part")));
    EXPECT_FALSE(ortak::VarMi(d.altYol(g.Yol + ".yama_eski")));
  }
}

// Order traced: a.txt is backed up and replaced, b.txt is placed without a backup, and c.txt is
// backed up before its part rename fails. The roll back then undoes c, b and a, in that order.
TEST(Degistir, PartDosyasiTasinamazsaHepsiGeriAlinir) {
  testdestek::GeciciDizin d;
  d.yaz("a.txt", "eski a");
  // b.txt did not exist before; c.txt's part file is missing, so its move fails.
  std::vector<ortak::Dosya> girisler = {{"a.txt", 0, ""}, {"b.txt", 0, ""}, {"c.txt", 0, ""}};
  d.yaz("c.txt", "eski c");
  std::vector<std::string> partlar = {d.yaz("a.txt.yama_part", "yeni a"), d.yaz("b.txt.yama_part", "yeni b"),
                                      d.altYol("c.txt.yama_part")};
  ortak::Hata h = degistir(d.yol(), girisler, partlar);
  EXPECT_FALSE(h.ok());
  // The error returned is the failing rename's own, not one made by the roll back.
  EXPECT_NE(h.metin().find("rename"), std::string::npos) << h.metin();
  EXPECT_EQ(d.oku("a.txt"), "eski a");
  EXPECT_FALSE(ortak::VarMi(d.altYol("b.txt")));  // new file deleted again, no backup involved
  EXPECT_EQ(d.oku("c.txt"), "eski c");            // restored from its backup
  for (const char* y : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_FALSE(ortak::VarMi(d.altYol(std::string(y) + ".yama_eski"))) << y;
  }
  // The parts of a and b were moved onto their destinations and deleted there by the roll back, so
  // they are gone as well.
  EXPECT_FALSE(ortak::VarMi(partlar[0]));
  EXPECT_FALSE(ortak::VarMi(partlar[1]));
}

TEST(Degistir, HedefYoluPlatformAyiriciylaBirlesir) {
  testdestek::GeciciDizin d;
  d.yaz("x/y/z.bin.yama_part", "yeni");
  std::vector<ortak::Dosya> girisler = {{"x/y/z.bin", 0, ""}};
  HATA_YOK(degistir(d.yol(), girisler, {d.altYol("x/y/z.bin.yama_part")}));
  EXPECT_EQ(d.oku("x/y/z.bin"), "yeni");
  // Every "/" in the manifest path becomes YolAyirici(), whichever separator the platform uses.
  EXPECT_EQ(ortak::YolBirlestir("C:\\Oyun", "x/y/z.bin"),
            std::string("C:\\Oyun") + ortak::YolAyirici() + "x" + ortak::YolAyirici() + "y" +
                ortak::YolAyirici() + "z.bin");
}

}  // namespace
}  // namespace baslatici
