// Test helpers for the process helpers and owner mode: environment variables
// set for one test, the stand-in program (tools/sahteprogram) copied under any
// name with its steps, and waiting for a condition.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testdestek/destek.h"

namespace testdestek {

// Sets (or with nullopt removes) an environment variable of this process and
// puts the earlier value back when it goes.
class OrtamDegiskeni {
 public:
  OrtamDegiskeni(std::string ad, std::optional<std::string> deger);
  ~OrtamDegiskeni();
  OrtamDegiskeni(const OrtamDegiskeni&) = delete;
  OrtamDegiskeni& operator=(const OrtamDegiskeni&) = delete;

 private:
  std::string ad_;
  std::optional<std::string> eski_;
};

// Copies the stand-in program to goreliAd inside the folder (the platform's
// executable suffix added) and writes its steps file beside it (one line per
// case: "FIRST|step|step..."). Returns the copy's full path.
std::string sahteProgramKur(const GeciciDizin& dizin, const std::string& goreliAd,
                            const std::vector<std::string>& satirlar);

// The stand-in program itself, whose steps come from its arguments.
std::string sahteProgram();

// One invocation recorded by the step "kayit:": working folder and arguments.
struct Kayit {
  std::string dizin;
  std::vector<std::string> argumanlar;
};
// Every invocation recorded in the file, in order (none when it is missing).
std::vector<Kayit> kayitlariOku(const std::string& yol);

// Polls kosul every 20 ms until it holds or the limit passes; its last answer.
bool bekleKadar(const std::function<bool()>& kosul, std::chrono::milliseconds sinir);

}  // namespace testdestek
