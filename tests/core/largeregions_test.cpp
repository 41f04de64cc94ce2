#include "core/largeregions.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/segmentedarray.h"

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

// Regions from the test: mapped as the program's are, so that freeing one
// is the program's own work; every second one refused when asked.
struct TestRegions {
  static inline bool refuseEverySecond = false;
  static inline int asked = 0;
  decltype(largeregions_detail::Allocate) was = largeregions_detail::Allocate;
  explicit TestRegions(bool refuse) {
    refuseEverySecond = refuse;
    asked = 0;
    largeregions_detail::Allocate = [](std::size_t bytes) -> void* {
      if (refuseEverySecond && ++asked % 2 == 0) return nullptr;
      void* p = mmap(nullptr, LargeRegionBytesFor(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      return p == MAP_FAILED ? nullptr : p;
    };
  }
  ~TestRegions() { largeregions_detail::Allocate = was; }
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
    const TestRegions regions(refuse);
    const std::size_t before = LargeRegionsInUse();
    {
      Long a;
      // 241 blocks: the first 32 (2 MB) from the allocator, then regions of
      // 128 (8 MB).
      const std::size_t n = Long::kBlockSize * 240 + 7;
      for (std::size_t i = 0; i < n; ++i) a.push_back({i, i * 2654435761u});
      EXPECT_GT(LargeRegionsInUse(), before);
      // Shrinking gives back what it empties, region by region; what stays
      // is untouched.
      for (const std::size_t keep : {n - 1, n / 2, Long::kBlockSize * 5, std::size_t{3}}) {
        a.resize(keep);
        EXPECT_EQ(a.capacity(), (keep + Long::kBlockSize - 1) / Long::kBlockSize * Long::kBlockSize);
        for (std::size_t i = 0; i < keep; ++i)
          if (a[i].index != i || a[i].check != i * 2654435761u) FAIL() << "element " << i << " of " << keep;
      }
      EXPECT_EQ(LargeRegionsInUse(), before) << "3 elements hold no region";
      for (std::size_t i = 3; i < n; ++i) a.push_back({i, i * 2654435761u});
      Long moved(std::move(a));
      Long copied(moved);
      for (std::size_t i = 0; i < n; ++i)
        if (copied[i].index != i || moved[i].check != i * 2654435761u) FAIL() << "element " << i;
    }
    EXPECT_EQ(LargeRegionsInUse(), before);
  }
}

// Where the system gives no region, a long array is what it was before.
TEST(LargeRegions, WithoutRegionsALongArrayTakesItsBlocksFromTheAllocator) {
  const decltype(largeregions_detail::Allocate) was = largeregions_detail::Allocate;
  largeregions_detail::Allocate = [](std::size_t) -> void* { return nullptr; };
  const std::size_t before = LargeRegionsInUse();
  {
    Long a;
    for (std::size_t i = 0; i < Long::kBlockSize * 200; ++i) a.push_back({i, i});
    EXPECT_EQ(LargeRegionsInUse(), before);
    for (std::size_t i = 0; i < a.size(); i += 997) EXPECT_EQ(a[i].index, i);
  }
  largeregions_detail::Allocate = was;
}

}  // namespace
}  // namespace qb
