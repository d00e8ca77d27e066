// Client preparation: the four account files in "pack", created when missing
// and emptied when they hold only the separators.
#include "cmd/baslatici/hazirlik.h"

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "internal/ortak/gunluk.h"
#include "testdestek/destek.h"

namespace baslatici {
namespace {

struct Durum_ {
  const char* ad;
  std::vector<std::pair<std::string, std::string>> once;  // files before, "" folder name = folder only
  std::vector<std::string> sonra;                          // content of hesap1..4 afterwards ("<yok>" = absent)
  std::vector<std::string> satirlar;                       // log lines, in order
};

TEST(IstemciHazirlaTest, Durumlar) {
  const std::vector<Durum_> durumlar = {
      {"pack yok", {}, {"<yok>", "<yok>", "<yok>", "<yok>"}, {}},
      {"pack bir dosya", {{"pack", "x"}}, {"<yok>", "<yok>", "<yok>", "<yok>"}, {}},
      {"bos pack",
       {{"pack/", ""}},
       {"", "", "", ""},
       {"pack/hesap1.cfg yoktu, bos olarak olusturuldu", "pack/hesap2.cfg yoktu, bos olarak olusturuldu",
        "pack/hesap3.cfg yoktu, bos olarak olusturuldu", "pack/hesap4.cfg yoktu, bos olarak olusturuldu"}},
      {"bos hesaplar temizlenir, digerleri kalir",
       {{"pack/hesap1.cfg", "|||"}, {"pack/hesap2.cfg", "|||\n"}, {"pack/hesap3.cfg", ""},
        {"pack/hesap4.cfg", "ali|sifre|1|"}},
       {"", "|||\n", "", "ali|sifre|1|"},
       {}},
      {"karisik",
       {{"pack/hesap2.cfg", "|||"}, {"pack/hesap4.cfg", "a|b|c|d"}},
       {"", "", "", "a|b|c|d"},
       {"pack/hesap1.cfg yoktu, bos olarak olusturuldu", "pack/hesap3.cfg yoktu, bos olarak olusturuldu"}},
  };
  for (const auto& c : durumlar) {
    SCOPED_TRACE(c.ad);
    testdestek::GeciciDizin dizin;
    for (const auto& [yol, icerik] : c.once) {
      if (yol.back() == '/') {
        HATA_YOK(ortak::KlasorOlustur(dizin.altYol(yol.substr(0, yol.size() - 1))));
      } else {
        dizin.yaz(yol, icerik);
      }
    }
    ortak::GunlukYakalayici g;
    istemciHazirla(dizin.yol());
    for (int i = 0; i < 4; ++i) {
      std::string ad = "pack/hesap" + std::to_string(i + 1) + ".cfg";
      if (ortak::KlasorMu(dizin.altYol("pack"))) {
        EXPECT_EQ(dizin.oku(ad), c.sonra[i]) << ad;
      } else {
        EXPECT_FALSE(ortak::VarMi(dizin.altYol(ad))) << ad;
      }
    }
    EXPECT_EQ(g.satirlar(), c.satirlar);
  }
}

// A file that cannot be read is logged and left alone; the others go on.
TEST(IstemciHazirlaTest, OkunamayanDosya) {
  testdestek::GeciciDizin dizin;
  HATA_YOK(ortak::KlasorOlustur(dizin.altYol("pack/hesap1.cfg")));
  ortak::GunlukYakalayici g;
  istemciHazirla(dizin.yol());
  EXPECT_TRUE(ortak::KlasorMu(dizin.altYol("pack/hesap1.cfg")));
  std::vector<std::string> s = g.satirlar();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].rfind("hesap1.cfg okunamadi: ", 0), 0u) << s[0];
  EXPECT_EQ(s[3], "pack/hesap4.cfg yoktu, bos olarak olusturuldu");
}

}  // namespace
}  // namespace baslatici
