// Helpers shared by every test program: a scoped temporary folder, paths of the
// built programs, and assertions for the error type.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "internal/ortak/hata.h"

namespace testdestek {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class GeciciDizin {
 public:
  GeciciDizin();
  ~GeciciDizin();
  GeciciDizin(const GeciciDizin&) = delete;
  GeciciDizin& operator=(const GeciciDizin&) = delete;

  const std::string& yol() const { return yol_; }
  // yol() joined with a relative path ("/" separators allowed).
  std::string altYol(std::string_view goreli) const;
  // Writes a file (making its folders); returns its path.
  std::string yaz(std::string_view goreli, std::string_view icerik) const;
  // The file's content, or "<yok>" when it cannot be read.
  std::string oku(std::string_view goreli) const;

 private:
  std::string yol_;
};

// Path of a program built into the build's bin folder ("Dorvanix-Patcher",
// "YamaSunucu"), with the platform's executable suffix.
std::string programYolu(std::string_view ad);

// The repository's source folder and the build folder.
std::string kaynakDizini();
std::string derlemeDizini();

// The development key pair (hex), as the build carries it.
std::string gelistirmeAcikAnahtar();
std::string gelistirmeGizliAnahtar();

}  // namespace testdestek

// Passes when the error is success; prints the error otherwise.
#define HATA_YOK(ifade)                                              \
  do {                                                               \
    ::ortak::Hata _h = (ifade);                                      \
    ASSERT_TRUE(_h.ok()) << #ifade << ": " << _h.metin();            \
  } while (0)
#define BEKLE_HATA_YOK(ifade)                                        \
  do {                                                               \
    ::ortak::Hata _h = (ifade);                                      \
    EXPECT_TRUE(_h.ok()) << #ifade << ": " << _h.metin();            \
  } while (0)
