// The guard process's own platform pieces: the direct start of the game, the
// form of an absolute game path, appending to the security log and the local
// time of its lines. oyun_windows.cpp and oyun_linux.cpp implement them.
// Thread-safety: every function may be called from any task.
#pragma once

#include <string>

#include "internal/ortak/hata.h"

namespace baslatici {

// True where game paths follow the Windows rules (drive letters, "\" and "/"
// separators); false where they are POSIX paths.
bool windowsYolKurali();

// Starts the program as a new process with no arguments and the folder as its
// working folder (on Linux a Windows ".exe" goes through "wine"). A background
// task waits for the process to end so that its end is collected. Returns the
// error when the process could not be started.
ortak::Hata oyunuDogrudanBaslat(const std::string& program, const std::string& klasor);

// Appends the text to the file in one write, creating it with 0644.
ortak::Hata dosyayaEkle(const std::string& yol, const std::string& metin);

// The local date and time as "YYYY-MM-DD HH:MM:SS".
std::string yerelTarihSaat();

}  // namespace baslatici
