// The guard process end to end on Linux: the built launcher in guard mode with
// a stand-in game (a copy of cat that runs until its input closes), a stand-in
// forbidden tool (a copy of sleep named in the list file) and a report server.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string_view>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cmd/baslatici/guvenlik_liste.h"
#include "internal/koruma/sistem.h"
#include "internal/ortak/dosya.h"
#include "testdestek/destek.h"
#include "testdestek/kayit_sunucu.h"

extern char** environ;

namespace baslatici {
namespace {

using namespace std::chrono_literals;
using Saat = std::chrono::steady_clock;

// A child process whose standard input is a pipe the test holds and whose
// output goes to files; killed when the object goes if still running.
class Cocuk {
 public:
  Cocuk(const std::string& program, const std::vector<std::string>& args, const std::string& cikti,
        bool ekranYok) {
    // Everything the child needs is made before fork: the child of a
    // program with several tasks may only make async-signal-safe calls.
    std::vector<std::string> ortam;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view v(*e);
      if (ekranYok && (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY="))) continue;
      ortam.emplace_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : ortam) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int boru[2];
    if (pipe2(boru, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(boru[0], 0);
      int f = open(cikti.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (f >= 0) {
        dup2(f, 1);
        dup2(f, 2);
      }
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(boru[0]);
    girdi_ = boru[1];
  }
  ~Cocuk() {
    girdiKapat();
    if (pid_ > 0 && !bitti_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void girdiKapat() {
    if (girdi_ >= 0) close(girdi_);
    girdi_ = -1;
  }
  // The exit code, or -1 when it is still running after `sure`.
  int bekle(std::chrono::milliseconds sure) {
    auto son = Saat::now() + sure;
    while (Saat::now() < son) {
      int durum = 0;
      if (waitpid(pid_, &durum, WNOHANG) == pid_) {
        bitti_ = true;
        return WIFEXITED(durum) ? WEXITSTATUS(durum) : 128 + WTERMSIG(durum);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int girdi_ = -1;
  bool bitti_ = false;
};

// The identifiers of running processes whose executable is `yol`.
std::vector<uint32_t> calisanlar(const std::string& yol) {
  std::vector<koruma::Surec> l;
  std::vector<uint32_t> v;
  if (!koruma::YeniGercekSistem()->Surecler(&l).ok()) return v;
  for (const koruma::Surec& s : l) {
    if (s.Yol == yol) v.push_back(s.PID);
  }
  return v;
}

bool bekleKosul(const std::function<bool()>& kosul, std::chrono::milliseconds sure) {
  auto son = Saat::now() + sure;
  while (Saat::now() < son) {
    if (kosul()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return kosul();
}

class KorumaUctanUca : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = t.altYol("Dorvanix-Patcher");
    std::filesystem::copy_file(testdestek::programYolu("Dorvanix-Patcher"), exe);
    t.yaz("launcher.ini", "oyun_exe=sahteoyun\n");
    oyunDizin = t.altYol("oyun");
    oyun = t.yaz("oyun/sahteoyun", "");
    std::filesystem::copy_file("/bin/cat", oyun, std::filesystem::copy_options::overwrite_existing);
    hile = t.altYol("hilearaci");
    std::filesystem::copy_file("/bin/sleep", hile);
  }
  std::string gunluk() { return t.oku("guvenlik.log"); }
  bool gunlukte(const std::string& parca) { return gunluk().find(parca) != std::string::npos; }

  testdestek::GeciciDizin t;
  std::string exe, oyunDizin, oyun, hile;
};

TEST_F(KorumaUctanUca, GecersizIstekHicbirSeyBaslatmaz) {
  Cocuk koruma(exe, {"-koruma", "-oyun", "oyun/sahteoyun", "-oyundizin", oyunDizin}, t.altYol("cikti.txt"), true);
  EXPECT_EQ(koruma.bekle(60s), 0);
  std::string g = gunluk();
  ASSERT_EQ(std::count(g.begin(), g.end(), '\n'), 1) << g;
  EXPECT_EQ(g.substr(19), " gecersiz koruma istegi reddedildi: \"oyun/sahteoyun\"\n");
  EXPECT_TRUE(calisanlar(oyun).empty());
}

TEST_F(KorumaUctanUca, YasakProgramBulunurOyunKapanirRaporGider) {
  testdestek::KayitSunucu sunucu;
  HATA_YOK(listeYaz(t.yol(), sunucu.adres(), std::vector<std::string>{"surec|hilearaci"}, std::nullopt,
                    std::nullopt));
  Cocuk koruma(exe, {"-koruma", "-oyun", oyun, "-oyundizin", oyunDizin}, t.altYol("cikti.txt"), true);
  ASSERT_TRUE(bekleKosul([&] { return !calisanlar(oyun).empty(); }, 30s)) << gunluk();
  EXPECT_TRUE(gunlukte(" koruma basladi (pid " + std::to_string(koruma.pid()) + "), oyun: " + oyun + "\n"))
      << gunluk();

  Cocuk arac(hile, {"30"}, "/dev/null", true);
  EXPECT_EQ(koruma.bekle(30s), 0) << gunluk();
  EXPECT_TRUE(calisanlar(oyun).empty());  // the game was ended
  EXPECT_TRUE(gunlukte(" TESPIT: surec: hilearaci (")) << gunluk();
  EXPECT_TRUE(gunlukte(" rapor sunucuya gonderildi: hata=<nil>\n")) << gunluk();
  EXPECT_TRUE(gunluk().ends_with(" koruma bitti\n")) << gunluk();
  auto istekler = sunucu.istekler();
  ASSERT_EQ(istekler.size(), 1u);
  EXPECT_EQ(istekler[0].hedef, "/rapor");
  EXPECT_NE(istekler[0].govde.find(R"(,"tur":"surec","ad":"hilearaci","sv":"1.0"})"), std::string::npos)
      << istekler[0].govde;
  // No display: the message box is written to standard error.
  std::string cikti = t.oku("cikti.txt");
  EXPECT_NE(cikti.find("Dorvanix Hile Koruması: Hile / yasaklı program tespit edildi: hilearaci."),
            std::string::npos)
      << cikti;
  EXPECT_NE(cikti.find("\n\nOyun kapatıldı."), std::string::npos) << cikti;
  // Every line of the security log is in the launcher's log too.
  std::string baslaticiGunluk = t.oku("launcher.log");
  EXPECT_NE(baslaticiGunluk.find(" TESPIT: surec: hilearaci ("), std::string::npos) << baslaticiGunluk;
}

TEST_F(KorumaUctanUca, OyunKapanincaKorumaBiter) {
  Cocuk koruma(exe, {"-koruma", "-oyun", oyun, "-oyundizin", oyunDizin}, t.altYol("cikti.txt"), true);
  ASSERT_TRUE(bekleKosul([&] { return !calisanlar(oyun).empty(); }, 30s)) << gunluk();
  koruma.girdiKapat();  // the stand-in game reads its input to the end and closes
  EXPECT_EQ(koruma.bekle(30s), 0) << gunluk();
  std::string g = gunluk();
  EXPECT_NE(g.find(" oyun kapandi, izleme bitti\n"), std::string::npos) << g;
  EXPECT_TRUE(g.ends_with(" koruma bitti\n")) << g;
  EXPECT_EQ(g.find("TESPIT"), std::string::npos) << g;
  EXPECT_EQ(t.oku("cikti.txt").find("Koruması"), std::string::npos);
}

}  // namespace
}  // namespace baslatici
