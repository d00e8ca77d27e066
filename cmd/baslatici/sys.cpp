// The portable pieces of the platform layer: the Windows quoting rules and the
// guard's parameter text. Both are plain text work, so they are tested on
// every platform.
#include "cmd/baslatici/sys.h"

namespace baslatici {

namespace {

// s in double quotes, read back whole by CommandLineToArgvW: every run of
// backslashes before a double quote or before the closing quote is doubled,
// and every double quote gets a backslash.
std::string tirnakIcinde(const std::string& s) {
  std::string sonuc = "\"";
  size_t egik = 0;
  for (char c : s) {
    if (c == '\\') {
      ++egik;
      continue;
    }
    if (c == '"') {
      sonuc.append(egik * 2 + 1, '\\');
    } else {
      sonuc.append(egik, '\\');
    }
    egik = 0;
    sonuc.push_back(c);
  }
  sonuc.append(egik * 2, '\\');
  sonuc.push_back('"');
  return sonuc;
}

}  // namespace

std::string windowsArgumanQuote(const std::string& arguman) {
  if (!arguman.empty() && arguman.find_first_of(" \t\n\v\"") == std::string::npos) return arguman;
  return tirnakIcinde(arguman);
}

std::string korumaParametreleri(const std::string& oyunDizin, const std::string& oyun) {
  return "-koruma -oyun " + tirnakIcinde(oyun) + " -oyundizin " + tirnakIcinde(oyunDizin);
}

}  // namespace baslatici
