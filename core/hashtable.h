// Hashed structures over UTF-8 strings, keyed by the 32-bit MurmurHash2 of
// the string's bytes: a string-to-integer table with a bucket count fixed at
// creation, and a one-hash Bloom filter. Keys compare byte for byte (case
// matters). Lookups hash once and allocate nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// MurmurHash2 (m 5BD1E995 hex, r 24) over the bytes of key with the seed
// 9747B28C hex. The empty text gives 106E08D9 hex.
std::uint32_t MurmurHash2(std::string_view key);

class TStrIntHashTable {
 public:
  // bucketCount below 1 counts as 1. The program uses 117 (extension
  // filters) and 263 (icon cache, file list).
  explicit TStrIntHashTable(std::uint32_t bucketCount);

  std::uint32_t BucketCount() const { return static_cast<std::uint32_t>(Buckets.size()); }
  // Replaces the value of key, or appends the pair to its bucket.
  void Put(std::string_view key, std::int32_t value);
  std::int32_t GetValue(std::string_view key, std::int32_t fallback) const;
  bool Contains(std::string_view key) const;
  // Empties every bucket; the bucket count stays.
  void Clear();
  std::int32_t Count() const { return count_; }
  bool ContainsItems() const { return count_ > 0; }

 private:
  struct Pair {
    std::uint32_t hash;  // compared before the key: a bucket walk is cheap
    std::int32_t value;
    std::string key;
  };
  const Pair* Find(std::string_view key) const;

  // BucketCount buckets, each holding its pairs in insertion order.
  std::vector<std::vector<Pair>> Buckets;
  std::int32_t count_ = 0;
};

class TBloomFilter {
 public:
  // bits below 1 count as 1. ByteCount = ceil(bits / 8).
  explicit TBloomFilter(std::uint32_t bits);

  std::uint32_t FilterSize() const { return filterSize_; }
  std::int32_t ByteCount() const { return static_cast<std::int32_t>(bits_.size()); }
  // Bit i is bit (i mod 8), from the least significant, of byte (i div 8).
  const std::vector<std::uint8_t>& Bits() const { return bits_; }
  // Add calls since creation or the last Clear, repeats counted.
  std::int32_t CountItemsAdded() const { return countItemsAdded_; }

  void Add(std::string_view key);
  // False: key was never added. True: it may have been.
  bool MayContain(std::string_view key) const;
  void Clear();

 private:
  std::uint32_t filterSize_;
  std::vector<std::uint8_t> bits_;
  std::int32_t countItemsAdded_ = 0;
};

}  // namespace qb
