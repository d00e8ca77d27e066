// The fake Sistem that the protection tests are built on: its sequence of
// process lists, its failure switches and its record of calls.
#include "testdestek/sahte_sistem.h"

#include <gtest/gtest.h>

#include "testdestek/destek.h"

namespace {

using koruma::Surec;
using testdestek::SahteSistem;

TEST(SahteSistem, SurecAkisiVeSonlandir) {
  SahteSistem s;
  s.surecAkisi({{}, {{10, "oyun.exe", ""}, {11, "a.exe", ""}}, {{10, "oyun.exe", ""}}});
  std::vector<Surec> l;
  HATA_YOK(s.Surecler(&l));
  EXPECT_TRUE(l.empty());
  HATA_YOK(s.Surecler(&l));
  ASSERT_EQ(l.size(), 2u);
  // Ending a listed process removes it from every later step.
  HATA_YOK(s.Sonlandir(10));
  HATA_YOK(s.Surecler(&l));
  EXPECT_TRUE(l.empty());
  HATA_YOK(s.Surecler(&l));  // past the end: the last step again
  EXPECT_TRUE(l.empty());
  // An identifier no list holds fails like the open of a dead process.
  ortak::Hata h = s.Sonlandir(999);
  EXPECT_FALSE(h.ok());
  EXPECT_TRUE(h.yok());
  EXPECT_EQ(s.sonlandirilanlar(), (std::vector<uint32_t>{10, 999}));
  EXPECT_EQ(s.cagriSayisi(SahteSistem::Islem::Surecler), 4);
}

TEST(SahteSistem, HataAnahtarlari) {
  SahteSistem s;
  s.pencereler({{5, "Baslik"}});
  s.hataVer(SahteSistem::Islem::Pencereler, ortak::Hata::Yeni("erisim engellendi"), 2);
  std::vector<koruma::Pencere> p{{1, "eski"}};
  EXPECT_FALSE(s.Pencereler(&p).ok());
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(s.Pencereler(&p).ok());
  HATA_YOK(s.Pencereler(&p));
  EXPECT_EQ(p.size(), 1u);

  s.hataVer(SahteSistem::Islem::MakineID, ortak::Hata::Yeni("makine kimligi okunamadi"), -1);
  std::string id = "x";
  EXPECT_FALSE(s.MakineID(&id).ok());
  EXPECT_FALSE(s.MakineID(&id).ok());
  EXPECT_EQ(id, "");
  s.hatalariTemizle();
  HATA_YOK(s.MakineID(&id));
  EXPECT_EQ(id, "0123456789abcdef");

  std::vector<koruma::Modul> m;
  s.moduller(7, {{"Oyun.exe", "C:\\Oyun\\Oyun.exe"}});
  HATA_YOK(s.Moduller(7, &m));
  EXPECT_EQ(m.size(), 1u);
  HATA_YOK(s.Moduller(8, &m));
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(s.cagrilar().back(), "Moduller 8");
}

TEST(SahteSistem, KancaCagriNumarasiniAlir) {
  SahteSistem s;
  std::vector<int> gorulen;
  s.surecKancasi([&](int no) {
    gorulen.push_back(no);
    if (no == 1) s.surecler({{3, "yeni.exe", ""}});
  });
  std::vector<Surec> l;
  HATA_YOK(s.Surecler(&l));
  HATA_YOK(s.Surecler(&l));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].Ad, "yeni.exe");
  EXPECT_EQ(gorulen, (std::vector<int>{0, 1}));
}

}  // namespace
