// The allocator's set-up for long lists: small blocks a list frees on a
// thread of its own wait in no fast bin for a merge, which the window's next
// large allocation would otherwise make on its own thread.
#include "platform/allocator.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qb {
namespace {

// Only where glibc's allocator serves the program: AddressSanitizer's (the
// debug build) stands in for it there, and the i386 and release-tests
// builds check it.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST(Allocator, SmallBlocksFreedOnAThreadWaitForNoMerge) {
  FreeSmallBlocksPromptly();
  auto strings = std::make_unique<std::vector<std::string>>();
  for (int i = 0; i < 100000; ++i) strings->push_back(std::string(24, 'x') + std::to_string(i));
  std::thread([gone = std::move(strings)] {}).join();
  EXPECT_EQ(mallinfo2().fsmblks, 0u) << "bytes of small blocks waiting for a merge";
}
#endif

}  // namespace
}  // namespace qb
