#include "core/largeregions.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/segmentedarray.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Huge pages are asked for only while the kernel has free ones for the
// whole region: with none, the fault would wait for the kernel to make one.
TEST(LargeRegions, HugePagesAreAskedForOnlyWhileTheKernelHasThemFree) {
  const std::size_t page = 4096, huge = 2 << 20, region = 8 << 20;  // four huge pages wanted
  const struct {
    const char* buddyInfo;
    bool free;
  } cases[] = {
      // Orders 0 to 10; order 9 is one huge page, order 10 two.
      {"Node 0, zone   Normal   5 5 5 5 5 5 5 5 5 4 0\n", true},
      {"Node 0, zone   Normal   5 5 5 5 5 5 5 5 5 3 0\n", false},
      {"Node 0, zone   Normal   0 0 0 0 0 0 0 0 0 0 2\n", true},
      {"Node 0, zone   Normal   0 0 0 0 0 0 0 0 0 1 1\n", false},
      // Zones add up.
      {"Node 0, zone      DMA      0 0 0 0 0 0 0 0 1 1 0 \n"
       "Node 0, zone    DMA32   2667 1800 1371 1085 693 482 377 309 228 1 0 \n"
       "Node 0, zone   Normal  96099 61467 36438 21533 10325 3914 3587 2734 1688 1 1 \n",
       true},
      // Plenty of small blocks make no huge page.
      {"Node 0, zone   Normal  99999 99999 99999 99999 99999 99999 99999 99999 99999 0 0\n", false},
      {"", false},
      {"garbage\nNode 0, zone\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buddyInfo);
    EXPECT_EQ(largeregions_detail::FreeHugePagesFor(c.buddyInfo, region, page, huge), c.free);
  }
  EXPECT_FALSE(largeregions_detail::FreeHugePagesFor(cases[0].buddyInfo, region, 0, huge));
}

// A fault in an advised region may wait for compaction only where the
// kernel's setting makes it: there no huge pages are asked for.
TEST(LargeRegions, HugePagesAreAskedForOnlyWhereAFaultNeedNotWaitForThem) {
  const struct {
    const char* defrag;
    bool compacts;
  } cases[] = {
      {"always defer defer+madvise [madvise] never\n", true},
      {"[always] defer defer+madvise madvise never\n", true},
      {"always defer [defer+madvise] madvise never\n", true},
      {"always [defer] defer+madvise madvise never\n", false},
      {"always defer defer+madvise madvise [never]\n", false},
      {"", true},
      {"[unknown", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defrag);
    EXPECT_EQ(largeregions_detail::AdvisedFaultCompacts(c.defrag), c.compacts);
  }
}

// Regions from the test, counted as they come and go; every second one
// refused when asked, or all of them.
struct TestRegions {
  enum Give { kAll, kEverySecond, kNone };
  static inline Give give = kAll;
  static inline int asked = 0, given = 0, freed = 0;
  decltype(largeregions_detail::Allocate) wasAllocate = largeregions_detail::Allocate;
  decltype(largeregions_detail::Free) wasFree = largeregions_detail::Free;
  explicit TestRegions(Give g) {
    give = g;
    asked = given = freed = 0;
    largeregions_detail::Allocate = [](std::size_t bytes) -> void* {
      ++asked;
      if (give == kNone || (give == kEverySecond && asked % 2 == 0)) return nullptr;
      void* p = mmap(nullptr, LargeRegionBytesFor(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return nullptr;
      ++given;
      return p;
    };
    largeregions_detail::Free = [](void* region, std::size_t bytes) {
      ++freed;
      munmap(region, LargeRegionBytesFor(bytes));
    };
  }
  ~TestRegions() {
    largeregions_detail::Allocate = wasAllocate;
    largeregions_detail::Free = wasFree;
  }
  static int InUse() { return given - freed; }
};

// Records of 64 KB blocks (4,096 of 16 bytes): a long array's later blocks
// come from regions, some from the allocator when a region is refused.
struct Record {
  std::uint64_t index;
  std::uint64_t check;
};
using Long = TSegmentedArray<Record>;

TEST(LargeRegions, ALongArrayKeepsItsElementsThroughRegionsAndGivesThemAllBack) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "every second region refused" : "every region given");
    const TestRegions regions(refuse ? TestRegions::kEverySecond : TestRegions::kAll);
    {
      Long a;
      // 241 blocks: the first 32 (2 MB) from the allocator, then regions of
      // 128 (8 MB).
      const std::size_t n = Long::kBlockSize * 240 + 7;
      for (std::size_t i = 0; i < n; ++i) a.push_back({i, i * 2654435761u});
      EXPECT_GT(TestRegions::InUse(), 0);
      // Shrinking gives back what it empties, region by region; what stays
      // is untouched.
      for (const std::size_t keep : {n - 1, n / 2, Long::kBlockSize * 5, std::size_t{3}}) {
        a.resize(keep);
        EXPECT_EQ(a.capacity(), (keep + Long::kBlockSize - 1) / Long::kBlockSize * Long::kBlockSize);
        for (std::size_t i = 0; i < keep; ++i)
          if (a[i].index != i || a[i].check != i * 2654435761u) FAIL() << "element " << i << " of " << keep;
      }
      EXPECT_EQ(TestRegions::InUse(), 0) << "3 elements hold no region";
      for (std::size_t i = 3; i < n; ++i) a.push_back({i, i * 2654435761u});
      Long moved(std::move(a));
      Long copied(moved);
      for (std::size_t i = 0; i < n; ++i)
        if (copied[i].index != i || moved[i].check != i * 2654435761u) FAIL() << "element " << i;
    }
    EXPECT_EQ(TestRegions::InUse(), 0);
    if (refuse) {
      EXPECT_GT(TestRegions::asked, TestRegions::given);
    }
  }
}

// A short list holds no region (each maps 8 MB): the array keeps to the
// allocator until its blocks hold 2 MB, and asks for a region with the
// block after.
TEST(LargeRegions, AnArrayAsksForARegionOnlyPastTwoMegabytes) {
  const TestRegions regions(TestRegions::kAll);
  Long a;
  const std::size_t blockBytes = Long::kBlockSize * sizeof(Record);
  const std::size_t allocatorBlocks = (std::size_t{2} << 20) / blockBytes;
  for (std::size_t i = 0; i < allocatorBlocks * Long::kBlockSize; ++i) a.push_back({i, i});
  EXPECT_EQ(TestRegions::asked, 0) << a.size() * sizeof(Record) << " bytes";
  a.push_back({a.size(), 0});
  EXPECT_EQ(TestRegions::asked, 1) << a.size() * sizeof(Record) << " bytes";
}

// Where the system gives no region, a long array is what it was before.
TEST(LargeRegions, WithoutRegionsALongArrayTakesItsBlocksFromTheAllocator) {
  const TestRegions regions(TestRegions::kNone);
  {
    Long a;
    for (std::size_t i = 0; i < Long::kBlockSize * 200; ++i) a.push_back({i, i});
    EXPECT_GT(TestRegions::asked, 0);
    for (std::size_t i = 0; i < a.size(); i += 997) EXPECT_EQ(a[i].index, i);
  }
  EXPECT_EQ(TestRegions::freed, 0);
}

// A region asked for soon comes faulted in: a worker maps and touches it
// ahead, so the window meets no page fault there. The usual size's next one
// is made once one is taken (a growing list's records); another size's once
// it is foreseen (a table about to grow), and an ask for a third size
// meanwhile leaves it for its own. A region taken before the worker is done
// is a fresh one; one taken after is the worker's.
TEST(LargeRegions, ARegionAskedForSoonComesFaultedInByAWorker) {
  void* first = AllocateLargeRegion();
  QB_REQUIRE_CAPABILITY(first != nullptr, "huge pages for programs (transparent_hugepage not [never])");
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const struct {
    const char* name;
    std::size_t bytes;
    bool foreseen;
  } cases[] = {
      {"the usual size, once one was taken", kLargeRegionBytes, false},
      {"a size foreseen", std::size_t{4} << 20, true},
      {"a size foreseen, larger than the usual", std::size_t{16} << 20, true},
  };
  // Pages of a region not faulted in.
  const auto missingPages = [page](void* region, std::size_t bytes) {
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (::mincore(region, bytes, resident.data()) != 0) return resident.size();
    std::size_t missing = 0;
    for (unsigned char r : resident) missing += (r & 1) ? 0 : 1;
    return missing;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t bytes = LargeRegionBytesFor(c.bytes);
    const std::size_t pages = (bytes + page - 1) / page;
    const std::size_t otherBytes = LargeRegionBytesFor(kLargeRegionMinBytes);
    std::size_t missing = pages;
    bool otherTookIt = false;
    void* next = nullptr;
    const bool faultedIn = test::WaitUntil(
        [&] {
          if (c.foreseen) {
            // A fresh region is never faulted in; a foreseen one is.
            void* other = AllocateLargeRegion(kLargeRegionMinBytes);
            if (other && missingPages(other, otherBytes) < otherBytes / page) otherTookIt = true;
            FreeLargeRegion(other, kLargeRegionMinBytes);
          }
          FreeLargeRegion(next, c.bytes);
          next = AllocateLargeRegion(c.bytes);
          // Foreseen for the next try, made while the test sleeps.
          if (c.foreseen) ForeseeLargeRegion(c.bytes);
          if (!next) return false;
          missing = missingPages(next, bytes);
          return missing == 0;
        },
        20);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(faultedIn) << "the last region taken had " << missing << " pages of " << pages << " not faulted in";
    EXPECT_FALSE(otherTookIt) << "an ask for another size took the region foreseen";
    const auto* b = static_cast<const unsigned char*>(next);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < bytes; ++i) nonZero += b[i] != 0;
    EXPECT_EQ(nonZero, 0u) << "a region is zeroed";
    FreeLargeRegion(next, c.bytes);
  }
  FreeLargeRegion(first);
}

}  // namespace
}  // namespace qb
