#include "controls/largeimage.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

// The mappings of /proc/self/maps that overlap [begin, end).
int MappingsOver(std::uintptr_t begin, std::uintptr_t end) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  int n = 0;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    in >> std::hex >> from >> dash >> to;
    if (from < end && to > begin) ++n;
  }
  return n;
}

// The VmFlags line of the mapping that holds address (/proc/self/smaps);
// empty when there is none.
std::string VmFlagsAt(std::uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    // A mapping starts with "from-to perms ..."; its fields follow.
    std::istringstream in(line);
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    if (in >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= address && address < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line + " ";
  }
  return "";
}

// Blocks of 8 MB and more are asked for huge pages ("hg"), smaller ones
// not: they are touched in a few faults anyway.
TEST(LargeImage, HugePagesAreAskedForFromEightMegabytes) {
  const std::size_t mb = std::size_t{1} << 20, page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto advised = [](void* block) {
    return VmFlagsAt(reinterpret_cast<std::uintptr_t>(block)).find(" hg ") != std::string::npos;
  };
  {
    void* own = mmap(nullptr, 8 * mb, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(own, MAP_FAILED);
    const bool kernelTakesAdvice = madvise(own, 8 * mb, MADV_HUGEPAGE) == 0 && advised(own);
    munmap(own, 8 * mb);
    QB_REQUIRE_CAPABILITY(kernelTakesAdvice, "transparent huge pages (madvise MADV_HUGEPAGE)");
  }
  const struct {
    std::size_t bytes;
    bool advised;
  } cases[] = {{8 * mb - page, false}, {8 * mb, true}, {40 * mb + 12345, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    void* block = mmap(nullptr, c.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    qb::AdviseHugePages(block, c.bytes);
    EXPECT_EQ(advised(block), c.advised) << VmFlagsAt(reinterpret_cast<std::uintptr_t>(block));
    munmap(block, c.bytes);
  }
}

// A bitmap grown row by row is reallocated; a block split into two mappings
// by the advice would be copied (old and new held at once) instead of
// remapped.
TEST(LargeImage, AdviceKeepsTheBlockOneMappingThroughGrowth) {
  for (std::size_t bytes : {std::size_t{9} << 20, (std::size_t{40} << 20) + 12345}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    qb::AdviseHugePages(block, bytes);
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(MappingsOver(first, first + bytes), 1);
    const std::size_t grown = bytes + bytes / 2;
    auto* bigger = static_cast<unsigned char*>(std::realloc(block, grown));
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger[bytes - 1], 1);
    qb::AdviseHugePages(bigger, grown);
    const auto moved = reinterpret_cast<std::uintptr_t>(bigger);
    EXPECT_EQ(MappingsOver(moved, moved + grown), 1);
    std::free(bigger);
  }
}

}  // namespace
