// The local interface from raw bytes: one or more HTTP requests are parsed as
// the server parses them (same limits) and handed to the real router of an
// engine in a scratch folder. Whatever arrives, no answer but a 404 comes back
// to a request without the right Host and token, every accepted answer says
// "Cache-Control: no-store", and JSON answers are well-formed and end with a
// line end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include "cmd/baslatici/arayuz.h"
#include "cmd/baslatici/motor.h"
#include "cmd/baslatici/sunucu.h"
#include "fuzz/gerekli.h"
#include "internal/ortak/json.h"

using namespace baslatici;
namespace http = boost::beast::http;

namespace {

const char* kToken = "0123456789abcdef0123456789abcdef";
const char* kPort = "4242";

struct Ortam {
  std::string dizin;
  std::unique_ptr<Motor> m;
  std::shared_ptr<arayuz> a;
  Yonlendirici y;
  Ortam() {
    dizin = (std::filesystem::temp_directory_path() / "dorvanix_fuzz_arayuz").string();
    std::filesystem::create_directories(dizin);
    m = std::make_unique<Motor>(dizin, dizin + "/Dorvanix-Patcher.exe", std::vector<uint8_t>(32, 1), false);
    // Nothing may leave this process: no guard start, no exit, no update run.
    m->kanca.korumaliBaslat = [](const std::string&, const std::string&, const std::string&) { return Hata(); };
    m->kanca.cik = [](int) {};
    m->kanca.calisYerine = [] {};
    a = std::make_shared<arayuz>();
    a->m = m.get();
    a->port = kPort;
    a->token = kToken;
    y = a->handler();
  }
};

bool dogruHost(const YerelIstek& r) {
  std::string h = r.baslik("Host");
  return h == std::string("127.0.0.1:") + kPort || h == std::string("localhost:") + kPort;
}

void denetle(const YerelIstek& r, const YerelYanit& w) {
  gerekli(w.kod == 200 || w.kod == 400 || w.kod == 403 || w.kod == 404 || w.kod == 405);
  if (w.kod == 404) return;
  if (w.kod == 200 || w.kod == 400) {
    // Only a request that passed the access check gets this far.
    gerekli(dogruHost(r));
    std::string yol = r.yol();
    std::string token = yol == "/" ? r.sorgu("t") : r.baslik("X-T");
    gerekli(token == kToken);
    gerekli(w.baslik("Cache-Control") == "no-store");
  }
  if (w.kod == 200 && w.baslik("Content-Type").rfind("application/json", 0) == 0) {
    gerekli(!w.govde.empty() && w.govde.back() == '\n');
    gerekli(ortak::JsonOku(w.govde).has_value());
    gerekli(w.govde.find_first_of("<>&") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t n) {
  static Ortam* o = new Ortam;
  std::string_view kalan(reinterpret_cast<const char*>(veri), n);
  // Requests one after another, as on a kept-alive connection.
  for (int sayi = 0; sayi < 4 && !kalan.empty(); ++sayi) {
    http::request_parser<http::string_body> p;
    p.header_limit(static_cast<std::uint32_t>(kBaslikSiniri));
    p.body_limit(kGovdeSiniri);
    p.eager(true);
    boost::system::error_code ec;
    size_t kullanilan = p.put(boost::asio::buffer(kalan.data(), kalan.size()), ec);
    if (!ec && !p.is_done()) {
      p.put_eof(ec);
    }
    if (ec || !p.is_done()) break;
    if (p.get().count(http::field::host) > 1) break;  // the server refuses these itself
    YerelIstek r = istekYap(p.get());
    YerelYanit w = o->y(r);
    denetle(r, w);
    if (kullanilan == 0) break;
    kalan.remove_prefix(kullanilan);
  }
  return 0;
}
