// Owner mode: the server side on the owner's computer. The engine's operations
// (Motor::sahipBaslat, sahipYama, sahipVM, sunucuAyarla, oyunSunucusuGorevi)
// live in sahip.cpp; this header holds the helpers they use: the TCP probes,
// the file test, the patch server folder and the search for VirtualBox's tool.
// Thread-safety: no shared state; every function may be called from any task.
#pragma once

#include <chrono>
#include <string>

namespace baslatici {

// Whether a TCP connection to adres ("host:port") opens within sinir. The
// connection is closed at once.
bool portAcik(const std::string& adres, std::chrono::milliseconds sinir);

// Whether the game server at adres is ready: the connection opens within
// baglanma, and then either a byte arrives or the connection stays open and
// silent until the read deadline okuma. A peer that closes or resets the
// connection is not ready.
bool oyunPortuHazir(const std::string& adres, std::chrono::milliseconds baglanma = std::chrono::seconds(2),
                    std::chrono::milliseconds okuma = std::chrono::seconds(2));

// True when the path exists and is not a folder.
bool fileVar(const std::string& yol);

// The patch server folder: sahipYama joined to the launcher folder when it is
// not absolute, then cleaned.
std::string yamaKlasoru(const std::string& ayarDizin, const std::string& sahipYama);

// Full path of VirtualBox's tool VBoxManage, "" when it cannot be found.
// Windows: the installer's folder ("VBOX_MSI_INSTALL_PATH"), then "Oracle\VirtualBox"
// under "ProgramFiles", "ProgramW6432" and "ProgramFiles(x86)", then the search
// path. Linux: the search path, then /usr/bin and /usr/lib/virtualbox.
std::string vboxYolu();

}  // namespace baslatici
