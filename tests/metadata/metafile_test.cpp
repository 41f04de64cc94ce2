#include "metadata/metafile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "core/paths.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// A descriptor whose read would block (a pseudo-terminal's device with
// nothing written): the read fails after its bounded wait, a stop ends the
// read, and what the other end writes is read.
TEST(MetaFile, ReadThatWouldBlockFailsOrEndsAtAStop) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int fd = ::open(::ptsname(master), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char buf[16];
  EXPECT_EQ(ReadWithoutBlocking(fd, buf, sizeof buf, -1), -1);
  ASSERT_EQ(::write(master, "ab\n", 3), 3);
  const std::atomic<bool> stop{true};
  EXPECT_EQ(ReadWithoutBlocking(fd, buf, sizeof buf, -1, &stop), -1);
  EXPECT_EQ(ReadWithoutBlocking(fd, buf, sizeof buf, -1), 3);
  EXPECT_EQ(std::string(buf, 2), "ab");
  ::close(fd);
  ::close(master);
}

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

// The same calls over a span of bytes give what they give over a file with
// those bytes: every read size, seeks before, inside and beyond the end.
TEST(MetaFile, MemorySourceReadsLikeTheFile) {
  test::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += char(i * 7 + i / 256);
  test::WriteFile(dir.file("f"), bytes);
  TMetaFile file, memory;
  ASSERT_TRUE(file.Open(dir.file("f")));
  memory.OpenMemory(bytes.data(), bytes.size());
  EXPECT_TRUE(memory.IsOpen());
  EXPECT_EQ(memory.Size(), file.Size());
  for (std::int64_t pos : {std::int64_t(-5), std::int64_t(0), std::int64_t(1023), std::int64_t(2990),
                           std::int64_t(3000), std::int64_t(5000)}) {
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(17), std::size_t(2048), std::size_t(4000)}) {
      file.Seek(pos), memory.Seek(pos);
      std::string a(n, '\0'), b(n, '\0');
      a.resize(file.Read(a.data(), n));
      b.resize(memory.Read(b.data(), n));
      EXPECT_TRUE(test::SameLines(a, b)) << pos << " " << n;
      EXPECT_EQ(memory.Pos(), file.Pos()) << pos << " " << n;
      EXPECT_EQ(memory.Remaining(), file.Remaining()) << pos << " " << n;
    }
  }
  memory.Seek(2996);
  std::uint32_t v = 0;
  EXPECT_TRUE(memory.ReadU32BE(v));
  EXPECT_FALSE(memory.ReadU8(*reinterpret_cast<std::uint8_t*>(&v)));
  // An empty span is an open, empty file; Close ends it.
  TMetaFile empty;
  empty.OpenMemory(nullptr, 0);
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.ReadString(10), "");
  empty.Close();
  EXPECT_FALSE(empty.IsOpen());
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
  EXPECT_TRUE(test::SameLines(big, std::string(200000, 'x')));
}

TEST(MetaFile, SizesAndOffsetsBeyondFourGiB) {
  test::TempDir dir;
  const std::string path = dir.file("sparse.bin");
  const std::int64_t size = (std::int64_t(5) << 30) + 3;  // 5 GiB + 3, sparse
  const std::int64_t mark = (std::int64_t(9) << 29);      // 4.5 GiB
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ASSERT_EQ(::pwrite(fd, "QBX", 3, mark), 3);
  ::close(fd);
  TMetaFile f(path);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Size(), size);
  f.Seek(mark);
  EXPECT_EQ(f.ReadString(3), "QBX");
  f.Seek(size - 1);
  std::uint8_t b = 1;
  ASSERT_TRUE(f.ReadU8(b));
  EXPECT_EQ(b, 0);
  EXPECT_EQ(f.Remaining(), 0);
}

}  // namespace
}  // namespace qb
