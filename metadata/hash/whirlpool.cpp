// Whirlpool, final version: S-box from its 4-bit mini-boxes, diffusion row
// 1,1,4,1,8,5,2,9 over GF(2^8) mod x^8+x^4+x^3+x^2+1, ten rounds.
#include <array>

#include "metadata/hash/digests.h"

namespace qb {

namespace {

constexpr std::array<std::uint8_t, 256> MakeSbox() {
  constexpr std::uint8_t e[16] = {0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3, 0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0};
  constexpr std::uint8_t r[16] = {0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF, 0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};
  std::uint8_t einv[16] = {};
  // Inverts the mini-box by swapping index and value, which works because e holds each of the 16
  // values exactly once.
  for (int i = 0; i < 16; ++i) einv[e[i]] = std::uint8_t(i);
  std::array<std::uint8_t, 256> s{};
  for (int u = 0; u < 256; ++u) {
    // For u = 0, a = e[0] = 1 and b = einv[0] = 15, so t = r[14] = 1. The result is e[0] = 1 above
    // einv[14] = 8, or 0x18, as the static_assert checks.
    const std::uint8_t a = e[u >> 4], b = einv[u & 15];
    const std::uint8_t t = r[a ^ b];
    s[std::size_t(u)] = std::uint8_t(e[a ^ t] << 4 | einv[b ^ t]);
  }
  return s;
}

constexpr std::array<std::uint8_t, 256> kSbox = MakeSbox();
static_assert(kSbox[0] == 0x18 && kSbox[1] == 0x23 && kSbox[2] == 0xC6 && kSbox[3] == 0xE8);

constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t p = 0;
  while (b) {
    if (b & 1) p ^= a;
    // Doubles a, and when the top bit falls out, folds it back with 0x1D, the low byte of the
    // reduction polynomial. Multiplying 0x80 by 2 thus gives 0x1D.
    a = std::uint8_t((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
    b >>= 1;
  }
  return p;
}

struct Tables {
  std::uint64_t c[8][256];
  std::uint64_t rc[10];
};

constexpr Tables MakeTables() {
  Tables t{};
  constexpr std::uint8_t row[8] = {1, 1, 4, 1, 8, 5, 2, 9};
  for (int x = 0; x < 256; ++x) {
    std::uint64_t v = 0;
    for (int j = 0; j < 8; ++j) v = v << 8 | GfMul(kSbox[std::size_t(x)], row[j]);
    // Table k is table 0 rotated right by k bytes, which saves a rotation at each lookup. Zero is
    // treated apart because v << 64 would be undefined.
    for (int k = 0; k < 8; ++k) t.c[k][x] = k ? (v >> (8 * k)) | (v << (64 - 8 * k)) : v;
  }
  for (int r = 0; r < 10; ++r) {
    std::uint64_t v = 0;
    // The row starts with factor 1, so byte j from the top of c[j][x] is the plain S-box value.
    // Each constant is therefore eight successive S-box entries, rc[0] beginning 0x18, 0x23, 0xC6,
    // 0xE8. The lookup tables must be filled before this loop.
    for (int j = 0; j < 8; ++j) v |= t.c[j][8 * r + j] & (0xFF00000000000000ull >> (8 * j));
    t.rc[r] = v;
  }
  return t;
}

constexpr Tables kT = MakeTables();

// One output word: byte j (from the top) of the j-th word before it.
__attribute__((always_inline)) inline std::uint64_t Col(std::uint64_t a0, std::uint64_t a1, std::uint64_t a2,
                                                        std::uint64_t a3, std::uint64_t a4, std::uint64_t a5,
                                                        std::uint64_t a6, std::uint64_t a7) {
  // Each lookup does the substitution and the multiplication by the diffusion row at once, so the
  // XOR of eight lookups completes a word.
  return kT.c[0][a0 >> 56] ^ kT.c[1][(a1 >> 48) & 0xFF] ^ kT.c[2][(a2 >> 40) & 0xFF] ^
         kT.c[3][(a3 >> 32) & 0xFF] ^ kT.c[4][(a4 >> 24) & 0xFF] ^ kT.c[5][(a5 >> 16) & 0xFF] ^
         kT.c[6][(a6 >> 8) & 0xFF] ^ kT.c[7][a7 & 0xFF];
}

// The round function on eight words kept in registers.
#define QB_WHIRL_ROUND(o, i)                                   \
  o##0 = Col(i##0, i##7, i##6, i##5, i##4, i##3, i##2, i##1); \
  o##1 = Col(i##1, i##0, i##7, i##6, i##5, i##4, i##3, i##2); \
  o##2 = Col(i##2, i##1, i##0, i##7, i##6, i##5, i##4, i##3); \
  o##3 = Col(i##3, i##2, i##1, i##0, i##7, i##6, i##5, i##4); \
  o##4 = Col(i##4, i##3, i##2, i##1, i##0, i##7, i##6, i##5); \
  o##5 = Col(i##5, i##4, i##3, i##2, i##1, i##0, i##7, i##6); \
  o##6 = Col(i##6, i##5, i##4, i##3, i##2, i##1, i##0, i##7); \
  o##7 = Col(i##7, i##6, i##5, i##4, i##3, i##2, i##1, i##0)

void WhirlpoolBlocks(std::uint64_t* h, const std::uint8_t* p, std::size_t count) {
  for (; count--; p += 64) {
    std::uint64_t k0 = h[0], k1 = h[1], k2 = h[2], k3 = h[3], k4 = h[4], k5 = h[5], k6 = h[6], k7 = h[7];
    std::uint64_t s0 = hashbytes::Be64(p) ^ k0, s1 = hashbytes::Be64(p + 8) ^ k1, s2 = hashbytes::Be64(p + 16) ^ k2,
                  s3 = hashbytes::Be64(p + 24) ^ k3, s4 = hashbytes::Be64(p + 32) ^ k4,
                  s5 = hashbytes::Be64(p + 40) ^ k5, s6 = hashbytes::Be64(p + 48) ^ k6,
                  s7 = hashbytes::Be64(p + 56) ^ k7;
    // Every output word reads all eight inputs, so a round cannot write over its own source and
    // goes through these temporaries.
    std::uint64_t l0, l1, l2, l3, l4, l5, l6, l7;
    for (int r = 0; r < 10; ++r) {
      QB_WHIRL_ROUND(l, k);
      // The key is advanced first, since the state round below XORs in the new key. The round
      // constant touches only the first key word.
      k0 = l0 ^ kT.rc[r], k1 = l1, k2 = l2, k3 = l3, k4 = l4, k5 = l5, k6 = l6, k7 = l7;
      QB_WHIRL_ROUND(l, s);
      s0 = l0 ^ k0, s1 = l1 ^ k1, s2 = l2 ^ k2, s3 = l3 ^ k3, s4 = l4 ^ k4, s5 = l5 ^ k5, s6 = l6 ^ k6,
      s7 = l7 ^ k7;
    }
    // h still holds the value from before the block, as the rounds worked on copies. Both it and
    // the message are XORed into the result, so the bytes at p must not change during the call.
    h[0] ^= s0 ^ hashbytes::Be64(p);
    h[1] ^= s1 ^ hashbytes::Be64(p + 8);
    h[2] ^= s2 ^ hashbytes::Be64(p + 16);
    h[3] ^= s3 ^ hashbytes::Be64(p + 24);
    h[4] ^= s4 ^ hashbytes::Be64(p + 32);
    h[5] ^= s5 ^ hashbytes::Be64(p + 40);
    h[6] ^= s6 ^ hashbytes::Be64(p + 48);
    h[7] ^= s7 ^ hashbytes::Be64(p + 56);
  }
}

#undef QB_WHIRL_ROUND

}  // namespace

void THashWhirlPool::Restart() {
  hash_.fill(0);
  TBlockHash::Restart();
}

void THashWhirlPool::CompressBlock(const std::uint8_t* data) { WhirlpoolBlocks(hash_.data(), data, 1); }

void THashWhirlPool::CompressBlocks(const std::uint8_t* data, std::size_t count) {
  WhirlpoolBlocks(hash_.data(), data, count);
}

void THashWhirlPool::PadLastBlock() {
  const std::uint64_t bytes = ProcessedBytes();
  const std::size_t used = BufferPosition();
  std::uint8_t pad[128] = {0x80};
  // The count includes the 0x80 byte. The split is at 32 because the length field takes half the
  // block: used = 31 gives 25 and ends at byte 64 after the 8 length bytes, while used = 32 gives
  // 88 and ends at 128. At most 96 bytes of pad are fed.
  const std::size_t zeros = used < 32 ? 56 - used : 120 - used;
  hashbytes::PutBe64(pad + zeros, bytes << 3);
  // The standard's 256-bit length field: its upper 24 bytes are zero for
  // any count a 64-bit byte counter can reach below 2^61 bytes.
  FeedBytes(pad, zeros + 8);
}

TByteArr THashWhirlPool::StateToBytes() { return hashbytes::WordsBe64(hash_.data(), 8); }

}  // namespace qb
