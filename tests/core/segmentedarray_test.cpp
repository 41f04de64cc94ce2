/*
 * Exercises a segmented array through growth, shrinking, copying, moving and iteration, with
 * blocks of four elements so that small counts cross block edges. Growth is checked by recorded
 * addresses, shrinking by capacity, and lifetimes by the use count of one shared pointer that the
 * elements hold. The iterators are run through standard algorithms and compared with plain
 * vectors.
 */
#include "core/segmentedarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace qb {
namespace {

// Blocks of four, so that a few elements cross several block edges.
using Small = TSegmentedArray<std::string, 2>;

std::vector<std::string> Contents(const Small& a) { return std::vector<std::string>(a.begin(), a.end()); }

TEST(SegmentedArray, GrowingKeepsEveryElementInPlace) {
  Small a;
  std::vector<const std::string*> places;
  for (int i = 0; i < 23; ++i) {
    // The address is taken as the element is made, so a later append that moved elements, as a
    // growing vector does, would no longer match it.
    places.push_back(&a.emplace_back("element " + std::to_string(i)));
    // Every element made so far is still where it was made.
    for (int k = 0; k <= i; ++k) ASSERT_EQ(&a[static_cast<std::size_t>(k)], places[static_cast<std::size_t>(k)]) << i;
    EXPECT_LT(a.capacity() - a.size(), Small::kBlockSize);
  }
  EXPECT_EQ(a.size(), 23u);
  EXPECT_EQ(a.back(), "element 22");
  EXPECT_EQ(a.at(5), "element 5");
  EXPECT_THROW(a.at(23), std::out_of_range);
}

TEST(SegmentedArray, ShrinkingGivesBackTheBlocksItEmpties) {
  struct Case {
    std::size_t from, to;
  };
  for (const Case c : {Case{17, 16}, Case{17, 13}, Case{17, 4}, Case{17, 1}, Case{17, 0}, Case{3, 9}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    Small a;
    for (std::size_t i = 0; i < c.from; ++i) a.push_back(std::to_string(i));
    a.resize(c.to);
    ASSERT_EQ(a.size(), c.to);
    // The new size rounded up to whole blocks: 17 to 13 leaves (13 + 3) / 4 * 4 = 16, and 3 to 9
    // gives 12.
    EXPECT_EQ(a.capacity(), (c.to + 3) / 4 * 4);
    for (std::size_t i = 0; i < std::min(c.from, c.to); ++i) EXPECT_EQ(a[i], std::to_string(i));
    for (std::size_t i = c.from; i < c.to; ++i) EXPECT_EQ(a[i], "");
  }
  Small b;
  for (int i = 0; i < 9; ++i) b.push_back("x");
  b.pop_back();
  EXPECT_EQ(b.capacity(), 8u);
  b.clear();
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_TRUE(b.empty());
}

// Every element made is destroyed exactly once, whichever way it goes.
TEST(SegmentedArray, ElementsAreDestroyedOnce) {
  auto counter = std::make_shared<int>(0);
  {
    TSegmentedArray<std::shared_ptr<int>, 2> a;
    for (int i = 0; i < 10; ++i) a.push_back(counter);
    // Ten elements plus the local counter make 11; likewise 6 + 1 = 7 after the resize and 6 + 6 +
    // 1 = 13 with the copy.
    EXPECT_EQ(counter.use_count(), 11);
    a.resize(6);
    EXPECT_EQ(counter.use_count(), 7);
    TSegmentedArray<std::shared_ptr<int>, 2> copy = a;
    EXPECT_EQ(counter.use_count(), 13);
    TSegmentedArray<std::shared_ptr<int>, 2> moved = std::move(copy);
    EXPECT_EQ(counter.use_count(), 13);
    EXPECT_TRUE(copy.empty());  // NOLINT: moved-from state is empty by contract
    // Assignment drops the six references held before and takes six new ones; keeping the old ones
    // would show 19.
    moved = a;
    EXPECT_EQ(counter.use_count(), 13);
    a.swap(moved);
    a.clear();
    EXPECT_EQ(counter.use_count(), 7);
  }
  EXPECT_EQ(counter.use_count(), 1);
}

TEST(SegmentedArray, IteratorsServeTheStandardAlgorithms) {
  TSegmentedArray<int, 2> a;
  // 7 and 11 share no factor, so this yields each of 0 to 10 once, out of order.
  for (int i = 0; i < 11; ++i) a.push_back((i * 7) % 11);
  std::sort(a.begin(), a.end());
  std::vector<int> want(11);
  std::iota(want.begin(), want.end(), 0);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), want.begin(), want.end()));
  const auto& c = a;
  EXPECT_EQ(std::lower_bound(c.begin(), c.end(), 6) - c.begin(), 6);
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](int v) { return v % 2 == 0; }), 6);
  TSegmentedArray<int, 2>::const_iterator it = a.begin();
  it += 9;
  EXPECT_EQ(*it, 9);
  EXPECT_EQ(it[1], 10);
  EXPECT_EQ(c.end() - it, 2);
  // 30 rounds up to eight blocks of four, and the size stays as it was.
  a.reserve(30);
  EXPECT_EQ(a.capacity(), 32u);
  EXPECT_EQ(a.size(), 11u);
  Small s;
  s.push_back("z");
  EXPECT_EQ(Contents(s), std::vector<std::string>{"z"});
}

}  // namespace
}  // namespace qb
