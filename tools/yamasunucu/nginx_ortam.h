// Test and benchmark helper (Linux): Debian's nginx serving a static folder on
// a free loopback port, started in the foreground with its own configuration,
// prefix and logs under a temporary folder; never the system's service.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "internal/ortak/dosya.h"
#include "testdestek/http.h"
#include "testdestek/surec.h"

namespace yamasunucu {

inline std::string nginxProgrami() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
    if (ortak::VarMi(p)) return p;
  }
  return "";
}

inline bool nginxVar() { return !nginxProgrami().empty(); }

// A free TCP port on 127.0.0.1 (bound and released at once).
inline uint16_t bosPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

// The nginx configuration for an exported update folder: the same one the
// owner's guide shows, with the paths of this run.
inline std::string nginxAyari(const std::string& kok, const std::string& onek, uint16_t port, int isci) {
  // Started by root, nginx runs its workers as an unprivileged user.
  return std::string(geteuid() == 0 ? "user www-data;\n" : "") +
         "daemon off;\n"
         "worker_processes " + std::to_string(isci) + ";\n"
         "pid " + onek + "/nginx.pid;\n"
         "error_log " + onek + "/error.log warn;\n"
         "events { worker_connections 1024; }\n"
         "http {\n"
         "  access_log off;\n"
         "  client_body_temp_path " + onek + "/tmp_govde;\n"
         "  proxy_temp_path " + onek + "/tmp_proxy;\n"
         "  fastcgi_temp_path " + onek + "/tmp_fastcgi;\n"
         "  uwsgi_temp_path " + onek + "/tmp_uwsgi;\n"
         "  scgi_temp_path " + onek + "/tmp_scgi;\n"
         "  sendfile on;\n"
         "  tcp_nopush on;\n"
         "  server {\n"
         "    listen 127.0.0.1:" + std::to_string(port) + ";\n"
         "    root " + kok + ";\n"
         "    default_type application/octet-stream;\n"
         "    location = /manifest { default_type application/json; add_header Cache-Control no-store; }\n"
         "    location /dosya/ { }\n"
         "    location = /baslatici { }\n"
         "    location = /rapor { return 404; }\n"
         "  }\n"
         "}\n";
}

class Nginx {
 public:
  Nginx(const std::string& kok, const std::string& onek, int isci = 1) {
    (void)ortak::KlasorOlustur(onek);
    port_ = bosPort();
    std::string ayar = ortak::YolBirlestir(onek, "nginx.conf");
    if (!ortak::DosyaYaz(ayar, nginxAyari(kok, onek, port_, isci)).ok()) {
      hata_ = "ayar yazilamadi";
      return;
    }
    surec_ = std::make_unique<testdestek::ArkaPlan>(nginxProgrami(),
                                                    std::vector<std::string>{"-p", onek, "-c", ayar, "-e", onek + "/error.log"},
                                                    onek);
    for (int i = 0; i < 100; ++i) {
      auto c = testdestek::HttpIste("127.0.0.1", port_, "GET", "/manifest", {}, "", std::chrono::seconds(2));
      if (c.durum != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string log;
    (void)ortak::DosyaOku(onek + "/error.log", &log);
    hata_ = "nginx acilmadi: " + log;
    port_ = 0;
  }
  ~Nginx() {
    if (surec_) surec_->oldur();
  }
  bool basladi() const { return port_ != 0; }
  uint16_t port() const { return port_; }
  const std::string& hata() const { return hata_; }
  long pid() const { return surec_ ? surec_->pid() : 0; }

 private:
  std::unique_ptr<testdestek::ArkaPlan> surec_;
  uint16_t port_ = 0;
  std::string hata_;
};

}  // namespace yamasunucu
