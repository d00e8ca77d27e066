// The launcher's platform layer on Linux: /proc and fork/exec stand in for the
// Windows calls of sys_windows.cpp.
#include "cmd/baslatici/sys.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "internal/ortak/bicim.h"
#include "internal/ortak/dosya.h"

namespace baslatici {

Hata kendiYolu(std::string* yol) {
  char tampon[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", tampon, PATH_MAX);
  if (n <= 0) return Hata::Yeni(std::string("readlink /proc/self/exe: ") + std::strerror(errno), errno);
  tampon[n] = 0;
  *yol = tampon;
  // /proc/self/exe already names the target; realpath resolves what is left
  // (a folder reached through a link).
  char cozulmus[PATH_MAX + 1];
  if (realpath(tampon, cozulmus) != nullptr) *yol = cozulmus;
  return Hata();
}

uint32_t surecNo() { return static_cast<uint32_t>(getpid()); }

std::vector<std::string> komutSatiri(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void standartCikti(const std::string& metin) {
  std::fwrite(metin.data(), 1, metin.size(), stdout);
  std::fflush(stdout);
}

void standartHata(const std::string& metin) {
  std::fwrite(metin.data(), 1, metin.size(), stderr);
  std::fflush(stderr);
}

// ---- process launching and the window ----

std::string ortamDegiskeni(const std::string& ad) {
  const char* d = std::getenv(ad.c_str());
  return d ? d : "";
}

const char* programUzantisi() { return ""; }

namespace {

bool calistirilabilir(const std::string& yol) {
  struct stat st;
  return ::stat(yol.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(yol.c_str(), X_OK) == 0;
}

}  // namespace

std::string programAra(const std::string& ad) {
  if (ad.empty()) return "";
  if (ad.find('/') != std::string::npos) return calistirilabilir(ad) ? ad : "";
  std::string yol = ortamDegiskeni("PATH");
  size_t bas = 0;
  while (bas <= yol.size()) {
    size_t son = yol.find(':', bas);
    if (son == std::string::npos) son = yol.size();
    std::string dizin = yol.substr(bas, son - bas);
    bas = son + 1;
    // An empty entry or "." would mean the current folder, which is never searched.
    if (dizin.empty() || dizin[0] != '/') continue;
    std::string aday = dizin + "/" + ad;
    if (calistirilabilir(aday)) return aday;
  }
  return "";
}

namespace {

Hata posixHatasi(const std::string& islem, int kod) {
  return Hata::Yeni(islem + ": " + std::strerror(kod), kod);
}

// How a child is started. Every child gets /dev/null as standard input and no
// descriptor of ours beyond the three standard ones.
struct Baslatma {
  std::string klasor;       // working folder; "" keeps ours
  bool oturum = false;      // a session of its own (detached from our terminal)
  bool grup = false;        // a process group of its own (killed as a group)
  int cikti = -1;           // standard output and error go here when >= 0, else /dev/null
};

// The program path as the child will exec it: a relative path with a folder
// part is taken from our working folder, not the child's.
std::string mutlakYol(const std::string& program) {
  if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos) return program;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return program;
  return std::string(cwd) + "/" + program;
}

Hata surecBaslat(const std::string& program, const std::vector<std::string>& argumanlar, const Baslatma& b,
                 pid_t* pid) {
  std::string yol = mutlakYol(program);
  if (yol.find('/') == std::string::npos) {
    std::string bulunan = programAra(yol);
    if (bulunan.empty()) return Hata::YokHata(ortak::bicim("%s başlatılamadı: arama yolunda bulunamadı", program), ENOENT);
    yol = bulunan;
  }
  std::vector<std::string> metinler;
  metinler.reserve(argumanlar.size() + 1);
  metinler.push_back(program);
  metinler.insert(metinler.end(), argumanlar.begin(), argumanlar.end());
  std::vector<char*> argv;
  for (std::string& m : metinler) argv.push_back(m.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawnattr_t at;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_init(&at);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (b.cikti >= 0) {
    posix_spawn_file_actions_adddup2(&fa, b.cikti, 1);
    posix_spawn_file_actions_adddup2(&fa, b.cikti, 2);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  }
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  if (!b.klasor.empty()) posix_spawn_file_actions_addchdir_np(&fa, b.klasor.c_str());

  short bayrak = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (b.oturum) {
    bayrak |= POSIX_SPAWN_SETSID;
  } else if (b.grup) {
    bayrak |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&at, 0);
  }
  posix_spawnattr_setflags(&at, bayrak);
  sigset_t bos, varsayilan;
  sigemptyset(&bos);
  posix_spawnattr_setsigmask(&at, &bos);
  sigemptyset(&varsayilan);
  for (int s : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&varsayilan, s);
  posix_spawnattr_setsigdefault(&at, &varsayilan);

  int kod = posix_spawn(pid, yol.c_str(), &fa, &at, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  if (kod != 0) return posixHatasi(ortak::bicim("%s başlatılamadı", program), kod);
  return Hata();
}

// Waits for the child so that it leaves no zombie behind.
void topla(pid_t pid) {
  int durum = 0;
  while (::waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
  }
}

void arkadaTopla(pid_t pid) {
  std::thread([pid] { topla(pid); }).detach();
}

// Starts a detached child (a session of its own, no terminal, no output) and
// reaps it on a background task.
Hata ayriBaslat(const std::string& klasor, const std::string& program, const std::vector<std::string>& argumanlar) {
  Baslatma b;
  b.klasor = klasor;
  b.oturum = true;
  pid_t pid = 0;
  Hata h = surecBaslat(program, argumanlar, b, &pid);
  if (!h.ok()) return h;
  arkadaTopla(pid);
  return Hata();
}

bool exeMi(const std::string& yol) {
  if (yol.size() < 4) return false;
  std::string son = yol.substr(yol.size() - 4);
  for (char& c : son) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return son == ".exe";
}

std::string kucukHarf(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The last element of a path, with both "/" and "\" taken as separators.
std::string sonParca(const std::string& yol) {
  size_t i = yol.find_last_of("/\\");
  return i == std::string::npos ? yol : yol.substr(i + 1);
}

}  // namespace

Hata oyunuAc(const std::string& klasor, const std::string& program) {
  std::string wine = exeMi(program) ? programAra("wine") : "";
  Hata h = wine.empty() ? ayriBaslat(klasor, "xdg-open", {program}) : ayriBaslat(klasor, wine, {program});
  if (!h.ok()) return Hata::Yeni("oyun açılamadı: " + h.metin(), h.osKodu());
  return Hata();
}

Hata korumaliBaslat(const std::string& oyunDizin, const std::string& oyun, const std::string& baslatici) {
  Hata h = ayriBaslat(ortak::UstDizin(baslatici), baslatici, {"-koruma", "-oyun", oyun, "-oyundizin", oyunDizin});
  if (!h.ok()) return Hata::Yeni("koruma süreci başlatılamadı: " + h.metin(), h.osKodu());
  return Hata();
}

bool oyunCalisiyor(const std::string& ad) {
  std::string aranan = kucukHarf(ad);
  if (aranan.empty()) return false;
  DIR* d = ::opendir("/proc");
  if (d == nullptr) return false;
  bool bulundu = false;
  while (!bulundu) {
    dirent* g = ::readdir(d);
    if (g == nullptr) break;
    if (g->d_name[0] < '1' || g->d_name[0] > '9') continue;
    std::string kok = std::string("/proc/") + g->d_name;
    char hedef[PATH_MAX + 1];
    ssize_t n = ::readlink((kok + "/exe").c_str(), hedef, PATH_MAX);
    if (n > 0) {
      hedef[n] = 0;
      std::string exe = hedef;
      const std::string silindi = " (deleted)";
      if (exe.size() > silindi.size() && exe.compare(exe.size() - silindi.size(), silindi.size(), silindi) == 0) {
        exe.resize(exe.size() - silindi.size());
      }
      if (kucukHarf(sonParca(exe)) == aranan) bulundu = true;
    }
    // The first command-line argument: a game under wine shows its Windows path there.
    std::string komut;
    if (!bulundu && ortak::DosyaOku(kok + "/cmdline", &komut).ok() && !komut.empty()) {
      std::string ilk = komut.substr(0, komut.find('\0'));
      if (kucukHarf(sonParca(ilk)) == aranan) bulundu = true;
    }
  }
  ::closedir(d);
  return bulundu;
}

Hata yenidenBaslat(const std::string& yol, const std::string& port, const std::string& token) {
  return ayriBaslat(ortak::UstDizin(yol), yol, {"-yenilendi", "-port", port, "-token", token, "-pencere=false"});
}

Hata arkaplanBaslat(const std::string& klasor, const std::string& program, const std::vector<std::string>& argumanlar) {
  return ayriBaslat(klasor, program, argumanlar);
}

Hata gizliCalistir(std::chrono::milliseconds sinir, const std::string& program,
                   const std::vector<std::string>& argumanlar, std::string* cikti) {
  cikti->clear();
  int boru[2];
  if (::pipe2(boru, O_CLOEXEC) != 0) return posixHatasi("pipe", errno);
  Baslatma b;
  b.grup = true;
  b.cikti = boru[1];
  pid_t pid = 0;
  Hata h = surecBaslat(program, argumanlar, b, &pid);
  ::close(boru[1]);
  if (!h.ok()) {
    ::close(boru[0]);
    return h;
  }

  using saat = std::chrono::steady_clock;
  const auto son = saat::now() + sinir;
  bool olduruldu = false;
  auto oldur = [&] {
    ::kill(-pid, SIGKILL);  // the whole group: a child that holds our pipe goes too
    ::kill(pid, SIGKILL);
    olduruldu = true;
  };
  auto kalanMs = [](saat::time_point t) {
    auto k = std::chrono::duration_cast<std::chrono::milliseconds>(t - saat::now()).count();
    return k < 0 ? 0 : static_cast<int>(std::min<long long>(k, 1000));
  };

  // Read until every writer has closed the pipe. Past the limit the group is
  // killed; a writer outside it gets two more seconds before we stop reading.
  auto okumaSonu = son;
  char tampon[4096];
  while (true) {
    if (saat::now() >= okumaSonu) {
      if (olduruldu) break;
      oldur();
      okumaSonu = saat::now() + std::chrono::seconds(2);
      continue;
    }
    pollfd p{boru[0], POLLIN, 0};
    int r = ::poll(&p, 1, kalanMs(okumaSonu));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    ssize_t n = ::read(boru[0], tampon, sizeof tampon);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    cikti->append(tampon, static_cast<size_t>(n));
  }
  ::close(boru[0]);

  // The output is closed; the program may still run (it closed its output, or
  // it is past the limit and being killed).
  int durum = 0;
  while (true) {
    pid_t r = ::waitpid(pid, &durum, olduruldu ? 0 : WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return posixHatasi(ortak::bicim("%s beklenemedi", program), errno);
    if (r == 0) {
      if (saat::now() >= son) {
        oldur();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }
  if (olduruldu) {
    return Hata::Yeni(ortak::bicim("%s süre sınırını (%d ms) aştı ve sonlandırıldı", program,
                                   static_cast<long long>(sinir.count())));
  }
  if (WIFEXITED(durum) && WEXITSTATUS(durum) != 0) {
    return Hata::Yeni(ortak::bicim("%s hata koduyla bitti (çıkış kodu %d)", program, WEXITSTATUS(durum)));
  }
  if (WIFSIGNALED(durum)) {
    return Hata::Yeni(ortak::bicim("%s sinyalle sonlandı (sinyal %d)", program, WTERMSIG(durum)));
  }
  return Hata();
}

namespace {

class LinuxSurec : public BeklenenSurec {
 public:
  explicit LinuxSurec(pid_t pid) : pid_(pid) {}
  ~LinuxSurec() override {
    // Never waited for: a background task reaps it.
    if (!beklendi_) arkadaTopla(pid_);
  }
  void bekle() override {
    if (beklendi_) return;
    topla(pid_);
    beklendi_ = true;
  }

 private:
  pid_t pid_;
  bool beklendi_ = false;
};

}  // namespace

Hata tarayiciAc(const std::string& adres, std::unique_ptr<BeklenenSurec>* surec) {
  surec->reset();
  std::error_code ec;
  std::string gecici = ortak::YolMetin(std::filesystem::temp_directory_path(ec));
  if (ec || gecici.empty()) gecici = "/tmp";
  while (gecici.size() > 1 && gecici.back() == '/') gecici.pop_back();
  std::string profil = ortak::YolBirlestir(gecici, "dorvanix_baslatici_profil");
  std::vector<std::string> argumanlar{"--app=" + adres,       "--window-size=820,570",
                                      "--user-data-dir=" + profil, "--no-first-run",
                                      "--no-default-browser-check", "--disable-extensions",
                                      "--disable-sync"};
  for (const char* ad : {"microsoft-edge", "google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}) {
    std::string yol = programAra(ad);
    if (yol.empty()) continue;
    pid_t pid = 0;
    if (!surecBaslat(yol, argumanlar, Baslatma{}, &pid).ok()) continue;
    *surec = std::make_unique<LinuxSurec>(pid);
    return Hata();
  }
  Hata h = ayriBaslat("", "xdg-open", {adres});
  if (!h.ok()) return h;
  return Hata::Yeni("varsayilan tarayici acildi");
}

}  // namespace baslatici
