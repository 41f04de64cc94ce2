// MD2, MD4, MD5 and the RIPEMD family.
#include <algorithm>
#include <utility>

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

// Decodes one 64-byte block into sixteen host-order words; p needs no alignment.
void LoadLe16(std::uint32_t* x, const std::uint8_t* p) {
  for (int i = 0; i < 16; ++i) x[i] = Le32(p + 4 * i);
}

// ---- MD4 ----

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
// Each result bit is the value held by at least two of the three inputs: bits 1, 0, 1 give 1.
inline std::uint32_t Maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (z & (x | y)); }
// Maj(b, c, d) split into two parts with no common bit, so that the part
// waiting on b (the last step's result) is added last: one operation less
// on the chain from step to step.
inline std::uint32_t MajOld(std::uint32_t c, std::uint32_t d) { return c & d; }
inline std::uint32_t MajNew(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b & (c ^ d); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }

// Message words are read straight from the input: no copy, nothing to wipe.
void Md4Blocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  // Each block starts from the s the previous one left, so blocks must run in order; a count of 0
  // leaves s unchanged.
  for (; count--; p += 64) {
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
#define X(k) Le32(p + 4 * (k))
// Each step overwrites only the word passed first. The calls rotate the argument order instead of
// moving the words, and after every four steps the names are back in place, which the additions to
// s at the end rely on.
#define R1(a, b, c, d, k, r) a = Rotl32(a + F(b, c, d) + X(k), r)
#define R2(a, b, c, d, k, r) a = Rotl32((a + X(k) + 0x5A827999u + MajOld(c, d)) + MajNew(b, c, d), r)
#define R3(a, b, c, d, k, r) a = Rotl32(a + X(k) + 0x6ED9EBA1u + H(b, c, d), r)
    R1(a, b, c, d, 0, 3); R1(d, a, b, c, 1, 7); R1(c, d, a, b, 2, 11); R1(b, c, d, a, 3, 19);
    R1(a, b, c, d, 4, 3); R1(d, a, b, c, 5, 7); R1(c, d, a, b, 6, 11); R1(b, c, d, a, 7, 19);
    R1(a, b, c, d, 8, 3); R1(d, a, b, c, 9, 7); R1(c, d, a, b, 10, 11); R1(b, c, d, a, 11, 19);
    R1(a, b, c, d, 12, 3); R1(d, a, b, c, 13, 7); R1(c, d, a, b, 14, 11); R1(b, c, d, a, 15, 19);
    R2(a, b, c, d, 0, 3); R2(d, a, b, c, 4, 5); R2(c, d, a, b, 8, 9); R2(b, c, d, a, 12, 13);
    R2(a, b, c, d, 1, 3); R2(d, a, b, c, 5, 5); R2(c, d, a, b, 9, 9); R2(b, c, d, a, 13, 13);
    R2(a, b, c, d, 2, 3); R2(d, a, b, c, 6, 5); R2(c, d, a, b, 10, 9); R2(b, c, d, a, 14, 13);
    R2(a, b, c, d, 3, 3); R2(d, a, b, c, 7, 5); R2(c, d, a, b, 11, 9); R2(b, c, d, a, 15, 13);
    R3(a, b, c, d, 0, 3); R3(d, a, b, c, 8, 9); R3(c, d, a, b, 4, 11); R3(b, c, d, a, 12, 15);
    R3(a, b, c, d, 2, 3); R3(d, a, b, c, 10, 9); R3(c, d, a, b, 6, 11); R3(b, c, d, a, 14, 15);
    R3(a, b, c, d, 1, 3); R3(d, a, b, c, 9, 9); R3(c, d, a, b, 5, 11); R3(b, c, d, a, 13, 15);
    R3(a, b, c, d, 3, 3); R3(d, a, b, c, 11, 9); R3(c, d, a, b, 7, 11); R3(b, c, d, a, 15, 15);
#undef X
#undef R1
#undef R2
#undef R3
    // Adding the block's starting words to its result chains the blocks: these sums are the start
    // of the next block.
    s[0] += a; s[1] += b; s[2] += c; s[3] += d;
  }
}

// ---- MD5 ----

void Md5Blocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  // Each word is used once in each of the four rounds, so the block is decoded once up front. The
  // array is shared by all blocks, which lets a single wipe after the loop clear it.
  std::uint32_t x[16];
  for (; count--; p += 64) {
    LoadLe16(x, p);
    std::uint32_t a = s[0], b = s[1], c = s[2], d = s[3];
// Adding b after the rotation ties each step to the result of the step before, so the steps cannot
// be reordered.
#define STEP(f, a, b, c, d, k, t, r) a = b + Rotl32(a + f(b, c, d) + x[k] + t, r)
// A bitwise choice: where x has a 1 the result takes y, otherwise z, with one operation fewer than
// (x & y) | (~x & z).
#define FF(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same choice steered by z: x where z has a 1, y elsewhere.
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
    // In this round step i (from 0) takes word (5i + 1) mod 16: 1, 6, 11, 0 and so on, up to 12
    // for step 15.
    STEP(GG, a, b, c, d, 1, 0xf61e2562, 5);  STEP(GG, d, a, b, c, 6, 0xc040b340, 9);
    STEP(GG, c, d, a, b, 11, 0x265e5a51, 14); STEP(GG, b, c, d, a, 0, 0xe9b6c7aa, 20);
    STEP(GG, a, b, c, d, 5, 0xd62f105d, 5);  STEP(GG, d, a, b, c, 10, 0x02441453, 9);
    STEP(GG, c, d, a, b, 15, 0xd8a1e681, 14); STEP(GG, b, c, d, a, 4, 0xe7d3fbc8, 20);
    STEP(GG, a, b, c, d, 9, 0x21e1cde6, 5);  STEP(GG, d, a, b, c, 14, 0xc33707d6, 9);
    STEP(GG, c, d, a, b, 3, 0xf4d50d87, 14); STEP(GG, b, c, d, a, 8, 0x455a14ed, 20);
    STEP(GG, a, b, c, d, 13, 0xa9e3e905, 5); STEP(GG, d, a, b, c, 2, 0xfcefa3f8, 9);
    STEP(GG, c, d, a, b, 7, 0x676f02d9, 14); STEP(GG, b, c, d, a, 12, 0x8d2a4c8a, 20);
    // Here step i takes word (3i + 5) mod 16: 5, 8, 11, 14, 1, ending with 2.
    STEP(HH, a, b, c, d, 5, 0xfffa3942, 4);  STEP(HH, d, a, b, c, 8, 0x8771f681, 11);
    STEP(HH, c, d, a, b, 11, 0x6d9d6122, 16); STEP(HH, b, c, d, a, 14, 0xfde5380c, 23);
    STEP(HH, a, b, c, d, 1, 0xa4beea44, 4);  STEP(HH, d, a, b, c, 4, 0x4bdecfa9, 11);
    STEP(HH, c, d, a, b, 7, 0xf6bb4b60, 16); STEP(HH, b, c, d, a, 10, 0xbebfbc70, 23);
    STEP(HH, a, b, c, d, 13, 0x289b7ec6, 4); STEP(HH, d, a, b, c, 0, 0xeaa127fa, 11);
    STEP(HH, c, d, a, b, 3, 0xd4ef3085, 16); STEP(HH, b, c, d, a, 6, 0x04881d05, 23);
    STEP(HH, a, b, c, d, 9, 0xd9d4d039, 4);  STEP(HH, d, a, b, c, 12, 0xe6db99e5, 11);
    STEP(HH, c, d, a, b, 15, 0x1fa27cf8, 16); STEP(HH, b, c, d, a, 2, 0xc4ac5665, 23);
    // And here step i takes word 7i mod 16: 0, 7, 14, 5, ending with 9.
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
// Like the other three step tables, this one is indexed by the step number over all rounds. Lines
// of four words run 64 steps and use only the first 64 entries; lines of five words use all 80.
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
// Left-line constants by round; lines of four words stop after the fourth entry.
constexpr std::uint32_t kKl[5] = {0, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t kKr160[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0};
// The right line's last round adds 0. With four rounds that is round 3, where kKr160 holds a
// non-zero value, so the table cannot be shared as the left one is.
constexpr std::uint32_t kKr128[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0};

// The five boolean functions f1..f5 by number 0..4; 5 is MD4's majority,
// which the first RIPEMD uses as its second function.
template <int J>
inline std::uint32_t Rf(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // J is fixed at compile time, so exactly one of these returns remains. A J outside 0 to 5 would
  // leave the function without a return.
  if constexpr (J == 0) return x ^ y ^ z;
  if constexpr (J == 1) return z ^ (x & (y ^ z));
  if constexpr (J == 2) return (x | ~y) ^ z;
  if constexpr (J == 3) return y ^ (z & (x ^ y));
  if constexpr (J == 4) return x ^ (y | ~z);
  if constexpr (J == 5) return Maj(x, y, z);
}

// Message word I of the block, straight from the input (no copy to wipe).
template <int I>
inline std::uint32_t W(const std::uint8_t* p) {
  return Le32(p + 4 * I);
}

// One step of a line of N words (four: RIPEMD, -128, -256; five: -160,
// -320); the compiler renames the moved words away once everything is
// unrolled. in is f(b, c, d) + message word + constant.
template <int N, int S>
__attribute__((always_inline)) inline void LineStep(std::uint32_t* v, std::uint32_t in) {
  // t is taken before any word moves, because the shifts below overwrite v[0] and its other
  // inputs.
  std::uint32_t t = Rotl32(v[0] + in, S);
  if constexpr (N == 5) {
    // The old v[4] is added after the rotation and must be read before v[3] replaces it. The step
    // as a whole turns (v0, v1, v2, v3, v4) into (v4, t, v1, v2 rotated by 10, v3).
    t += v[4];
    v[0] = v[4];
    v[4] = v[3];
    v[3] = Rotl32(v[2], 10);
  } else {
    // Without a fifth word the step turns (v0, v1, v2, v3) into (v3, t, v1, v2). The moves run
    // from the high index down so that no word is overwritten before it is copied.
    v[0] = v[3];
    v[3] = v[2];
  }
  v[2] = v[1];
  v[1] = t;
}

// Step I of both lines, left and right interleaved so that the processor
// overlaps their dependency chains. Wide (RIPEMD-256 and -320): two chained
// states with one word exchanged between the lines after each round.
template <int N, bool Wide, int I>
__attribute__((always_inline)) inline void LinesStep(std::uint32_t* l, std::uint32_t* r, const std::uint8_t* p) {
  constexpr int round = I / 16;
  // Round 4 occurs only with N 5, so the four-entry table is never read past its end.
  constexpr std::uint32_t kr = N == 4 ? kKr128[round] : kKr160[round];
  LineStep<N, kSl[I]>(l, Rf<round>(l[1], l[2], l[3]) + W<kRl[I]>(p) + kKl[round]);
  // The right line takes the functions in reverse order. In round 1 the left uses number 1, while
  // the right uses number 3 with N 5 and number 2 with N 4.
  LineStep<N, kSr[I]>(r, Rf<N - 1 - round>(r[1], r[2], r[3]) + W<kRr[I]>(p) + kr);
  // True on the last step of each round, when both lines have finished it. In the wide variants
  // this exchange is the only mixing between the halves; without it they would be two independent
  // hashes of the same message.
  if constexpr (Wide && I % 16 == 15) {
    constexpr int kSwap5[5] = {1, 3, 0, 2, 4};
    // RIPEMD-256 swaps words 0, 1, 2, 3 in turn and RIPEMD-320 swaps 1, 3, 0, 2, 4, so each word
    // position is exchanged exactly once per block.
    constexpr int w = N == 4 ? round : kSwap5[round];
    std::swap(l[w], r[w]);
  }
}

// The comma fold expands to one call per index and evaluates them from left to right, as needed
// since each step works on the words the last one left.
template <int N, bool Wide, std::size_t... I>
__attribute__((always_inline)) inline void AllSteps(std::uint32_t* l, std::uint32_t* r, const std::uint8_t* p,
                                                    std::index_sequence<I...>) {
  (LinesStep<N, Wide, int(I)>(l, r, p), ...);
}

// The two lines' results fold into the chaining words, each line rotated by
// a different amount.
template <int N>
__attribute__((always_inline)) inline void CombineLines(std::uint32_t* s, const std::uint32_t* l,
                                                        const std::uint32_t* r) {
  // The sums go through t because s is both input and output: with N 5, t[4] = s[0] + l[1] + r[2]
  // still needs the old s[0], which t[0] = s[1] + l[2] + r[3] is about to replace.
  std::uint32_t t[N];
  for (int i = 0; i < N; ++i) t[i] = s[(i + 1) % N] + l[(i + 2) % N] + r[(i + 3) % N];
  for (int i = 0; i < N; ++i) s[i] = t[i];
}

// The first RIPEMD: both lines run the same order and rotations with MD4's
// functions; they differ only in the constants.
constexpr std::uint8_t kOrigR[48] = {0, 1,  2, 3, 4, 5,  6, 7, 8,  9,  10, 11, 12, 13, 14, 15,
                                     7, 4,  13, 1, 10, 6, 15, 3, 12, 0, 9,  5,  14, 2,  11, 8,
                                     3, 10, 2,  4, 9,  15, 8, 1, 14, 7, 0,  6,  13, 11, 5,  12};
constexpr std::uint8_t kOrigS[48] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7, 9, 8,
                                     7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  7,  11, 13, 12,
                                     11, 13, 14, 7,  14, 9,  13, 15, 6,  8,  13, 6,  12, 5,  7, 5};
// Function numbers for Rf by round: the bitwise choice, the majority, then the plain xor, in both
// lines.
constexpr int kOrigF[3] = {1, 5, 0};
constexpr std::uint32_t kOrigLeft[3] = {0, 0x5A827999, 0x6ED9EBA1};
// Both lines start from the same words and read the same input, so they would stay identical if
// these constants equalled the left ones.
constexpr std::uint32_t kOrigRight[3] = {0x50A28BE6, 0, 0x5C4DD124};

template <int I>
__attribute__((always_inline)) inline void OrigStep(std::uint32_t* l, std::uint32_t* r, const std::uint8_t* p) {
  constexpr int round = I / 16;
  const std::uint32_t x = W<kOrigR[I]>(p);
  LineStep<4, kOrigS[I]>(l, Rf<kOrigF[round]>(l[1], l[2], l[3]) + x + kOrigLeft[round]);
  LineStep<4, kOrigS[I]>(r, Rf<kOrigF[round]>(r[1], r[2], r[3]) + x + kOrigRight[round]);
}

template <std::size_t... I>
__attribute__((always_inline)) inline void OrigSteps(std::uint32_t* l, std::uint32_t* r, const std::uint8_t* p,
                                                     std::index_sequence<I...>) {
  (OrigStep<int(I)>(l, r, p), ...);
}

void RipemdBlocks(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  for (; count--; p += 64) {
    std::uint32_t l[4] = {s[0], s[1], s[2], s[3]};
    std::uint32_t r[4] = {s[0], s[1], s[2], s[3]};
    // Three rounds of 16 steps; the index sequence unrolls them at compile time.
    OrigSteps(l, r, p, std::make_index_sequence<48>());
    CombineLines<4>(s, l, r);
  }
}

// RIPEMD-128 (N 4) and -160 (N 5); wide: RIPEMD-256 and -320.
template <int N, bool Wide>
void RipemdLines(std::uint32_t* s, const std::uint8_t* p, std::size_t count) {
  for (; count--; p += 64) {
    std::uint32_t l[N], r[N];
    for (int i = 0; i < N; ++i) {
      l[i] = s[i];
      // Narrow variants start both lines from the same N words. Wide ones keep 2N words in s, and
      // the right line owns the upper half: with N 5, r[0] comes from s[5].
      r[i] = s[Wide ? N + i : i];
    }
    // One round of 16 steps per word of a line: 64 steps for N 4, 80 for N 5.
    AllSteps<N, Wide>(l, r, p, std::make_index_sequence<16 * N>());
    if constexpr (Wide) {
      for (int i = 0; i < N; ++i) {
        // Each line is added back to its own half with no folding, which is why the wide results
        // are twice as long.
        s[i] += l[i];
        s[N + i] += r[i];
      }
    } else {
      CombineLines<N>(s, l, r);
    }
  }
}

}  // namespace

// ---- MD2 ------------------------------------------------------------------------

void THashMD2::Restart() {
  // Both arrays carry over from block to block, so both must be cleared here along with the buffer
  // and byte count.
  state_.fill(0);
  checksum_.fill(0);
  TBlockHash::Restart();
}

void THashMD2::CompressBlock(const std::uint8_t* m) {
  // The checksum chain continues from the last byte of the previous block's checksum, so it
  // depends on block order as well as content.
  std::uint8_t l = checksum_[15];
  // The assignment chains right to left: the new checksum byte is stored and also becomes l, which
  // selects the table entry for the next byte.
  for (int j = 0; j < 16; ++j) l = checksum_[std::size_t(j)] ^= kMd2S[m[j] ^ l];
  // Three 16-byte parts: the old state, the message block, and the xor of the two.
  std::uint8_t x[48];
  for (int j = 0; j < 16; ++j) {
    x[j] = state_[std::size_t(j)];
    x[16 + j] = m[j];
    x[32 + j] = std::uint8_t(state_[std::size_t(j)] ^ m[j]);
  }
  unsigned t = 0;
  for (unsigned pass = 0; pass < 18; ++pass) {
    // t carries each new byte into the next lookup and runs on across passes, so every byte of x
    // depends on those changed before it.
    for (int k = 0; k < 48; ++k) t = x[k] ^= kMd2S[t];
    // The mask keeps t a valid index into the 256-entry table after pass is added.
    t = (t + pass) & 0xFF;
  }
  // Only the first 16 of the 48 bytes survive as state; the rest, including a copy of the message
  // block, is wiped below.
  std::copy(x, x + 16, state_.begin());
  Wipe(x, sizeof x);
}

void THashMD2::PadLastBlock() {
  // Between 1 and 16, since the buffer is never left full. With 13 bytes buffered, three bytes of
  // value 3 are added; a message ending on a block boundary gets a whole block of sixteen bytes of
  // value 16.
  const std::size_t pad = 16 - BufferPosition();
  std::uint8_t bytes[16];
  std::fill(bytes, bytes + pad, std::uint8_t(pad));
  FeedBytes(bytes, pad);
  // The checksum is fed as one more block; copy it first since feeding it
  // updates it.
  std::array<std::uint8_t, 16> c = checksum_;
  // The padding left the buffer empty, so these 16 bytes are compressed at once and the state is
  // final when StateToBytes runs.
  FeedBytes(c.data(), c.size());
}

TByteArr THashMD2::StateToBytes() { return TByteArr(state_.begin(), state_.end()); }

// ---- MD4-style family -----------------------------------------------------------

namespace {

struct MdKind {
  // The number of state words in use, which also sets the result size: 4 words give 16 bytes, 10
  // words give 40.
  std::size_t words;
  void (*blocks)(std::uint32_t* s, const std::uint8_t* p, std::size_t count);
  // Rows that list fewer than ten words have zeros in the rest.
  std::uint32_t init[10];
};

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

// The enumerator's value is the row number and is not checked, so the table and the enumeration
// must be changed together.
const MdKind& KindOf(THashMDBase::Kind k) { return kMdKinds[std::size_t(k)]; }

}  // namespace

// The base is constructed before kind_ is set, so the size has to come from the parameter.
THashMDBase::THashMDBase(Kind kind) : TBlockHash(int(4 * KindOf(kind).words), 64), kind_(kind) {}

void THashMDBase::Restart() {
  // Copies all ten words for every kind, so state_ must have room for ten even where fewer are
  // used.
  std::copy(std::begin(KindOf(kind_).init), std::end(KindOf(kind_).init), state_.begin());
  TBlockHash::Restart();
}

void THashMDBase::CompressBlock(const std::uint8_t* d) { KindOf(kind_).blocks(state_.data(), d, 1); }

// One indirect call covers the whole run of blocks, instead of one per block as in the inherited
// loop.
void THashMDBase::CompressBlocks(const std::uint8_t* d, std::size_t n) { KindOf(kind_).blocks(state_.data(), d, n); }

void THashMDBase::PadLastBlock() {
  // Taken before the padding is fed, because FeedBytes adds to ProcessedBytes. The bit count wraps
  // modulo 2^64.
  const std::uint64_t bits = ProcessedBytes() * 8;
  const std::size_t used = BufferPosition();
  std::uint8_t pad[72] = {0x80};
  // Counts the 0x80 byte together with the zeros after it, and brings the position to 56 modulo
  // 64. With 3 bytes used it is 53; from 56 used on, the length no longer fits and a further block
  // is opened.
  const std::size_t zeros = used < 56 ? 56 - used : 120 - used;
  hashbytes::PutLe64(pad + zeros, bits);
  // Feeds up to a block boundary, so the last block is compressed here: 3 bytes used plus 61 make
  // 64. The longest case, 56 used, feeds 64 + 8 = 72 bytes, the full size of pad.
  FeedBytes(pad, zeros + 8);
}

// Only the words of this kind are written, low byte first, so the unused tail of state_ never
// reaches the result.
TByteArr THashMDBase::StateToBytes() { return hashbytes::WordsLe32(state_.data(), KindOf(kind_).words); }

}  // namespace qb
