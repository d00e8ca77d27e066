// SahteOyun: stands in for the game client (and, under another name, for a
// forbidden tool) in the guard's end-to-end tests. It takes no arguments, runs
// in its working folder until a file named "kapat" appears there, at most two
// minutes, and ends with code 0.
#include <chrono>
#include <filesystem>
#include <thread>

int main() {
  for (int i = 0; i < 1200; ++i) {
    std::error_code ec;
    if (std::filesystem::exists("kapat", ec)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}
