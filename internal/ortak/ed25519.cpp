// Ed25519 (RFC 8032, pure: no pre-hashing, no context) on libgcrypt's curve
// arithmetic. libgcrypt's own gcry_pk_sign/verify take the message inside an
// S-expression, whose data items are limited to 65535 bytes; a longer message
// (a manifest of a few thousand files) corrupts the expression and aborts the
// process. Here the message only ever goes through SHA-512, so any length works.
#include <gcrypt.h>

#include <algorithm>
#include <cstring>

#include "internal/ortak/kripto.h"

namespace ortak {

namespace {

struct Mpi {
  gcry_mpi_t m = nullptr;
  Mpi() : m(gcry_mpi_new(0)) {}
  explicit Mpi(gcry_mpi_t v) : m(v) {}
  ~Mpi() { gcry_mpi_release(m); }
  Mpi(Mpi&& o) noexcept : m(o.m) { o.m = nullptr; }
  Mpi(const Mpi&) = delete;
  Mpi& operator=(const Mpi&) = delete;
};

struct Nokta {
  gcry_mpi_point_t p = nullptr;
  Nokta() : p(gcry_mpi_point_new(0)) {}
  explicit Nokta(gcry_mpi_point_t v) : p(v) {}
  ~Nokta() { gcry_mpi_point_release(p); }
  Nokta(const Nokta&) = delete;
  Nokta& operator=(const Nokta&) = delete;
};

// The curve with its base point B and group order L.
struct Egri {
  gcry_ctx_t ctx = nullptr;
  gcry_mpi_t L = nullptr;
  gcry_mpi_point_t B = nullptr;
  bool ok = false;
  Egri() {
    kriptoBaslat();
    if (gcry_mpi_ec_new(&ctx, nullptr, "Ed25519")) return;
    L = gcry_mpi_ec_get_mpi("n", ctx, 1);
    B = gcry_mpi_ec_get_point("g", ctx, 1);
    ok = L && B;
  }
  ~Egri() {
    gcry_mpi_release(L);
    gcry_mpi_point_release(B);
    gcry_ctx_release(ctx);
  }
  Egri(const Egri&) = delete;
  Egri& operator=(const Egri&) = delete;
};

// A little-endian number of n bytes.
Mpi kucukSonlu(const uint8_t* veri, size_t n) {
  std::vector<uint8_t> ters(veri, veri + n);
  std::reverse(ters.begin(), ters.end());
  gcry_mpi_t m = nullptr;
  if (gcry_mpi_scan(&m, GCRYMPI_FMT_USG, ters.data(), ters.size(), nullptr)) m = gcry_mpi_new(0);
  return Mpi(m);
}

// The number as 32 little-endian bytes. REQUIRES: it fits.
void kucukSonluYaz(gcry_mpi_t m, uint8_t* cikti) {
  uint8_t buyuk[32] = {0};
  size_t n = 0;
  uint8_t gecici[64];
  gcry_mpi_print(GCRYMPI_FMT_USG, gecici, sizeof gecici, &n, m);
  if (n > 32) n = 32;
  std::memcpy(buyuk + (32 - n), gecici, n);
  for (int i = 0; i < 32; ++i) cikti[i] = buyuk[31 - i];
}

// The 32-byte encoding of a point: y little-endian, the top bit the low bit of x.
bool noktaYaz(Egri& e, gcry_mpi_point_t p, uint8_t* cikti) {
  Mpi x, y;
  if (gcry_mpi_ec_get_affine(x.m, y.m, p, e.ctx)) return false;
  kucukSonluYaz(y.m, cikti);
  if (gcry_mpi_test_bit(x.m, 0)) cikti[31] |= 0x80;
  return true;
}

bool noktaOku(Egri& e, const uint8_t* veri, Nokta* p) {
  Mpi deger(gcry_mpi_set_opaque_copy(nullptr, veri, 256));
  return gcry_mpi_ec_decode_point(p->p, deger.m, e.ctx) == 0;
}

// SHA-512 of the pieces, as a number modulo L.
Mpi ozetModL(Egri& e, std::initializer_list<std::string_view> parcalar) {
  uint8_t ozet[64];
  gcry_md_hd_t h = nullptr;
  gcry_md_open(&h, GCRY_MD_SHA512, 0);
  for (std::string_view p : parcalar) gcry_md_write(h, p.data(), p.size());
  std::memcpy(ozet, gcry_md_read(h, GCRY_MD_SHA512), 64);
  gcry_md_close(h);
  Mpi k = kucukSonlu(ozet, 64);
  gcry_mpi_mod(k.m, k.m, e.L);
  return k;
}

std::string_view bayt(const uint8_t* p, size_t n) { return std::string_view(reinterpret_cast<const char*>(p), n); }

}  // namespace

bool Ed25519Dogrula(const std::vector<uint8_t>& acik, std::string_view mesaj, const std::vector<uint8_t>& imza) {
  if (acik.size() != 32 || imza.size() != 64) return false;
  Egri e;
  if (!e.ok) return false;
  Nokta A, R;
  if (!noktaOku(e, acik.data(), &A) || !noktaOku(e, imza.data(), &R)) return false;
  Mpi S = kucukSonlu(imza.data() + 32, 32);
  if (gcry_mpi_cmp(S.m, e.L) >= 0) return false;  // only the canonical S
  Mpi k = ozetModL(e, {bayt(imza.data(), 32), bayt(acik.data(), 32), mesaj});
  // [S]B - [k]A must be R, compared in its encoding.
  Nokta sB, kA, fark;
  gcry_mpi_ec_mul(sB.p, S.m, e.B, e.ctx);
  gcry_mpi_ec_mul(kA.p, k.m, A.p, e.ctx);
  gcry_mpi_ec_sub(fark.p, sB.p, kA.p, e.ctx);
  uint8_t kodlu[32];
  return noktaYaz(e, fark.p, kodlu) && std::memcmp(kodlu, imza.data(), 32) == 0;
}

Hata Ed25519AcikAnahtar(const std::vector<uint8_t>& gizli, std::vector<uint8_t>* acik) {
  if (gizli.size() != 32) return Hata::Yeni("ed25519: gizli anahtar 32 bayt olmali");
  Egri e;
  if (!e.ok) return Hata::Yeni("ed25519: egri kurulamadi");
  uint8_t h[64];
  gcry_md_hash_buffer(GCRY_MD_SHA512, h, gizli.data(), gizli.size());
  h[0] &= 248;
  h[31] &= 127;
  h[31] |= 64;
  Mpi a = kucukSonlu(h, 32);
  Nokta A;
  gcry_mpi_ec_mul(A.p, a.m, e.B, e.ctx);
  acik->assign(32, 0);
  if (!noktaYaz(e, A.p, acik->data())) return Hata::Yeni("ed25519: acik anahtar hesaplanamadi");
  return Hata();
}

Hata Ed25519Imzala(const std::vector<uint8_t>& gizli, std::string_view mesaj, std::vector<uint8_t>* imza) {
  if (gizli.size() != 32) return Hata::Yeni("ed25519: gizli anahtar 32 bayt olmali");
  Egri e;
  if (!e.ok) return Hata::Yeni("ed25519: egri kurulamadi");
  uint8_t h[64];
  gcry_md_hash_buffer(GCRY_MD_SHA512, h, gizli.data(), gizli.size());
  h[0] &= 248;
  h[31] &= 127;
  h[31] |= 64;
  Mpi a = kucukSonlu(h, 32);
  uint8_t A[32];
  {
    Nokta aB;
    gcry_mpi_ec_mul(aB.p, a.m, e.B, e.ctx);
    if (!noktaYaz(e, aB.p, A)) return Hata::Yeni("ed25519: acik anahtar hesaplanamadi");
  }
  Mpi r = ozetModL(e, {bayt(h + 32, 32), mesaj});
  imza->assign(64, 0);
  {
    Nokta rB;
    gcry_mpi_ec_mul(rB.p, r.m, e.B, e.ctx);
    if (!noktaYaz(e, rB.p, imza->data())) return Hata::Yeni("ed25519: imza hesaplanamadi");
  }
  Mpi k = ozetModL(e, {bayt(imza->data(), 32), bayt(A, 32), mesaj});
  Mpi S;
  gcry_mpi_mulm(S.m, k.m, a.m, e.L);
  gcry_mpi_addm(S.m, S.m, r.m, e.L);
  kucukSonluYaz(S.m, imza->data() + 32);
  return Hata();
}

}  // namespace ortak
