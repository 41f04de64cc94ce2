/*
 * Pins the 32-bit string hash by two fixed values and by a Python reference, then drives a
 * string-to-integer table and a Bloom filter through their edge cases. The random comparison
 * writes keys and a script to a temporary folder, runs python3 there and reads back one number per
 * key, so the order of keys and output lines must agree. The filter's layout check reuses the hash
 * value pinned for "abc", so a changed hash breaks both tests.
 */
#include "core/hashtable.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(MurmurHash2, PublishedVectors) {
  EXPECT_EQ(MurmurHash2(""), 0x106E08D9u);
  EXPECT_EQ(MurmurHash2("abc"), 0x1C94221Bu);
}

// 10,000 random byte strings of 0 to 64 bytes against a reference written
// from the published algorithm.
TEST(MurmurHash2, MatchesReferenceOnRandomKeys) {
  QB_REQUIRE_TOOL("python3");
  // The fixed seed gives the same keys on each run, so a failing key can be reproduced.
  std::mt19937 rng(99);
  std::vector<std::string> keys;
  std::string hexLines;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 10000; ++i) {
    std::string k(rng() % 65, '\0');
    for (char& c : k) c = static_cast<char>(rng() & 0xFF);
    // The bytes are read as unsigned: where char is signed, 0xF0 would be negative and c >> 4
    // would index before the digits.
    for (unsigned char c : k) {
      hexLines += digits[c >> 4];
      hexLines += digits[c & 15];
    }
    // An empty key becomes an empty line. The script drops just the piece after the last newline,
    // so that key still gets its number and the later ones stay aligned.
    hexLines += '\n';
    keys.push_back(std::move(k));
  }
  test::TempDir dir;
  test::WriteFile(dir.file("keys"), hexLines);
  test::WriteFile(dir.file("ref.py"),
                  "import sys\n"
                  "M = 0x5BD1E995\n"
                  "def murmur2(d, seed=0x9747B28C):\n"
                  "    h = (seed ^ len(d)) & 0xFFFFFFFF\n"
                  "    n = len(d) // 4 * 4\n"
                  "    for i in range(0, n, 4):\n"
                  "        k = int.from_bytes(d[i:i+4], 'little')\n"
                  "        k = (k * M) & 0xFFFFFFFF\n"
                  "        k ^= k >> 24\n"
                  "        k = (k * M) & 0xFFFFFFFF\n"
                  "        h = ((h * M) & 0xFFFFFFFF) ^ k\n"
                  "    t = d[n:]\n"
                  "    if len(t) >= 3: h ^= t[2] << 16\n"
                  "    if len(t) >= 2: h ^= t[1] << 8\n"
                  "    if len(t) >= 1:\n"
                  "        h ^= t[0]\n"
                  "        h = (h * M) & 0xFFFFFFFF\n"
                  "    h ^= h >> 13\n"
                  "    h = (h * M) & 0xFFFFFFFF\n"
                  "    h ^= h >> 15\n"
                  "    return h\n"
                  "for line in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
                  "    print(murmur2(bytes.fromhex(line)))\n");
  int status = -1;
  std::string out = test::RunCommand("python3 " + test::ShellQuote(dir.file("ref.py")) + " " +
                                         test::ShellQuote(dir.file("keys")),
                                     &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  for (const std::string& k : keys) {
    std::uint64_t expected = 0;
    ASSERT_TRUE(in >> expected);
    ASSERT_EQ(MurmurHash2(k), expected) << "key of " << k.size() << " bytes";
  }
}

TEST(StrIntHashTable, PutGetClear) {
  TStrIntHashTable t(263);
  EXPECT_FALSE(t.ContainsItems());
  // The count of 1 below also shows that this failed lookup stored nothing.
  EXPECT_EQ(t.GetValue("x", -7), -7);
  t.Put("key", 1);
  t.Put("key", 2);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.GetValue("key", 0), 2);
  t.Put("Key", 3);  // case matters
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.GetValue("key", 0), 2);
  EXPECT_TRUE(t.Contains("Key"));
  EXPECT_FALSE(t.Contains("KEY"));
  // The explicit length matters: without it the string would end at the zero and be "a".
  t.Put(std::string("a\0b", 3), 4);  // bytes after a zero count
  EXPECT_FALSE(t.Contains("a"));
  EXPECT_EQ(t.GetValue(std::string("a\0b", 3), 0), 4);
  EXPECT_TRUE(t.ContainsItems());
  t.Clear();
  EXPECT_EQ(t.BucketCount(), 263u);
  EXPECT_EQ(t.Count(), 0);
  EXPECT_FALSE(t.ContainsItems());
  EXPECT_FALSE(t.Contains("key"));

  TStrIntHashTable one(0);  // at least one bucket
  EXPECT_EQ(one.BucketCount(), 1u);
  // With one bucket all 1,000 keys collide, so a lookup must tell them apart by comparing the keys
  // themselves.
  for (int i = 0; i < 1000; ++i) one.Put(std::to_string(i), i);
  EXPECT_EQ(one.Count(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(one.GetValue(std::to_string(i), -1), i);
}

TEST(BloomFilter, SizeBitsAndCounting) {
  TBloomFilter f(4027);
  EXPECT_EQ(f.FilterSize(), 4027u);
  // 4027 / 8 is 503.4, rounded up to whole bytes.
  EXPECT_EQ(f.ByteCount(), 504);
  EXPECT_EQ(TBloomFilter(8).ByteCount(), 1);
  EXPECT_EQ(TBloomFilter(9).ByteCount(), 2);
  f.Add("/home/a.txt");
  f.Add("/home/a.txt");
  // Adds are counted, not distinct items.
  EXPECT_EQ(f.CountItemsAdded(), 2);
  for (int i = 0; i < 3000; ++i) f.Add("/p/" + std::to_string(i));
  EXPECT_TRUE(f.MayContain("/home/a.txt"));
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(f.MayContain("/p/" + std::to_string(i)));

  // The bit layout: bit i is bit (i mod 8) of byte (i div 8).
  TBloomFilter g(4027);
  g.Add("abc");
  // 0x1C94221B is 479470107, which leaves 3406 modulo 4027: byte 425, bit 6, so that byte must
  // read 64.
  const std::uint32_t bit = 0x1C94221Bu % 4027;
  int set = 0;
  for (std::uint8_t b : g.Bits()) set += __builtin_popcount(b);
  EXPECT_EQ(set, 1);
  EXPECT_EQ(g.Bits()[bit / 8], 1u << (bit % 8));
  g.Clear();
  EXPECT_EQ(g.CountItemsAdded(), 0);
  EXPECT_FALSE(g.MayContain("abc"));
  EXPECT_EQ(g.ByteCount(), 504);
}

}  // namespace
}  // namespace qb
