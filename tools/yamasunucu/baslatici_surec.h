// Test helper: the real built launcher, started in a game folder without its
// window, driven through its local interface ("URL:" line, "/api/durum" with
// the header "X-T", "/api/tekrar", "/api/kapat").
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "internal/ortak/dosya.h"
#include "internal/ortak/json.h"
#include "testdestek/http.h"
#include "testdestek/surec.h"

namespace yamasunucu {

// Copies the launcher program into klasor (the launcher folder is the folder of
// its executable) and writes its "launcher.ini".
inline std::string baslaticiKur(const std::string& program, const std::string& klasor, const std::string& adres) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(ortak::YolDan(klasor), ec);
  std::string hedef = ortak::YolBirlestir(klasor, ortak::DosyaAdi(program));
  fs::copy_file(ortak::YolDan(program), ortak::YolDan(hedef), fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << "kopyalanamadi: " << program << ": " << ec.message();
  fs::permissions(ortak::YolDan(hedef), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read, ec);
  EXPECT_TRUE(ortak::DosyaYaz(ortak::YolBirlestir(klasor, "launcher.ini"),
                              "yama_adresi=" + adres + "\r\notomatik_baslat=0\r\n")
                  .ok());
  return hedef;
}

class CalisanBaslatici {
 public:
  // Starts program with args (the launcher's own options follow) and reads its
  // "URL:" line.
  CalisanBaslatici(const std::string& program, std::vector<std::string> args, const std::string& klasor,
                   std::chrono::seconds sinir = std::chrono::seconds(60)) {
    args.push_back("-pencere=false");
    surec_ = std::make_unique<testdestek::ArkaPlan>(program, args, klasor);
    std::string satir;
    auto son = std::chrono::steady_clock::now() + sinir;
    while (std::chrono::steady_clock::now() < son) {
      if (!surec_->satirOku(&satir, std::chrono::duration_cast<std::chrono::milliseconds>(sinir))) break;
      // "URL: http://127.0.0.1:PORT/?t=TOKEN"
      size_t u = satir.find("URL: http://127.0.0.1:");
      if (u == std::string::npos) continue;
      std::string geri = satir.substr(u + 22);
      while (!geri.empty() && (geri.back() == '\r' || geri.back() == ' ')) geri.pop_back();
      size_t bolu = geri.find('/');
      size_t t = geri.find("?t=");
      if (bolu == std::string::npos || t == std::string::npos) break;
      port_ = static_cast<uint16_t>(std::stoi(geri.substr(0, bolu)));
      token_ = geri.substr(t + 3);
      return;
    }
  }
  ~CalisanBaslatici() {
    if (port_ != 0) kapat();
  }

  bool basladi() const { return port_ != 0; }

  ortak::Json durum() {
    auto c = testdestek::HttpIste("127.0.0.1", port_, "GET", "/api/durum", {{"X-T", token_}}, "",
                                  std::chrono::seconds(5));
    auto j = ortak::JsonOku(c.govde);
    return c.durum == 200 && j ? *j : ortak::Json::object();
  }

  // Polls the status until it is settled ("hazir", "hata", "adres_gerekli")
  // and, when kosul is given, that holds too. Returns the last status.
  ortak::Json bitmesiniBekle(std::chrono::seconds sinir = std::chrono::seconds(90),
                             std::function<bool(const ortak::Json&)> kosul = nullptr) {
    auto son = std::chrono::steady_clock::now() + sinir;
    ortak::Json d;
    while (std::chrono::steady_clock::now() < son) {
      d = durum();
      std::string asama = d.value("asama", "");
      if ((asama == "hazir" || asama == "hata" || asama == "adres_gerekli") && (!kosul || kosul(d))) return d;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return d;
  }

  int post(const std::string& yol) {
    return testdestek::HttpIste("127.0.0.1", port_, "POST", yol, {{"X-T", token_}}, "", std::chrono::seconds(5))
        .durum;
  }

  // Asks the launcher to end and waits for the process it started as.
  void kapat() {
    post("/api/kapat");
    int kod = 0;
    if (!surec_->bekle(std::chrono::seconds(20), &kod)) surec_->oldur();
    port_ = 0;
  }

  testdestek::ArkaPlan& surec() { return *surec_; }

 private:
  std::unique_ptr<testdestek::ArkaPlan> surec_;
  uint16_t port_ = 0;
  std::string token_;
};

}  // namespace yamasunucu
