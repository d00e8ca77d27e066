// sahte_program: a stand-in for the programs the launcher starts.
//
// What it does is a list of steps. When a file named like the program without
// its ".exe" suffix plus ".ayar" lies beside it, the steps come from there: one
// line per case, "FIRST|step|step...", where FIRST is the first argument the
// line is for ("*" for any); the first matching line is used. Otherwise every
// argument that looks like a step is one. Steps:
//   yaz:T        writes T and a newline to standard output
//   hata:T       the same to standard error
//   uyu:MS       sleeps
//   dosya:P      creates the file P
//   kayit:P      appends "dizin=<working folder>", one "arg=<a>" per argument
//                and "--" to the file P
//   dinle:P:MS   listens on 127.0.0.1:P for MS milliseconds (P "@port" is the
//                value after "-port" among the arguments)
//   cik:N        ends with the exit code N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::path kendiYolu(const char* argv0) {
#ifdef _WIN32
  wchar_t tampon[32768];
  DWORD n = GetModuleFileNameW(nullptr, tampon, 32768);
  return fs::path(std::wstring(tampon, n));
#else
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(argv0) : p;
#endif
}

std::string metin(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

fs::path yol(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::vector<std::string> bol(const std::string& s, char ayirici) {
  std::vector<std::string> parcalar;
  std::string parca;
  std::istringstream akis(s);
  while (std::getline(akis, parca, ayirici)) parcalar.push_back(parca);
  return parcalar;
}

std::vector<std::string> adimlar(const fs::path& kendi, const std::vector<std::string>& args) {
  fs::path ayar = kendi;
  if (ayar.extension() == ".exe" || ayar.extension() == ".EXE") ayar.replace_extension();
  ayar += ".ayar";
  std::ifstream dosya(ayar);
  if (!dosya) return args;
  std::string satir;
  while (std::getline(dosya, satir)) {
    if (!satir.empty() && satir.back() == '\r') satir.pop_back();
    std::vector<std::string> p = bol(satir, '|');
    if (p.empty()) continue;
    if (p[0] == "*" || (!args.empty() && args[0] == p[0])) return std::vector<std::string>(p.begin() + 1, p.end());
  }
  return {};
}

void dinle(const std::string& portMetni, int ms, const std::vector<std::string>& args) {
  std::string port = portMetni;
  if (port == "@port") {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "-port") port = args[i + 1];
    }
  }
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor kabul(io);
  boost::system::error_code ec;
  boost::asio::ip::tcp::endpoint uc(boost::asio::ip::make_address("127.0.0.1"),
                                    static_cast<unsigned short>(std::atoi(port.c_str())));
  kabul.open(uc.protocol(), ec);
  kabul.bind(uc, ec);
  if (ec) {
    std::fprintf(stderr, "dinlenemedi: %s\n", ec.message().c_str());
    std::exit(3);
  }
  kabul.listen(16, ec);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& adim : adimlar(kendiYolu(argv[0]), args)) {
    size_t iki = adim.find(':');
    if (iki == std::string::npos) continue;
    std::string tur = adim.substr(0, iki), deger = adim.substr(iki + 1);
    if (tur == "yaz") {
      std::printf("%s\n", deger.c_str());
      std::fflush(stdout);
    } else if (tur == "hata") {
      std::fprintf(stderr, "%s\n", deger.c_str());
      std::fflush(stderr);
    } else if (tur == "uyu") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(deger.c_str())));
    } else if (tur == "dosya") {
      std::ofstream(yol(deger)) << "tamam";
    } else if (tur == "kayit") {
      std::ofstream k(yol(deger), std::ios::app);
      k << "dizin=" << metin(fs::current_path()) << "\n";
      for (const std::string& a : args) k << "arg=" << a << "\n";
      k << "--\n";
    } else if (tur == "dinle") {
      size_t ayir = deger.find(':');
      dinle(deger.substr(0, ayir), ayir == std::string::npos ? 60000 : std::atoi(deger.c_str() + ayir + 1), args);
    } else if (tur == "cik") {
      return std::atoi(deger.c_str());
    }
  }
  return 0;
}
