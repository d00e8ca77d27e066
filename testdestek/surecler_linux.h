// Finding processes through /proc, for Linux tests whose programs outlive the
// process that started them (a restarted launcher, a patch server the launcher
// started): the test ends them by what they run or where they work.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testdestek {

enum class SurecBagi {
  Program,         // the executable lies in the folder
  CalismaKlasoru,  // the working folder is the folder
};

inline std::vector<pid_t> klasordekiSurecler(const std::string& klasor, SurecBagi bag) {
  namespace fs = std::filesystem;
  std::vector<pid_t> s;
  std::error_code ec;
  for (const auto& g : fs::directory_iterator("/proc", ec)) {
    std::string ad = g.path().filename();
    if (ad.empty() || ad[0] < '1' || ad[0] > '9') continue;
    std::error_code ec2;
    fs::path hedef = fs::read_symlink(g.path() / (bag == SurecBagi::Program ? "exe" : "cwd"), ec2);
    if (ec2) continue;
    bool uygun = bag == SurecBagi::Program ? hedef.string().rfind(klasor + "/", 0) == 0 : hedef == fs::path(klasor);
    if (uygun) s.push_back(static_cast<pid_t>(std::stol(ad)));
  }
  return s;
}

}  // namespace testdestek
