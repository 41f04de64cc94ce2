/*
 * Hashes byte strings and uses the hash in two ways: to pick a bucket in a chained table, and to
 * pick the single bit of a key in a Bloom filter. Put and Find must reduce the hash alike, as must
 * Add and MayContain, or stored keys are no longer found.
 */
#include "core/hashtable.h"

#include <algorithm>

namespace qb {

std::uint32_t MurmurHash2(std::string_view key) {
  constexpr std::uint32_t m = 0x5BD1E995u;
  constexpr int r = 24;
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  std::size_t len = key.size();
  // The length enters modulo 2^32, as in the published 32-bit version.
  std::uint32_t h = 0x9747B28Cu ^ static_cast<std::uint32_t>(len);
  while (len >= 4) {
    // Put together byte by byte, so the result does not depend on the machine's byte order or the
    // key's alignment.
    std::uint32_t k = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24;
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    p += 4;
    len -= 4;
  }
  // One to three bytes may be left: a 7-byte key mixes in p[2], p[1] and p[0], then multiplies
  // once.
  switch (len) {
    case 3: h ^= std::uint32_t(p[2]) << 16; [[fallthrough]];
    case 2: h ^= std::uint32_t(p[1]) << 8; [[fallthrough]];
    case 1:
      h ^= p[0];
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

// At least one bucket, as the hash is taken modulo their number.
TStrIntHashTable::TStrIntHashTable(std::uint32_t bucketCount)
    : Buckets(std::max<std::uint32_t>(bucketCount, 1)) {}

const TStrIntHashTable::Pair* TStrIntHashTable::Find(std::string_view key) const {
  const std::uint32_t h = MurmurHash2(key);
  // The pointer returned holds only until the next Put or Clear, which may move or destroy the
  // pairs.
  for (const Pair& p : Buckets[h % Buckets.size()])
    if (p.hash == h && p.key == key) return &p;
  return nullptr;
}

void TStrIntHashTable::Put(std::string_view key, std::int32_t value) {
  const std::uint32_t h = MurmurHash2(key);
  auto& bucket = Buckets[h % Buckets.size()];
  for (Pair& p : bucket) {
    if (p.hash == h && p.key == key) {
      p.value = value;
      return;
    }
  }
  bucket.push_back({h, value, std::string(key)});
  ++count_;
}

std::int32_t TStrIntHashTable::GetValue(std::string_view key, std::int32_t fallback) const {
  const Pair* p = Find(key);
  return p ? p->value : fallback;
}

bool TStrIntHashTable::Contains(std::string_view key) const { return Find(key) != nullptr; }

void TStrIntHashTable::Clear() {
  for (auto& b : Buckets) b.clear();
  count_ = 0;
}

// 10 bits take (10 + 7) / 8 = 2 bytes; the 64-bit sum keeps sizes near 2^32 from wrapping.
TBloomFilter::TBloomFilter(std::uint32_t bits)
    : filterSize_(std::max<std::uint32_t>(bits, 1)),
      bits_((static_cast<std::uint64_t>(filterSize_) + 7) / 8, 0) {}

void TBloomFilter::Add(std::string_view key) {
  const std::uint32_t i = MurmurHash2(key) % filterSize_;
  // Position 13 is bit 5 of byte 1. Keys that share a position share the bit, so one cannot be
  // removed alone.
  bits_[i / 8] |= std::uint8_t(1u << (i % 8));
  ++countItemsAdded_;
}

bool TBloomFilter::MayContain(std::string_view key) const {
  const std::uint32_t i = MurmurHash2(key) % filterSize_;
  return (bits_[i / 8] >> (i % 8)) & 1u;
}

void TBloomFilter::Clear() {
  std::fill(bits_.begin(), bits_.end(), 0);
  countItemsAdded_ = 0;
}

}  // namespace qb
