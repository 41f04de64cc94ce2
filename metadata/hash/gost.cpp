// GOST R 34.11-94 with the test parameter set.
#include <array>

#include "metadata/hash/digests.h"

namespace qb {

namespace {

// The eight S-boxes of the test parameter set, rows 1 to 8.
constexpr std::uint8_t kSbox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12}};

using GostTables = std::array<std::array<std::uint32_t, 256>, 4>;

// Entry i of table k: rows 2k (low nibble) and 2k+1 (high nibble) placed at
// bits 8k..8k+7 and rotated left by 11, so a cipher round is four lookups.
constexpr GostTables MakeTables() {
  GostTables t{};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t v = std::uint32_t(kSbox[2 * k][i & 15] | kSbox[2 * k + 1][i >> 4] << 4) << (8 * k);
      t[std::size_t(k)][std::size_t(i)] = std::rotl(v, 11);
    }
  return t;
}

constexpr GostTables kTables = MakeTables();

inline std::uint32_t Round(std::uint32_t x) {
  return kTables[0][x & 0xFF] ^ kTables[1][(x >> 8) & 0xFF] ^ kTables[2][(x >> 16) & 0xFF] ^ kTables[3][x >> 24];
}

// GOST 28147-89 encryption of the four 64-bit blocks of H (r low, l high
// word of each) under their four keys, interleaved: the four are
// independent, so their table lookups overlap instead of waiting on each
// other.
inline void Encrypt4(const std::uint32_t (*key)[8], std::uint32_t* r, std::uint32_t* l) {
  std::uint32_t r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
  std::uint32_t l0 = l[0], l1 = l[1], l2 = l[2], l3 = l[3];
#define QB_GOST_L(k)                 \
  l0 ^= Round(key[0][k] + r0);       \
  l1 ^= Round(key[1][k] + r1);       \
  l2 ^= Round(key[2][k] + r2);       \
  l3 ^= Round(key[3][k] + r3);
#define QB_GOST_R(k)                 \
  r0 ^= Round(key[0][k] + l0);       \
  r1 ^= Round(key[1][k] + l1);       \
  r2 ^= Round(key[2][k] + l2);       \
  r3 ^= Round(key[3][k] + l3);
#pragma GCC unroll 1
  for (int pass = 0; pass < 3; ++pass) {
    QB_GOST_L(0) QB_GOST_R(1) QB_GOST_L(2) QB_GOST_R(3) QB_GOST_L(4) QB_GOST_R(5) QB_GOST_L(6) QB_GOST_R(7)
  }
  QB_GOST_L(7) QB_GOST_R(6) QB_GOST_L(5) QB_GOST_R(4) QB_GOST_L(3) QB_GOST_R(2) QB_GOST_L(1) QB_GOST_R(0)
#undef QB_GOST_L
#undef QB_GOST_R
  // The last round's halves come out swapped.
  r[0] = l0, r[1] = l1, r[2] = l2, r[3] = l3;
  l[0] = r0, l[1] = r1, l[2] = r2, l[3] = r3;
}

// psi, the linear feedback shift of sixteen 16-bit words (word 0 least
// significant), is linear over whole words: row i of psi^n says which input
// words XOR into output word i.
using PsiMatrix = std::array<std::uint16_t, 16>;

constexpr PsiMatrix PsiPower(int n) {
  PsiMatrix m{};
  for (int i = 0; i < 16; ++i) m[std::size_t(i)] = std::uint16_t(1u << i);
  for (; n > 0; --n) {
    const std::uint16_t top = std::uint16_t(m[0] ^ m[1] ^ m[2] ^ m[3] ^ m[12] ^ m[15]);
    for (int i = 0; i < 15; ++i) m[std::size_t(i)] = m[std::size_t(i) + 1];
    m[15] = top;
  }
  return m;
}

// H := psi^61(H xor psi(M xor psi^12(S))) = psi^61(H) xor psi^62(M) xor psi^74(S).
constexpr PsiMatrix kPsi61 = PsiPower(61), kPsi62 = PsiPower(62), kPsi74 = PsiPower(74);

// The work arrays of the step function; the caller wipes them once.
struct StepWork {
  std::uint32_t u[8], v[8], w[8], key[4][8], s[8], r[4], l[4];
  std::uint16_t hy[16], my[16], sy[16];
};

inline void ToHalves(const std::uint32_t* x, std::uint16_t* y) {
  for (int j = 0; j < 8; ++j) {
    y[2 * j] = std::uint16_t(x[j]);
    y[2 * j + 1] = std::uint16_t(x[j] >> 16);
  }
}

// The step function: H := f(H, M).
void Step(std::uint32_t* h, const std::uint32_t* m, StepWork& t) {
  std::uint32_t* u = t.u;
  std::uint32_t* v = t.v;
  std::uint32_t* w = t.w;
  std::uint32_t* s = t.s;
  for (int i = 0; i < 8; ++i) {
    u[i] = h[i];
    v[i] = m[i];
  }
  // The four keys first (they depend on H and M only), then the four
  // encryptions side by side.
  for (int i = 0; i < 4; ++i) {
    std::uint32_t* key = t.key[i];
    for (int j = 0; j < 8; ++j) w[j] = u[j] ^ v[j];
    // P: byte k of key word j comes from byte j%4 of w word 2k + j/4.
    for (int j = 0; j < 8; ++j) {
      const int shift = 8 * (j % 4);
      const int base = j / 4;
      key[j] = ((w[base] >> shift) & 0xFF) | ((w[base + 2] >> shift) & 0xFF) << 8 |
               ((w[base + 4] >> shift) & 0xFF) << 16 | ((w[base + 6] >> shift) & 0xFF) << 24;
    }
    t.r[i] = h[2 * i];
    t.l[i] = h[2 * i + 1];
    if (i == 3) break;
    // U := A(U) xor C; V := A(A(V)).
    const std::uint32_t ul = u[0] ^ u[2], ur = u[1] ^ u[3];
    for (int j = 0; j < 6; ++j) u[j] = u[j + 2];
    u[6] = ul;
    u[7] = ur;
    if (i == 1) {
      static constexpr std::uint32_t kC3[8] = {0xff00ff00, 0xff00ff00, 0x00ff00ff, 0x00ff00ff,
                                               0x00ffff00, 0xff0000ff, 0x000000ff, 0xff00ffff};
      for (int j = 0; j < 8; ++j) u[j] ^= kC3[j];
    }
    std::uint32_t a0 = v[0], a1 = v[1], b0 = v[2], b1 = v[3];
    v[0] = v[4];
    v[1] = v[5];
    v[2] = v[6];
    v[3] = v[7];
    v[4] = a0 ^ b0;
    v[5] = a1 ^ b1;
    v[6] = v[0] ^ b0;
    v[7] = v[1] ^ b1;
  }
  Encrypt4(t.key, t.r, t.l);
  for (int i = 0; i < 4; ++i) {
    s[2 * i] = t.r[i];
    s[2 * i + 1] = t.l[i];
  }
  ToHalves(h, t.hy);
  ToHalves(m, t.my);
  ToHalves(s, t.sy);
  std::uint32_t out[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    std::uint32_t x = 0;
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j) {
      if (kPsi61[std::size_t(i)] >> j & 1) x ^= t.hy[j];
      if (kPsi62[std::size_t(i)] >> j & 1) x ^= t.my[j];
      if (kPsi74[std::size_t(i)] >> j & 1) x ^= t.sy[j];
    }
    out[i] = x;
  }
  for (int j = 0; j < 8; ++j) h[j] = out[2 * j] | out[2 * j + 1] << 16;
}

}  // namespace

void THashGost::Restart() {
  hash_.fill(0);
  sum_.fill(0);
  TBlockHash::Restart();
}

void THashGost::CompressBlock(const std::uint8_t* data) { CompressBlocks(data, 1); }

void THashGost::CompressBlocks(const std::uint8_t* data, std::size_t count) {
  StepWork work;
  std::uint32_t m[8];
  for (; count--; data += 32) {
    std::uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
      m[i] = hashbytes::Le32(data + 4 * i);
      carry += std::uint64_t(sum_[std::size_t(i)]) + m[i];
      sum_[std::size_t(i)] = std::uint32_t(carry);
      carry >>= 32;
    }
    Step(hash_.data(), m, work);
  }
  hashbytes::Wipe(&work, sizeof work);
  hashbytes::Wipe(m, sizeof m);
}

void THashGost::PadLastBlock() {
  const std::uint64_t bits = ProcessedBytes() * 8;
  if (BufferPosition() > 0) {
    const std::uint8_t zeros[32] = {};
    FeedBytes(zeros, 32 - BufferPosition());
  }
  std::uint32_t length[8] = {std::uint32_t(bits), std::uint32_t(bits >> 32), 0, 0, 0, 0, 0, 0};
  StepWork work;
  Step(hash_.data(), length, work);
  std::array<std::uint32_t, 8> sum = sum_;
  Step(hash_.data(), sum.data(), work);
  hashbytes::Wipe(&work, sizeof work);
}

TByteArr THashGost::StateToBytes() { return hashbytes::WordsLe32(hash_.data(), 8); }

}  // namespace qb
