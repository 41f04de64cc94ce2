// Kept in an executable of its own: the peak memory of the process is the
// measurement, and no other test may have raised it first.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "core/errors.h"
#include "core/textfile.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(LargeFiles, SparseTwoGigabyteFileIsStreamed) {
  test::TempDir dir;
  std::string f = dir.file("sparse.bin");
  int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);
  ::close(fd);

  const long before = PeakRssKiB();
  EXPECT_TRUE(IsBinaryFile(f));
  // All zeros: no pattern, no high byte, so 7-bit; the whole file is read.
  EXPECT_EQ(DetectCodePageOfFile(f, true), 0);
  const long grownKiB = PeakRssKiB() - before;
  EXPECT_LT(grownKiB, 64L * 1024) << "peak memory grew by " << grownKiB << " KiB";
  // A 32-bit build cannot hold the file in one string: the load is refused
  // up front rather than failing half-way through an allocation.
  if constexpr (sizeof(void*) == 4) {
    EXPECT_THROW(LoadTextFile(f), FileError);
  }
}

}  // namespace
}  // namespace qb
