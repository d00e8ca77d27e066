// Sistem: the narrow window through which the game protection looks at the
// computer: running processes, visible windows, a process's modules, ending a
// process and the machine identifier. The checks and the guard receive a
// Sistem& and never call the operating system themselves, so tests give them a
// fake. YeniGercekSistem() returns the real one for this platform.
// Thread-safety: the real implementations may be called from any task;
// Pencereler is serialised internally.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/ortak/hata.h"

namespace koruma {

using ortak::Hata;

// One running process.
struct Surec {
  uint32_t PID = 0;
  std::string Ad;   // executable file name, lower-cased
  std::string Yol;  // full path as the system gives it; empty when unreadable
  bool operator==(const Surec&) const = default;
};

// One visible top-level window with a title.
struct Pencere {
  uint32_t PID = 0;
  std::string Baslik;
  bool operator==(const Pencere&) const = default;
};

// One module loaded into a process.
struct Modul {
  std::string Ad;
  std::string Yol;
  bool operator==(const Modul&) const = default;
};

class Sistem {
 public:
  virtual ~Sistem() = default;
  // 16 lower-case hex characters, stable across calls, runs and processes.
  // Error "makine kimligi okunamadi" when nothing can be read.
  virtual Hata MakineID(std::string* id) = 0;
  // Modules of the process in the system's order. On error the list is empty.
  virtual Hata Moduller(uint32_t pid, std::vector<Modul>* liste) = 0;
  // Visible top-level windows with a title of 1 to 512 characters.
  virtual Hata Pencereler(std::vector<Pencere>* liste) = 0;
  // Ends the process at once with exit code 1.
  virtual Hata Sonlandir(uint32_t pid) = 0;
  // All processes in the system's order.
  virtual Hata Surecler(std::vector<Surec>* liste) = 0;
};

// The real implementation for this platform ("gercek"). On Windows: toolhelp
// snapshots, the path query with the limited-information right, EnumWindows,
// TerminateProcess with exit code 1, and an identifier hashed from the machine
// GUID and the system volume's serial. On Linux: /proc (names from the
// executable's file name, else the kernel's short name), /proc/PID/maps (each
// mapped file once, in order), the X server's windows when DISPLAY reaches one
// (else an empty list), SIGKILL (identifier 0 and those above INT_MAX are
// refused: kill() would read them as process groups), and an identifier hashed
// from /etc/machine-id.
std::shared_ptr<Sistem> YeniGercekSistem();

// A modal warning box on top of all windows; returns when the user closes it.
// Windows: MessageBoxW with MB_OK | MB_ICONWARNING | MB_SETFOREGROUND |
// MB_TOPMOST. Linux: zenity or kdialog when a display is there, else one line
// on standard error.
void MesajKutusu(const std::string& baslik, const std::string& metin);

}  // namespace koruma
