#include "controls/largeimage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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
