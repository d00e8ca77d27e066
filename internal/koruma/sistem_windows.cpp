// Placeholder until the Windows system queries land.
#include "internal/koruma/sistem.h"

#include <cstdio>

namespace koruma {
namespace {
class gercek : public Sistem {
 public:
  Hata MakineID(std::string* id) override {
    id->clear();
    return Hata::Yeni("makine kimligi okunamadi");
  }
  Hata Moduller(uint32_t, std::vector<Modul>* l) override { l->clear(); return Hata(); }
  Hata Pencereler(std::vector<Pencere>* l) override { l->clear(); return Hata(); }
  Hata Sonlandir(uint32_t) override { return Hata::Yeni("henuz yok"); }
  Hata Surecler(std::vector<Surec>* l) override { l->clear(); return Hata(); }
};
}  // namespace
std::shared_ptr<Sistem> YeniGercekSistem() { return std::make_shared<gercek>(); }
void MesajKutusu(const std::string& baslik, const std::string& metin) {
  std::fprintf(stderr, "%s: %s\n", baslik.c_str(), metin.c_str());
}
}  // namespace koruma
