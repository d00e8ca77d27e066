// Starting programs from tests: run to the end with a time limit, or keep one
// running in the background and read its standard output line by line.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testdestek {

struct SurecSonucu {
  int cikisKodu = -1;      // -1 when it was killed at the limit or could not start
  bool zamanAsimi = false;
  std::string cikti;       // standard output
  std::string hata;        // standard error
};

// Runs program with args in klasor (empty: the current folder) and waits at
// most sinir; a program still running then is killed.
SurecSonucu Calistir(const std::string& program, const std::vector<std::string>& args,
                     const std::string& klasor, std::chrono::milliseconds sinir);

// A program running in the background; killed when the object goes.
class ArkaPlan {
 public:
  ArkaPlan(const std::string& program, const std::vector<std::string>& args, const std::string& klasor);
  ~ArkaPlan();
  ArkaPlan(const ArkaPlan&) = delete;
  ArkaPlan& operator=(const ArkaPlan&) = delete;

  bool basladi() const;
  // The next line of standard output (without its line end), waiting at most
  // sinir; false at the end of output or at the limit.
  bool satirOku(std::string* satir, std::chrono::milliseconds sinir);
  // Waits for the end at most sinir; true with the exit code when it ended.
  bool bekle(std::chrono::milliseconds sinir, int* kod);
  void oldur();
  long pid() const;

 private:
  struct Ic;
  std::unique_ptr<Ic> ic_;
};

// Reads lines of the program's output until one begins with onEk, waiting at
// most sinir for each; the rest of that line, or nullopt when none came (the
// ready line of a server: "PORT: 8081", "URL: http://…").
inline std::optional<std::string> onEkliSatir(ArkaPlan& p, const std::string& onEk, std::chrono::milliseconds sinir) {
  std::string satir;
  while (p.satirOku(&satir, sinir)) {
    if (satir.rfind(onEk, 0) == 0) return satir.substr(onEk.size());
  }
  return std::nullopt;
}

}  // namespace testdestek
