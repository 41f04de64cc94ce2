// MD2, MD4, MD5 and the RIPEMD family.
#include <algorithm>

#include "metadata/hash/digests.h"

namespace qb {

using hashbytes::Le32;
using hashbytes::Rotl32;
using hashbytes::Wipe;

namespace {

// RFC 1319's permutation derived from the digits of pi.
constexpr std::uint8_t kMd2S[256] = {
    0x29, 0x2E, 0x43, 0xC9, 0xA2, 0xD8, 0x7C, 0x01, 0x3D, 0x36, 0x54, 0xA1, 0xEC, 0xF0, 0x06, 0x13, 0x62, 0xA7, 0x05,
    0xF3, 0xC0, 0xC7, 0x73, 0x8C, 0x98, 0x93, 0x2B, 0xD9, 0xBC, 0x4C, 0x82, 0xCA, 0x1E, 0x9B, 0x57, 0x3C, 0xFD, 0xD4,
    0xE0, 0x16, 0x67, 0x42, 0x6F, 0x18, 0x8A, 0x17, 0xE5, 0x12, 0xBE, 0x4E, 0xC4, 0xD6, 0xDA, 0x9E, 0xDE, 0x49, 0xA0,
    0xFB, 0xF5, 0x8E, 0xBB, 0x2F, 0xEE, 0x7A, 0xA9, 0x68, 0x79, 0x91, 0x15, 0xB2, 0x07, 0x3F, 0x94, 0xC2, 0x10, 0x89,
    0x0B, 0x22, 0x5F, 0x21, 0x80, 0x7F, 0x5D, 0x9A, 0x5A, 0x90, 0x32, 0x27, 0x35, 0x3E, 0xCC, 0xE7, 0xBF, 0xF7, 0x97,
    0x03, 0xFF, 0x19, 0x30, 0xB3, 0x48, 0xA5, 0xB5, 0xD1, 0xD7, 0x5E, 0x92, 0x2A, 0xAC, 0x56, 0xAA, 0xC6, 0x4F, 0xB8,
    0x38, 0xD2, 0x96, 0xA4, 0x7D, 0xB6, 0x76, 0xFC, 0x6B, 0xE2, 0x9C, 0x74, 0x04, 0xF1, 0x45, 0x9D, 0x70, 0x59, 0x64,
    0x71, 0x87, 0x20, 0x86, 0x5B, 0xCF, 0x65, 0xE6, 0x2D, 0xA8, 0x02, 0x1B, 0x60, 0x25, 0xAD, 0xAE, 0xB0, 0xB9, 0xF6,
    0x1C, 0x46, 0x61, 0x69, 0x34, 0x40, 0x7E, 0x0F, 0x55, 0x47, 0xA3, 0x23, 0xDD, 0x51, 0xAF, 0x3A, 0xC3, 0x5C, 0xF9,
    0xCE, 0xBA, 0xC5, 0xEA, 0x26, 0x2C, 0x53, 0x0D, 0x6E, 0x85, 0x28, 0x84, 0x09, 0xD3, 0xDF, 0xCD, 0xF4, 0x41, 0x81,
    0x4D, 0x52, 0x6A, 0xDC, 0x37, 0xC8, 0x6C, 0xC1, 0xAB, 0xFA, 0x24, 0xE1, 0x7B, 0x08, 0x0C, 0xBD, 0xB1, 0x4A, 0x78,
    0x88, 0x95, 0x8B, 0xE3, 0x63, 0xE8, 0x6D, 0xE9, 0xCB, 0xD5, 0xFE, 0x3B, 0x00, 0x1D, 0x39, 0xF2, 0xEF, 0xB7, 0x0E,
    0x66, 0x58, 0xD0, 0xE4, 0xA6, 0x77, 0x72, 0xF8, 0xEB, 0x75, 0x4B, 0x0A, 0x31, 0x44, 0x50, 0xB4, 0x8F, 0xED, 0x1F,
    0x1A, 0xDB, 0x99, 0x8D, 0x33, 0x9F, 0x11, 0x83, 0x14};

void LoadLe16(std::uint32_t* x, const std::uint8_t* p) {
  for (int i = 0; i < 16; ++i) x[i] = Le32(p + 4 * i);
}

// ---- MD4 ----

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t Maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (z & (x | y)); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }

void Md4Blocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  std::uint32_t x[16];
  for (; count--; p += 64) {
    LoadLe16(x, p);
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
#define R1(a, b, c, d, k, r) a = Rotl32(a + F(b, c, d) + x[k], r)
#define R2(a, b, c, d, k, r) a = Rotl32(a + Maj(b, c, d) + x[k] + 0x5A827999u, r)
#define R3(a, b, c, d, k, r) a = Rotl32(a + H(b, c, d) + x[k] + 0x6ED9EBA1u, r)
    for (int i = 0; i < 16; i += 4) {
      R1(a, b, c, d, i, 3); R1(d, a, b, c, i + 1, 7); R1(c, d, a, b, i + 2, 11); R1(b, c, d, a, i + 3, 19);
    }
    for (int i = 0; i < 4; ++i) {
      R2(a, b, c, d, i, 3); R2(d, a, b, c, i + 4, 5); R2(c, d, a, b, i + 8, 9); R2(b, c, d, a, i + 12, 13);
    }
    static constexpr int kOrder3[4] = {0, 2, 1, 3};
    for (int j : kOrder3) {
      R3(a, b, c, d, j, 3); R3(d, a, b, c, j + 8, 9); R3(c, d, a, b, j + 4, 11); R3(b, c, d, a, j + 12, 15);
    }
#undef R1
#undef R2
#undef R3
    s[0] += a; s[1] += b; s[2] += c; s[3] += d;
  }
  Wipe(x, sizeof x);
}

// ---- MD5 ----

void Md5Blocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  std::uint32_t x[16];
  for (; count--; p += 64) {
    LoadLe16(x, p);
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
#define STEP(f, a, b, c, d, k, t, r) a = b + Rotl32(a + f(b, c, d) + x[k] + t, r)
#define FF(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define GG(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define HH(x, y, z) ((x) ^ (y) ^ (z))
#define II(x, y, z) ((y) ^ ((x) | ~(z)))
    STEP(FF, a, b, c, d, 0, 0xd76aa478, 7);  STEP(FF, d, a, b, c, 1, 0xe8c7b756, 12);
    STEP(FF, c, d, a, b, 2, 0x242070db, 17); STEP(FF, b, c, d, a, 3, 0xc1bdceee, 22);
    STEP(FF, a, b, c, d, 4, 0xf57c0faf, 7);  STEP(FF, d, a, b, c, 5, 0x4787c62a, 12);
    STEP(FF, c, d, a, b, 6, 0xa8304613, 17); STEP(FF, b, c, d, a, 7, 0xfd469501, 22);
    STEP(FF, a, b, c, d, 8, 0x698098d8, 7);  STEP(FF, d, a, b, c, 9, 0x8b44f7af, 12);
    STEP(FF, c, d, a, b, 10, 0xffff5bb1, 17); STEP(FF, b, c, d, a, 11, 0x895cd7be, 22);
    STEP(FF, a, b, c, d, 12, 0x6b901122, 7);  STEP(FF, d, a, b, c, 13, 0xfd987193, 12);
    STEP(FF, c, d, a, b, 14, 0xa679438e, 17); STEP(FF, b, c, d, a, 15, 0x49b40821, 22);
    STEP(GG, a, b, c, d, 1, 0xf61e2562, 5);  STEP(GG, d, a, b, c, 6, 0xc040b340, 9);
    STEP(GG, c, d, a, b, 11, 0x265e5a51, 14); STEP(GG, b, c, d, a, 0, 0xe9b6c7aa, 20);
    STEP(GG, a, b, c, d, 5, 0xd62f105d, 5);  STEP(GG, d, a, b, c, 10, 0x02441453, 9);
    STEP(GG, c, d, a, b, 15, 0xd8a1e681, 14); STEP(GG, b, c, d, a, 4, 0xe7d3fbc8, 20);
    STEP(GG, a, b, c, d, 9, 0x21e1cde6, 5);  STEP(GG, d, a, b, c, 14, 0xc33707d6, 9);
    STEP(GG, c, d, a, b, 3, 0xf4d50d87, 14); STEP(GG, b, c, d, a, 8, 0x455a14ed, 20);
    STEP(GG, a, b, c, d, 13, 0xa9e3e905, 5); STEP(GG, d, a, b, c, 2, 0xfcefa3f8, 9);
    STEP(GG, c, d, a, b, 7, 0x676f02d9, 14); STEP(GG, b, c, d, a, 12, 0x8d2a4c8a, 20);
    STEP(HH, a, b, c, d, 5, 0xfffa3942, 4);  STEP(HH, d, a, b, c, 8, 0x8771f681, 11);
    STEP(HH, c, d, a, b, 11, 0x6d9d6122, 16); STEP(HH, b, c, d, a, 14, 0xfde5380c, 23);
    STEP(HH, a, b, c, d, 1, 0xa4beea44, 4);  STEP(HH, d, a, b, c, 4, 0x4bdecfa9, 11);
    STEP(HH, c, d, a, b, 7, 0xf6bb4b60, 16); STEP(HH, b, c, d, a, 10, 0xbebfbc70, 23);
    STEP(HH, a, b, c, d, 13, 0x289b7ec6, 4); STEP(HH, d, a, b, c, 0, 0xeaa127fa, 11);
    STEP(HH, c, d, a, b, 3, 0xd4ef3085, 16); STEP(HH, b, c, d, a, 6, 0x04881d05, 23);
    STEP(HH, a, b, c, d, 9, 0xd9d4d039, 4);  STEP(HH, d, a, b, c, 12, 0xe6db99e5, 11);
    STEP(HH, c, d, a, b, 15, 0x1fa27cf8, 16); STEP(HH, b, c, d, a, 2, 0xc4ac5665, 23);
    STEP(II, a, b, c, d, 0, 0xf4292244, 6);  STEP(II, d, a, b, c, 7, 0x432aff97, 10);
    STEP(II, c, d, a, b, 14, 0xab9423a7, 15); STEP(II, b, c, d, a, 5, 0xfc93a039, 21);
    STEP(II, a, b, c, d, 12, 0x655b59c3, 6); STEP(II, d, a, b, c, 3, 0x8f0ccc92, 10);
    STEP(II, c, d, a, b, 10, 0xffeff47d, 15); STEP(II, b, c, d, a, 1, 0x85845dd1, 21);
    STEP(II, a, b, c, d, 8, 0x6fa87e4f, 6);  STEP(II, d, a, b, c, 15, 0xfe2ce6e0, 10);
    STEP(II, c, d, a, b, 6, 0xa3014314, 15); STEP(II, b, c, d, a, 13, 0x4e0811a1, 21);
    STEP(II, a, b, c, d, 4, 0xf7537e82, 6);  STEP(II, d, a, b, c, 11, 0xbd3af235, 10);
    STEP(II, c, d, a, b, 2, 0x2ad7d2bb, 15); STEP(II, b, c, d, a, 9, 0xeb86d391, 21);
#undef STEP
#undef FF
#undef GG
#undef HH
#undef II
    s[0] += a; s[1] += b; s[2] += c; s[3] += d;
  }
  Wipe(x, sizeof x);
}

// ---- RIPEMD family ----

// Message word order and rotations of the RIPEMD-128/160 lines.
constexpr std::uint8_t kRl[80] = {0, 1, 2,  3,  4,  5,  6,  7,  8, 9, 10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                                  10, 6, 15, 3,  12, 0,  9,  5,  2, 14, 11, 8, 3,  10, 14, 4,  9,  15, 8,  1,
                                  2,  7, 0,  6,  13, 11, 5,  12, 1, 9,  11, 10, 0, 8,  12, 4,  13, 3,  7,  15,
                                  14, 5, 6,  2,  4,  0,  5,  9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
constexpr std::uint8_t kRr[80] = {5,  14, 7,  0,  9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12, 6,  11, 3,  7,
                                  0,  13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,  15, 5,  1,  3,  7,  14, 6,  9,
                                  11, 8,  12, 2,  10, 0,  4,  13, 8,  6,  4,  1,  3,  11, 15, 0,  5,  12, 2,  13,
                                  9,  7,  10, 14, 12, 15, 10, 4,  1,  5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
constexpr std::uint8_t kSl[80] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                                  11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                                  14, 8,  13, 6,  5,  12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                                  8,  6,  5,  12, 9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr std::uint8_t kSr[80] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                                  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                                  12, 13, 5,  14, 13, 13, 7,  5,  15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                                  12, 5,  15, 8,  8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr std::uint32_t kKl[5] = {0, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t kKr160[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0};
constexpr std::uint32_t kKr128[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0};

// The five boolean functions by number 0..4 (f1..f5).
inline std::uint32_t Rf(int j, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  switch (j) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
  }
}

// Sixteen steps of a line of N words (four: RIPEMD, -128, -256; five: -160,
// -320) with boolean function f and constant k; order and shifts are indexed
// by step from 16 * round.
template <int N, typename Fn>
inline void LineRound(std::uint32_t* v, const std::uint32_t* x, int round, Fn f, std::uint32_t k,
                      const std::uint8_t* order, const std::uint8_t* shifts) {
  for (int i = 16 * round; i < 16 * round + 16; ++i) {
    std::uint32_t t = Rotl32(v[0] + f(v[1], v[2], v[3]) + x[order[i]] + k, shifts[i]);
    if constexpr (N == 5) {
      t += v[4];
      v[0] = v[4];
      v[4] = v[3];
      v[3] = Rotl32(v[2], 10);
    } else {
      v[0] = v[3];
      v[3] = v[2];
    }
    v[2] = v[1];
    v[1] = t;
  }
}

// The two lines' results fold into the chaining words, each line rotated by
// a different amount.
template <int N>
inline void CombineLines(std::uint32_t* s, const std::uint32_t* l, const std::uint32_t* r) {
  std::uint32_t t[N];
  for (int i = 0; i < N; ++i) t[i] = s[(i + 1) % N] + l[(i + 2) % N] + r[(i + 3) % N];
  std::copy(t, t + N, s);
}

// The first RIPEMD: both lines run the same order and rotations with MD4's
// functions; they differ only in the constants.
constexpr std::uint8_t kOrigR[48] = {0, 1,  2, 3, 4, 5,  6, 7, 8,  9,  10, 11, 12, 13, 14, 15,
                                     7, 4,  13, 1, 10, 6, 15, 3, 12, 0, 9,  5,  14, 2,  11, 8,
                                     3, 10, 2,  4, 9,  15, 8, 1, 14, 7, 0,  6,  13, 11, 5,  12};
constexpr std::uint8_t kOrigS[48] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7, 9, 8,
                                     7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  7,  11, 13, 12,
                                     11, 13, 14, 7,  14, 9,  13, 15, 6,  8,  13, 6,  12, 5,  7, 5};

void RipemdOrigLine(std::uint32_t* v, const std::uint32_t* x, const std::uint32_t* k) {
  LineRound<4>(v, x, 0, F, k[0], kOrigR, kOrigS);
  LineRound<4>(v, x, 1, Maj, k[1], kOrigR, kOrigS);
  LineRound<4>(v, x, 2, H, k[2], kOrigR, kOrigS);
}

void RipemdBlocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  static constexpr std::uint32_t kLeft[3] = {0, 0x5A827999, 0x6ED9EBA1};
  static constexpr std::uint32_t kRight[3] = {0x50A28BE6, 0, 0x5C4DD124};
  std::uint32_t x[16], l[4], r[4];
  for (; count--; p += 64) {
    LoadLe16(x, p);
    std::copy(s, s + 4, l);
    std::copy(s, s + 4, r);
    RipemdOrigLine(l, x, kLeft);
    RipemdOrigLine(r, x, kRight);
    CombineLines<4>(s, l, r);
  }
  Wipe(x, sizeof x);
  Wipe(l, sizeof l);
  Wipe(r, sizeof r);
}

// RIPEMD-128 (N 4) and -160 (N 5). wide: RIPEMD-256 and -320, two chained
// states with one word exchanged between the lines after each round.
template <int N>
void RipemdLinesBlocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count, bool wide) {
  static constexpr int kSwap4[4] = {0, 1, 2, 3};
  static constexpr int kSwap5[5] = {1, 3, 0, 2, 4};
  const int* swap = N == 4 ? kSwap4 : kSwap5;
  const std::uint32_t* kr = N == 4 ? kKr128 : kKr160;
  std::uint32_t x[16], l[N], r[N];
  for (; count--; p += 64) {
    LoadLe16(x, p);
    std::copy(s, s + N, l);
    std::copy(wide ? s + N : s, (wide ? s + N : s) + N, r);
    for (int round = 0; round < N; ++round) {
      const int fl = round, fr = N - 1 - round;
      LineRound<N>(l, x, round, [fl](auto a, auto b, auto c) { return Rf(fl, a, b, c); }, kKl[round], kRl, kSl);
      LineRound<N>(r, x, round, [fr](auto a, auto b, auto c) { return Rf(fr, a, b, c); }, kr[round], kRr, kSr);
      if (wide) std::swap(l[swap[round]], r[swap[round]]);
    }
    if (wide) {
      for (int i = 0; i < N; ++i) {
        s[i] += l[i];
        s[N + i] += r[i];
      }
    } else {
      CombineLines<N>(s, l, r);
    }
  }
  Wipe(x, sizeof x);
  Wipe(l, sizeof l);
  Wipe(r, sizeof r);
}

}  // namespace

// ---- MD2 ------------------------------------------------------------------------

void THashMD2::Restart() {
  state_.fill(0);
  checksum_.fill(0);
  TBlockHash::Restart();
}

void THashMD2::CompressBlock(const std::uint8_t* m) {
  std::uint8_t l = checksum_[15];
  for (int j = 0; j < 16; ++j) l = checksum_[std::size_t(j)] ^= kMd2S[m[j] ^ l];
  std::uint8_t x[48];
  for (int j = 0; j < 16; ++j) {
    x[j] = state_[std::size_t(j)];
    x[16 + j] = m[j];
    x[32 + j] = std::uint8_t(state_[std::size_t(j)] ^ m[j]);
  }
  unsigned t = 0;
  for (unsigned pass = 0; pass < 18; ++pass) {
    for (int k = 0; k < 48; ++k) t = x[k] ^= kMd2S[t];
    t = (t + pass) & 0xFF;
  }
  std::copy(x, x + 16, state_.begin());
  Wipe(x, sizeof x);
}

void THashMD2::PadLastBlock() {
  const std::size_t pad = 16 - BufferPosition();
  std::uint8_t bytes[16];
  std::fill(bytes, bytes + pad, std::uint8_t(pad));
  FeedBytes(bytes, pad);
  // The checksum is fed as one more block; copy it first since feeding it
  // updates it.
  std::array<std::uint8_t, 16> c = checksum_;
  FeedBytes(c.data(), c.size());
}

TByteArr THashMD2::StateToBytes() { return TByteArr(state_.begin(), state_.end()); }

// ---- MD4-style family -----------------------------------------------------------

namespace {

struct MdKind {
  std::size_t words;
  void (*blocks)(std::uint32_t* s, const std::uint8_t* p, std::size_t count);
  std::uint32_t init[10];
};

template <int N, bool Wide>
void RipemdLines(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  RipemdLinesBlocks<N>(s, p, count, Wide);
}

// By THashMDBase::Kind.
constexpr MdKind kMdKinds[] = {
    {4, Md4Blocks, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}},
    {4, Md5Blocks, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}},
    {4, RipemdBlocks, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}},
    {4, RipemdLines<4, false>, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}},
    {5, RipemdLines<5, false>, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}},
    {8, RipemdLines<4, true>,
     {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567}},
    {10, RipemdLines<5, true>,
     {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0, 0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567,
      0x3C2D1E0F}},
};

const MdKind& KindOf(THashMDBase::Kind k) { return kMdKinds[std::size_t(k)]; }

}  // namespace

THashMDBase::THashMDBase(Kind kind) : TBlockHash(int(4 * KindOf(kind).words), 64), kind_(kind) {}

void THashMDBase::Restart() {
  std::copy(std::begin(KindOf(kind_).init), std::end(KindOf(kind_).init), state_.begin());
  TBlockHash::Restart();
}

void THashMDBase::CompressBlock(const std::uint8_t* d) { KindOf(kind_).blocks(state_.data(), d, 1); }

void THashMDBase::CompressBlocks(const std::uint8_t* d, std::size_t n) { KindOf(kind_).blocks(state_.data(), d, n); }

void THashMDBase::PadLastBlock() {
  const std::uint64_t bits = ProcessedBytes() * 8;
  const std::size_t used = BufferPosition();
  std::uint8_t pad[72] = {0x80};
  const std::size_t zeros = used < 56 ? 56 - used : 120 - used;
  hashbytes::PutLe64(pad + zeros, bits);
  FeedBytes(pad, zeros + 8);
}

TByteArr THashMDBase::StateToBytes() { return hashbytes::WordsLe32(state_.data(), KindOf(kind_).words); }

}  // namespace qb
