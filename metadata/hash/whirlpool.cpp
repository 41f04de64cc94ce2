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
  for (int i = 0; i < 16; ++i) einv[e[i]] = std::uint8_t(i);
  std::array<std::uint8_t, 256> s{};
  for (int u = 0; u < 256; ++u) {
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
    for (int k = 0; k < 8; ++k) t.c[k][x] = k ? (v >> (8 * k)) | (v << (64 - 8 * k)) : v;
  }
  for (int r = 0; r < 10; ++r) {
    std::uint64_t v = 0;
    for (int j = 0; j < 8; ++j) v |= t.c[j][8 * r + j] & (0xFF00000000000000ull >> (8 * j));
    t.rc[r] = v;
  }
  return t;
}

constexpr Tables kT = MakeTables();

inline void RoundOf(const std::uint64_t* in, std::uint64_t* out) {
  for (int i = 0; i < 8; ++i) {
    std::uint64_t v = 0;
    for (int j = 0; j < 8; ++j) v ^= kT.c[j][(in[(i - j) & 7] >> (56 - 8 * j)) & 0xFF];
    out[i] = v;
  }
}

}  // namespace

void THashWhirlPool::Restart() {
  hash_.fill(0);
  TBlockHash::Restart();
}

void THashWhirlPool::CompressBlock(const std::uint8_t* data) {
  std::uint64_t block[8], k[8], state[8], l[8];
  for (int i = 0; i < 8; ++i) {
    block[i] = hashbytes::Be64(data + 8 * i);
    k[i] = hash_[std::size_t(i)];
    state[i] = block[i] ^ k[i];
  }
  for (int r = 0; r < 10; ++r) {
    RoundOf(k, l);
    l[0] ^= kT.rc[r];
    for (int i = 0; i < 8; ++i) k[i] = l[i];
    RoundOf(state, l);
    for (int i = 0; i < 8; ++i) state[i] = l[i] ^ k[i];
  }
  for (int i = 0; i < 8; ++i) hash_[std::size_t(i)] ^= state[i] ^ block[i];
  hashbytes::Wipe(block, sizeof block);
  hashbytes::Wipe(k, sizeof k);
  hashbytes::Wipe(state, sizeof state);
  hashbytes::Wipe(l, sizeof l);
}

void THashWhirlPool::PadLastBlock() {
  const std::uint64_t bytes = ProcessedBytes();
  const std::size_t used = BufferPosition();
  std::uint8_t pad[128] = {0x80};
  const std::size_t zeros = used < 32 ? 56 - used : 120 - used;
  hashbytes::PutBe64(pad + zeros, bytes << 3);
  // The standard's 256-bit length field: its upper 24 bytes are zero for
  // any count a 64-bit byte counter can reach below 2^61 bytes.
  FeedBytes(pad, zeros + 8);
}

TByteArr THashWhirlPool::StateToBytes() { return hashbytes::WordsBe64(hash_.data(), 8); }

}  // namespace qb
