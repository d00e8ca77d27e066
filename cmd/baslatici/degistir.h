// degistir: moves the finished part files of an update run into the game folder
// as one unit. Either every destination gets its new content, or, when one move
// fails (the game or another program holds a file open), every destination
// already changed gets its old content back and the failure is returned. Old
// content waits under "<destination>.yama_eski" and is deleted only when all
// moves have succeeded.
// Thread-safety: takes no lock; touches only files of the game folder.
#pragma once

#include <string>
#include <vector>

#include "internal/ortak/hata.h"
#include "internal/ortak/manifest.h"

namespace baslatici {

// One destination handled so far.
struct cift {
  std::string hedef;     // game folder joined with the manifest path
  std::string eski;      // hedef + ".yama_eski", "" when hedef did not exist
  bool yeniVar = false;  // the new content is at hedef
};

// REQUIRES: girisler.size() == partlar.size(); part file i holds entry i.
// Success: every part file is at its destination, no backup remains.
// Failure: the rename's error; destinations as before the call; part files of
// the entries not reached (and of the failing one) stay.
ortak::Hata degistir(const std::string& oyunDizin, const std::vector<ortak::Dosya>& girisler,
                     const std::vector<std::string>& partlar);

}  // namespace baslatici
