// Export of the update as static files, for any web server or CDN that serves
// files with byte ranges:
//   OUT/manifest        the signed envelope
//   OUT/dosya/<path>    every game file, under its manifest path
//   OUT/baslatici       the launcher executable (absent when there is none)
// Web servers decode the percent-encoding of a request path before they look
// the file up, so the launcher's request "/dosya/a%20b.txt" finds the file
// "dosya/a b.txt"; the files are therefore stored under their plain names.
// Files are copied first and the manifest is replaced last, so a server that
// serves OUT while it is rewritten never announces a file that is not there.
// Files under OUT/dosya that the manifest no longer lists are removed.
// Thread-safety: one export at a time per OUT.
#pragma once

#include <string>

#include "internal/ortak/hata.h"
#include "tools/yamasunucu/yayinci.h"

namespace yamasunucu {

ortak::Hata Yayinla(const Imzali& im, const std::string& cikis);

}  // namespace yamasunucu
