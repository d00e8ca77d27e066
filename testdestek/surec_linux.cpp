/*
 * Runs a program on Linux with its standard output and error on pipes, either to the end under a
 * time limit (Calistir) or in the background (ArkaPlan), where its output is read line by line.
 * Both paths start the child through baslat, which forks, gives the child a process group of its
 * own and execs it. kodCoz turns a wait status into one exit code. Calistir polls both pipes until
 * both reach end of file or the deadline passes, then reaps the child. ArkaPlan keeps the pid, the
 * pipes, unread standard output and the reaped code; its bitti flag makes bekle, oldur and the
 * destructor reap the child at most once.
 */
#include "testdestek/surec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testdestek {

namespace {

using Saat = std::chrono::steady_clock;

// Returns the child's pid, or -1 if a pipe cannot be made. Both pipes are O_CLOEXEC, so at exec
// the child keeps only the copies on descriptors 1 and 2, because dup2 clears that flag. Exit code
// 127 means chdir or execv failed in the child.
pid_t baslat(const std::string& program, const std::vector<std::string>& args, const std::string& klasor,
             int* cikti, int* hata) {
  int o[2], e[2];
  if (pipe2(o, O_CLOEXEC) != 0) return -1;
  if (pipe2(e, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // The child leads its own group, so kill(-pid) also reaches the programs it starts.
    setpgid(0, 0);
    dup2(o[1], 1);
    dup2(e[1], 2);
    int bos = open("/dev/null", O_RDONLY);
    if (bos >= 0) dup2(bos, 0);
    if (!klasor.empty() && chdir(klasor.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write ends; while any writer stays open, read never returns end of
  // file.
  close(o[1]);
  close(e[1]);
  *cikti = o[0];
  *hata = e[0];
  return pid;
}

int kodCoz(int durum) {
  if (WIFEXITED(durum)) return WEXITSTATUS(durum);
  // A child killed by SIGKILL (9) gives 128 + 9 = 137; a status that is neither exit nor signal
  // gives -1.
  if (WIFSIGNALED(durum)) return 128 + WTERMSIG(durum);
  return -1;
}

}  // namespace

SurecSonucu Calistir(const std::string& program, const std::vector<std::string>& args, const std::string& klasor,
                     std::chrono::milliseconds sinir) {
  SurecSonucu s;
  int o = -1, e = -1;
  pid_t pid = baslat(program, args, klasor, &o, &e);
  if (pid < 0) return s;
  auto son = Saat::now() + sinir;
  bool oAcik = true, eAcik = true;
  while (oAcik || eAcik) {
    // The time left is recomputed on each pass, so poll never waits past the single deadline.
    auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - Saat::now()).count();
    if (kalan <= 0) {
      s.zamanAsimi = true;
      kill(-pid, SIGKILL);
      break;
    }
    pollfd p[2] = {{oAcik ? o : -1, POLLIN, 0}, {eAcik ? e : -1, POLLIN, 0}};
    // An EINTR goes round again; any other poll error stops reading and falls through to reaping.
    if (poll(p, 2, static_cast<int>(kalan)) < 0 && errno != EINTR) break;
    char tampon[4096];
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR also lead to a read, which returns 0 or -1 and marks that pipe closed.
      // A closed pipe's slot holds fd -1, which poll skips.
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(p[i].fd, tampon, sizeof tampon);
      if (n <= 0) {
        (i == 0 ? oAcik : eAcik) = false;
      } else {
        (i == 0 ? s.cikti : s.hata).append(tampon, static_cast<size_t>(n));
      }
    }
  }
  int durum = 0;
  if (s.zamanAsimi) {
    // After a timeout the killed child is only reaped; cikisKodu keeps its default value.
    waitpid(pid, &durum, 0);
  } else {
    // Output closed; the program may still be finishing.
    while (true) {
      pid_t r = waitpid(pid, &durum, WNOHANG);
      if (r == pid) {
        s.cikisKodu = kodCoz(durum);
        break;
      }
      // The deadline still holds after both pipes close, for example when the child closes its
      // output but keeps running.
      if (Saat::now() > son) {
        s.zamanAsimi = true;
        kill(-pid, SIGKILL);
        waitpid(pid, &durum, 0);
        break;
      }
      // The child is checked for exit every 10 ms.
      usleep(10000);
    }
  }
  close(o);
  close(e);
  return s;
}

struct ArkaPlan::Ic {
  pid_t pid = -1;
  int o = -1, e = -1;
  std::string tampon;
  bool bitti = false;
  int kod = -1;
};

ArkaPlan::ArkaPlan(const std::string& program, const std::vector<std::string>& args, const std::string& klasor)
    : ic_(new Ic) {
  // On failure pid stays -1 and both descriptors stay -1, which basladi and satirOku check.
  ic_->pid = baslat(program, args, klasor, &ic_->o, &ic_->e);
  // Standard error is not read; keep it from filling up.
  if (ic_->e >= 0) fcntl(ic_->e, F_SETFL, O_NONBLOCK);
}

ArkaPlan::~ArkaPlan() {
  oldur();
  if (ic_->o >= 0) close(ic_->o);
  if (ic_->e >= 0) close(ic_->e);
}

bool ArkaPlan::basladi() const { return ic_->pid > 0; }
long ArkaPlan::pid() const { return ic_->pid; }

bool ArkaPlan::satirOku(std::string* satir, std::chrono::milliseconds sinir) {
  auto son = Saat::now() + sinir;
  while (true) {
    size_t n = ic_->tampon.find('\n');
    if (n != std::string::npos) {
      *satir = ic_->tampon.substr(0, n);
      if (!satir->empty() && satir->back() == '\r') satir->pop_back();
      ic_->tampon.erase(0, n + 1);
      return true;
    }
    auto kalan = std::chrono::duration_cast<std::chrono::milliseconds>(son - Saat::now()).count();
    // A failed start leaves o at -1, so no read is tried.
    if (kalan <= 0 || ic_->o < 0) return false;
    pollfd p{ic_->o, POLLIN, 0};
    // A timeout or an interrupted poll loops back, and the deadline check above ends the wait.
    if (poll(&p, 1, static_cast<int>(kalan)) <= 0) continue;
    char t[4096];
    ssize_t r = read(ic_->o, t, sizeof t);
    if (r <= 0) return false;
    ic_->tampon.append(t, static_cast<size_t>(r));
    char at[4096];
    // Standard error is nonblocking here, so this loop empties it and stops at EAGAIN instead of
    // blocking.
    while (read(ic_->e, at, sizeof at) > 0) {
    }
  }
}

bool ArkaPlan::bekle(std::chrono::milliseconds sinir, int* kod) {
  if (ic_->bitti) {
    *kod = ic_->kod;
    return true;
  }
  // Without a started child there is nothing to wait for.
  if (ic_->pid <= 0) return false;
  auto son = Saat::now() + sinir;
  while (Saat::now() < son) {
    int durum = 0;
    if (waitpid(ic_->pid, &durum, WNOHANG) == ic_->pid) {
      ic_->bitti = true;
      ic_->kod = kodCoz(durum);
      *kod = ic_->kod;
      return true;
    }
    usleep(10000);
  }
  return false;
}

void ArkaPlan::oldur() {
  if (ic_->pid <= 0 || ic_->bitti) return;
  // The group kill reaches descendants, and the direct kill reaches the child itself.
  kill(-ic_->pid, SIGKILL);
  kill(ic_->pid, SIGKILL);
  int durum = 0;
  waitpid(ic_->pid, &durum, 0);
  ic_->bitti = true;
  ic_->kod = kodCoz(durum);
}

}  // namespace testdestek
