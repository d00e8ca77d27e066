// The fuzz targets' check: a broken promise ends the run (so libFuzzer keeps the
// input) and names the file and line of the promise.
#pragma once

#include <cstdio>
#include <cstdlib>

#define gerekli(kosul) ::gerekliSatir((kosul), __FILE__, __LINE__)

inline void gerekliSatir(bool kosul, const char* dosya, int satir) {
  if (!kosul) {
    std::fprintf(stderr, "ihlal: %s:%d\n", dosya, satir);
    std::abort();
  }
}
