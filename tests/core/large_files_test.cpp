// Files above 4 GiB: sizes and times through the finder and the file-time
// helper must not wrap in the 32-bit build.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "core/datetime.h"
#include "core/filefinder.h"
#include "core/shell.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(LargeFiles, FinderReportsSizeAndDateOfASparseFileAboveFourGiB) {
  test::TempDir dir;
  const std::string path = dir.file("big.bin");
  const std::int64_t size = (std::int64_t(5) << 30) + 7;  // 5 GiB + 7, sparse
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const bool sparse = ::ftruncate(fd, size) == 0;
  if (!sparse) ::close(fd);
  QB_REQUIRE_CAPABILITY(sparse, "a sparse file of 5 GiB on " + dir.path());
  // 2037-06-01 12:00:00 UTC: late, but within the i386 build's 32-bit
  // time_t, which the libraries it links against share.
  const timespec times[2] = {{2127470400, 0}, {2127470400, 0}};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
  test::WriteFile(dir.file("small.txt"), "abc");

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(std::int64_t(st.st_size), size);
  const TDateTime expectedDate = FileTimeToLocalDateTime(st.st_mtim);
  EXPECT_DOUBLE_EQ(expectedDate, test::LocalTimeOfUnix(2127470400));
  TDateTime noonUtc = 0;
  ASSERT_TRUE(TryEncodeDateTime(2037, 6, 1, 12, 0, 0, 0, noonUtc));
  // The local date lies within a day of the UTC instant, whatever the zone.
  EXPECT_NEAR(expectedDate, noonUtc, 1.0);

  TFileFinderObj finder(dir.path(), false);
  ASSERT_TRUE(finder.Execute());
  ASSERT_EQ(finder.FileDetails.size(), 2u);
  EXPECT_EQ(finder.TotalSize, size + 3);
  for (const auto& rec : finder.FileDetails) {
    if (rec.Path != path) continue;
    EXPECT_EQ(rec.Size, size);
    EXPECT_DOUBLE_EQ(rec.Date, expectedDate);
  }
}

}  // namespace
}  // namespace qb
