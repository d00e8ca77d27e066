// The five-entry roll back case of degistir, shared by the Linux and the Windows
// test files; each makes the third destination immovable in its own way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/baslatici/degistir.h"
#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"

namespace baslatici {

// engelle(hedef) must make moving the destination away fail until the returned
// function is called.
inline void besGirisGeriAlinir(const std::function<std::function<void()>(const std::string& hedef)>& engelle) {
  testdestek::GeciciDizin d;
  std::vector<ortak::Dosya> girisler;
  std::vector<std::string> partlar;
  for (int i = 1; i <= 5; ++i) {
    std::string yol = "data/d" + std::to_string(i) + ".epk";
    girisler.push_back({yol, 3, ""});
    d.yaz(yol, "eski" + std::to_string(i));
    partlar.push_back(d.yaz(yol + ".yama_part", "yeni" + std::to_string(i)));
  }
  std::function<void()> birak = engelle(d.altYol("data/d3.epk"));
  ortak::Hata h = degistir(d.yol(), girisler, partlar);
  birak();
  EXPECT_FALSE(h.ok());
  for (int i = 1; i <= 5; ++i) {
    std::string yol = "data/d" + std::to_string(i) + ".epk";
    SCOPED_TRACE(yol);
    EXPECT_EQ(d.oku(yol), "eski" + std::to_string(i));
    if (i != 3) {
      EXPECT_FALSE(ortak::VarMi(d.altYol(yol + ".yama_eski")));
    }
    if (i <= 2) {
      EXPECT_FALSE(ortak::VarMi(partlar[i - 1]));
    } else {
      EXPECT_EQ(d.oku(yol + ".yama_part"), "yeni" + std::to_string(i));
    }
  }
}

}  // namespace baslatici
