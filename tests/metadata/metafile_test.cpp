#include "metadata/metafile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(MetaFile, RefusesEverythingButRegularFiles) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  TMetaFile f;
  // A FIFO without a writer would block a plain open(); it must be refused at once.
  EXPECT_FALSE(f.Open(dir.file("fifo")));
  EXPECT_FALSE(f.Open(dir.path()));
  EXPECT_FALSE(f.Open(dir.file("missing")));
  EXPECT_FALSE(f.Open(""));
  EXPECT_FALSE(f.Open("/dev/null"));
  EXPECT_FALSE(IsRegularFile(dir.file("fifo")));
}

TEST(MetaFile, ReadsNumbersInBothByteOrdersAndStopsAtTheEnd) {
  test::TempDir dir;
  test::WriteFile(dir.file("a.bin"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
  TMetaFile f(dir.file("a.bin"));
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Size(), 9);
  std::uint16_t w;
  std::uint32_t d;
  ASSERT_TRUE(f.ReadU16LE(w));
  EXPECT_EQ(w, 0x0201);
  ASSERT_TRUE(f.ReadU16BE(w));
  EXPECT_EQ(w, 0x0304);
  ASSERT_TRUE(f.ReadU24BE(d));
  EXPECT_EQ(d, 0x050607u);
  std::uint64_t q;
  EXPECT_FALSE(f.ReadU64LE(q));  // only two bytes left
  f.Seek(1);
  ASSERT_TRUE(f.ReadU32LE(d));
  EXPECT_EQ(d, 0x05040302u);
  f.Seek(1000);
  EXPECT_EQ(f.ReadString(10), "");
  f.Seek(-5);
  EXPECT_EQ(f.Pos(), 0);
  f.Seek(7);
  EXPECT_EQ(f.ReadString(100), "\x08\x09");
}

TEST(MetaFile, CountsBytesFetchedAndSkipsWithoutReading) {
  test::TempDir dir;
  test::WriteFile(dir.file("big.bin"), std::string(1 << 20, 'x'));
  const auto before = TMetaFile::ThreadBytesRead();
  TMetaFile f(dir.file("big.bin"));
  std::uint8_t b;
  ASSERT_TRUE(f.ReadU8(b));
  f.Skip(900000);
  ASSERT_TRUE(f.ReadU8(b));
  // Two small reads fetch at most two read-ahead buffers, not the megabyte between.
  EXPECT_LE(f.BytesRead(), 2048u);
  EXPECT_EQ(TMetaFile::ThreadBytesRead() - before, f.BytesRead());
  std::string big(200000, '\0');
  f.Seek(0);
  EXPECT_EQ(f.Read(big.data(), big.size()), big.size());
  EXPECT_EQ(big, std::string(200000, 'x'));
}

}  // namespace
}  // namespace qb
