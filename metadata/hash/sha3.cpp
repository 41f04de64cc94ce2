// SHA-3 (FIPS 202) over Keccak-f[1600].
#include "metadata/hash/digests.h"

namespace qb {

namespace {

constexpr std::uint64_t kRoundConstants[24] = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000, 0x000000000000808b,
    0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008a, 0x0000000000000088,
    0x0000000080008009, 0x000000008000000a, 0x000000008000808b, 0x800000000000008b, 0x8000000000008089,
    0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008};
// Read together with kPiLanes, entry by entry: the lane being carried is rotated by kRotations[i]
// and stored at kPiLanes[i]. Changing the order of one table without the other breaks the
// permutation.
constexpr int kRotations[24] = {1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 2, 14, 27, 41, 56, 8, 25, 43, 62, 18, 39, 61, 20, 44};
constexpr int kPiLanes[24] = {10, 7, 11, 17, 18, 3, 5, 16, 8, 21, 24, 4, 15, 23, 19, 13, 12, 2, 20, 14, 22, 9, 6, 1};

void KeccakF(std::uint64_t* st) {
  std::uint64_t bc[5];
  for (int round = 0; round < 24; ++round) {
#pragma GCC unroll 5
    // All five column parities are taken before any lane changes, as each correction below needs
    // the old parity of two neighbouring columns.
    for (int i = 0; i < 5; ++i) bc[i] = st[i] ^ st[i + 5] ^ st[i + 10] ^ st[i + 15] ^ st[i + 20];
#pragma GCC unroll 5
    for (int i = 0; i < 5; ++i) {
      const std::uint64_t t = bc[(i + 4) % 5] ^ std::rotl(bc[(i + 1) % 5], 1);
#pragma GCC unroll 5
      for (int j = 0; j < 25; j += 5) st[j + i] ^= t;
    }
    // Rotation and lane movement are done in one chain that carries a single lane. Lane 1 goes to
    // 10 rotated by 1, the old lane 10 goes to 7 rotated by 3, and so on until the chain closes at
    // lane 1. Lane 0 neither moves nor rotates.
    std::uint64_t t = st[1];
#pragma GCC unroll 24
    for (int i = 0; i < 24; ++i) {
      const int j = kPiLanes[i];
      const std::uint64_t next = st[j];
      st[j] = std::rotl(t, kRotations[i]);
      t = next;
    }
#pragma GCC unroll 5
    for (int j = 0; j < 25; j += 5) {
#pragma GCC unroll 5
      // The row is copied first because the step overwrites it: lane 3 needs the old lane 0, which
      // has already been changed by then.
      for (int i = 0; i < 5; ++i) bc[i] = st[j + i];
#pragma GCC unroll 5
      for (int i = 0; i < 5; ++i) st[j + i] ^= ~bc[(i + 1) % 5] & bc[(i + 2) % 5];
    }
    st[0] ^= kRoundConstants[round];
  }
  hashbytes::Wipe(bc, sizeof bc);
}

}  // namespace

void THashSHA3::Restart() {
  state_.fill(0);
  TBlockHash::Restart();
}

void THashSHA3::CompressBlock(const std::uint8_t* data) { CompressBlocks(data, 1); }

void THashSHA3::CompressBlocks(const std::uint8_t* data, std::size_t count) {
  const std::size_t rate = std::size_t(GetBlockSize());
  for (; count--; data += rate) {
    // Only the first rate / 8 lanes take input, 17 of 25 for a 136-byte block. The rest change
    // only through the permutation.
    for (std::size_t i = 0; i < rate / 8; ++i) state_[i] ^= hashbytes::Le64(data + 8 * i);
    KeccakF(state_.data());
  }
}

void THashSHA3::PadLastBlock() {
  // The buffered block is completed in place: the bytes after the data are
  // zero already (the buffer is cleared at every restart and block).
  std::uint8_t* block = BufferData();
  const std::size_t used = BufferPosition();
  const std::size_t rate = std::size_t(GetBlockSize());
  for (std::size_t i = used; i < rate; ++i) block[i] = 0;
  block[used] = paddingByte_;
  // XOR rather than assignment, because with used = rate - 1 both marks share one byte: a padding
  // byte of 0x06 becomes 0x86.
  block[rate - 1] ^= 0x80;
  CompressBlock(block);
}

TByteArr THashSHA3::StateToBytes() {
  TByteArr out(static_cast<std::size_t>(GetHashSize()));
  // Lanes are written out lowest byte first, so byte 9 is bits 8 to 15 of lane 1. No further
  // permutation runs, so the hash has to fit in one block's worth of state.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(state_[i / 8] >> (8 * (i % 8)));
  return out;
}

}  // namespace qb
