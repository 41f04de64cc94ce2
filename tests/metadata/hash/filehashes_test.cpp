// GetFileHashes: one read feeding several codes gives exactly what
// GetFileHash gives per code, at buffer borders, in any mix of codes, and
// nothing at all once stopped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "metadata/hash/filehash.h"
#include "tests/metadata/hash/hash_inputs.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

const std::vector<std::int32_t> kColumnCodes = {5003, 2001, 2002, 7001, 7002, 7003, 7004, 7005};
const std::vector<std::int32_t> kOtherCodes = {1000, 1001, 2003, 3001, 5001, 5002, 6000,
                                               6001, 6002, 6003, 6004, 7006, 7007, 7008, 7009};

class FileHashesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::size_t sizes[] = {0, 1, 65535, 65536, 65537, (1u << 20) + 3};
    for (std::size_t n : sizes) {
      files_.push_back(dir_.file("f" + std::to_string(n)));
      test::WriteFile(files_.back(), test::RandomBytes(n, unsigned(n) + 7));
    }
  }
  void ExpectSameAsOneByOne(const std::vector<std::int32_t>& codes) {
    for (const std::string& f : files_) {
      const std::vector<std::string> got = GetFileHashes(f, codes);
      ASSERT_EQ(got.size(), codes.size());
      for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(got[i], GetFileHash(f, codes[i])) << f << " code " << codes[i];
    }
  }
  test::TempDir dir_;
  std::vector<std::string> files_;
};

TEST_F(FileHashesTest, EveryCodeAloneAndAllTogether) {
  for (std::int32_t c : kColumnCodes) ExpectSameAsOneByOne({c});
  for (std::int32_t c : kOtherCodes) ExpectSameAsOneByOne({c});
  ExpectSameAsOneByOne(kColumnCodes);
  std::vector<std::int32_t> all = kColumnCodes;
  all.insert(all.end(), kOtherCodes.begin(), kOtherCodes.end());
  ExpectSameAsOneByOne(all);
}

TEST_F(FileHashesTest, MixedSubsetsRepeatsAndUnknownCodes) {
  // Random subsets of the column codes in random order, with a repeated
  // code and codes outside the table (which stay empty).
  std::mt19937 rng(42);
  for (int round = 0; round < 12; ++round) {
    std::vector<std::int32_t> codes;
    for (std::int32_t c : kColumnCodes)
      if (rng() % 2) codes.push_back(c);
    std::shuffle(codes.begin(), codes.end(), rng);
    if (!codes.empty() && round % 3 == 0) codes.push_back(codes.front());
    if (round % 4 == 1) codes.insert(codes.begin(), 4242);
    ExpectSameAsOneByOne(codes);
  }
  EXPECT_EQ(GetFileHashes(files_[1], {4242, -1}), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(GetFileHashes(files_[1], {}).empty());
}

TEST_F(FileHashesTest, NoFileFolderOrFifoGivesEmptyTexts) {
  ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0600), 0);
  const std::string paths[] = {dir_.file("missing"), dir_.path(), dir_.file("fifo"), std::string()};
  for (const std::string& p : paths)
    EXPECT_EQ(GetFileHashes(p, kColumnCodes), std::vector<std::string>(kColumnCodes.size())) << p;
}

TEST_F(FileHashesTest, StopGivesEmptyTextsNeverThoseOfAPart) {
  std::atomic<bool> stop{true};
  for (const std::string& f : files_)
    EXPECT_EQ(GetFileHashes(f, kColumnCodes, &stop), std::vector<std::string>(kColumnCodes.size())) << f;

  // Set from another thread while a large (sparse) file is being hashed:
  // the call returns soon after, with nothing. The file grows with the
  // time bound, as the time of hashing all of it does.
  const std::string big = dir_.file("sparse");
  test::WriteFile(big, "x");
  const auto gib = static_cast<std::int64_t>(std::ceil(2 * test::TimeFactor()));
  ASSERT_EQ(::truncate(big.c_str(), gib << 30), 0);
  std::atomic<bool> midway{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    midway = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> got = GetFileHashes(big, {5003, 7005}, &midway);
  const auto took = std::chrono::steady_clock::now() - start;
  stopper.join();
  EXPECT_EQ(got, std::vector<std::string>(2));
  EXPECT_LT(took, test::Budget(5));
}

}  // namespace
}  // namespace qb
