// The guard's platform pieces on Linux: fork and exec, O_APPEND writes.
#include "cmd/baslatici/oyun.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "internal/ortak/bicim.h"

namespace baslatici {

namespace {

// Compares the last four characters without regard to case: "Game.EXE" gives true, and names
// shorter than four characters give false.
bool exeMi(const std::string& program) {
  if (program.size() < 4) return false;
  std::string son = program.substr(program.size() - 4);
  for (char& c : son) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return son == ".exe";
}

}  // namespace

bool windowsYolKurali() { return false; }

ortak::Hata oyunuDogrudanBaslat(const std::string& program, const std::string& klasor) {
  const bool wine = exeMi(program);
  // For an .exe, argv becomes {"wine", program} and execvp finds wine through PATH; otherwise
  // execv runs the path as given. In both cases no arguments follow the program.
  std::vector<std::string> argumanlar = wine ? std::vector<std::string>{"wine", program}
                                             : std::vector<std::string>{program};
  std::vector<char*> argv;
  // argv points into argumanlar's strings, which must stay alive until exec; the child sees the
  // same pointers after fork.
  for (std::string& a : argumanlar) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child reports a failed chdir or exec through this pipe; a successful
  // exec closes it (O_CLOEXEC) and the parent reads nothing.
  int boru[2];
  if (pipe2(boru, O_CLOEXEC) != 0) {
    int e = errno;
    return ortak::Hata::Yeni(ortak::bicim("%s baslatilamadi: %s", program, std::strerror(e)), e);
  }
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(boru[0]);
    close(boru[1]);
    return ortak::Hata::Yeni(ortak::bicim("%s baslatilamadi: %s", program, std::strerror(e)), e);
  }
  if (pid == 0) {
    close(boru[0]);
    int e = 0;
    if (chdir(klasor.c_str()) != 0) {
      e = errno;
    } else {
      if (wine) {
        execvp(argv[0], argv.data());
      } else {
        execv(argv[0], argv.data());
      }
      e = errno;
    }
    // Sends the chdir or exec errno to the parent; _exit keeps the child from running the parent's
    // exit handlers and stream flushes.
    ssize_t yazilan = write(boru[1], &e, sizeof e);
    (void)yazilan;
    _exit(127);
  }
  close(boru[1]);
  int e = 0;
  ssize_t n;
  do {
    n = read(boru[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  close(boru[0]);
  // A full errno means the child failed at chdir or exec, so it is reaped here and its error
  // returned. Zero bytes means a successful exec closed the pipe.
  if (n == static_cast<ssize_t>(sizeof e)) {
    int durum = 0;
    while (waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
    }
    return ortak::Hata::Yeni(ortak::bicim("%s baslatilamadi: %s", program, std::strerror(e)), e);
  }
  // The detached task reaps the game when it ends, so it does not linger as a zombie, and the
  // caller never waits for it.
  std::thread([pid] {
    int durum = 0;
    while (waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return ortak::Hata();
}

ortak::Hata dosyayaEkle(const std::string& yol, const std::string& metin) {
  int fd = open(yol.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    int e = errno;
    return ortak::Hata::Yeni("acilamadi " + yol + ": " + std::strerror(e), e);
  }
  ssize_t n = write(fd, metin.data(), metin.size());
  int e = errno;
  close(fd);
  // A short write that leaves no errno is reported as EIO.
  if (n != static_cast<ssize_t>(metin.size())) {
    return ortak::Hata::Yeni("yazilamadi " + yol + ": " + std::strerror(n < 0 ? e : EIO), n < 0 ? e : EIO);
  }
  return ortak::Hata();
}

std::string yerelTarihSaat() {
  std::time_t t = std::time(nullptr);
  std::tm yerel{};
  localtime_r(&t, &yerel);
  char tampon[32];
  std::strftime(tampon, sizeof tampon, "%Y-%m-%d %H:%M:%S", &yerel);
  return tampon;
}

}  // namespace baslatici
