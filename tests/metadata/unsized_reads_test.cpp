// Files whose size stat does not tell, reads that fail, and the stop
// request, through the text reader, the file hash and the reading layer: a
// value is the value of the whole file or there is none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "core/stoprequest.h"
#include "metadata/hash/filehash.h"
#include "metadata/metafile.h"
#include "metadata/text/textinfo.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Read errors that stat does not foretell: /proc/self/mem reads EIO at 0.
bool MemReadFails() {
  const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char b;
  const bool fails = ::pread(fd, &b, 1, 0) < 0;
  ::close(fd);
  return fails;
}

TEST(UnsizedReads, ShortProcFileGivesTheValuesOfItsBytes) {
  const std::string comm = test::ReadFile("/proc/self/comm");
  const std::string cmdline = test::ReadFile("/proc/self/cmdline");
  QB_REQUIRE_CAPABILITY(!comm.empty() && !cmdline.empty(), "readable /proc/self/comm and cmdline");
  TTextInfo text;
  ASSERT_TRUE(text.ReadFromFile("/proc/self/comm"));
  EXPECT_FALSE(text.Failed());
  EXPECT_EQ(text.Lines(), 2);  // the name and the empty line after its LF
  EXPECT_EQ(text.Chars(), static_cast<std::int32_t>(comm.size()));
  EXPECT_EQ(GetFileHash("/proc/self/cmdline", kHashMD5), GetStringHash(cmdline, kHashMD5));
  EXPECT_EQ(GetFileHash("/proc/self/comm", kHashSHA256), GetStringHash(comm, kHashSHA256));
}

TEST(UnsizedReads, EndlessFileGetsNoValue) {
  QB_REQUIRE_CAPABILITY(::access("/proc/self/pagemap", R_OK) == 0, "a readable /proc/self/pagemap");
  // Read to the cap and no further: no checksum of a part.
  const std::vector<std::string> sums = GetFileHashes("/proc/self/pagemap", {kHashMD5, kHashCRC32});
  EXPECT_EQ(sums, (std::vector<std::string>{"", ""}));
}

// A link named like a text file to /proc/self/mem: every read fails.
TEST(UnsizedReads, ReadErrorGivesNoValue) {
  QB_REQUIRE_CAPABILITY(MemReadFails(), "/proc/self/mem failing to read at offset 0");
  test::TempDir dir;
  const std::string mem = dir.file("mem.txt");
  ASSERT_EQ(::symlink("/proc/self/mem", mem.c_str()), 0);
  EXPECT_EQ(GetFileHash(mem, kHashMD5), "");
  EXPECT_EQ(GetFileHashes(mem, {kHashMD5, kHashSHA1}), (std::vector<std::string>{"", ""}));
  TTextInfo text;
  EXPECT_FALSE(text.ReadFromFile(mem));
  EXPECT_TRUE(text.Failed());
  EXPECT_EQ(text.Lines(), 0);
  TMetaFile f;
  ASSERT_TRUE(f.Open(mem));
  f.ReadPastUnknownSize(1 << 20);
  char b[16];
  EXPECT_EQ(f.Read(b, sizeof b), 0u);
  EXPECT_TRUE(f.Failed());
}

// The thread's stop request ends the readers' reads: no value, and the
// reader says it failed. Without the request the same file reads whole.
TEST(UnsizedReads, StopRequestLeavesNoValue) {
  test::TempDir dir;
  const std::string f = dir.file("a.txt");
  test::WriteFile(f, std::string(200000, 'a') + "\nb\n");
  std::atomic<bool> stop{true};
  {
    const StopRequestScope scope(&stop);
    TTextInfo text;
    EXPECT_FALSE(text.ReadFromFile(f));
    EXPECT_TRUE(text.Failed());
    EXPECT_EQ(GetFileHash(f, kHashMD5), "");
    TMetaFile m;
    ASSERT_TRUE(m.Open(f));
    std::string big(100000, '\0');
    EXPECT_EQ(m.Read(big.data(), big.size()), 0u);
    EXPECT_TRUE(m.Failed());
  }
  TTextInfo text;
  ASSERT_TRUE(text.ReadFromFile(f));
  EXPECT_FALSE(text.Failed());
  EXPECT_EQ(text.Lines(), 3);
  EXPECT_EQ(GetFileHash(f, kHashMD5).size(), 32u);
}

// /proc/kmsg (root only) is a regular file whose read waits for the next
// kernel message: the hash and the readers give no value and end instead
// of waiting for good. Should they wait, a stop and kernel messages written
// through /dev/kmsg release them, so that the test ends red, not hanging.
TEST(UnsizedReads, ReadThatWouldBlockGetsNoValue) {
  const std::string kmsg = "/proc/kmsg";
  const int probe = ::open(kmsg.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  QB_REQUIRE_CAPABILITY(probe >= 0, "a readable /proc/kmsg (root)");
  ::close(probe);
  std::atomic<bool> stop{false};
  auto reading = std::async(std::launch::async, [&] {
    const StopRequestScope scope(&stop);
    std::vector<std::string> sums = GetFileHashes(kmsg, {kHashMD5, kHashCRC32}, &stop);
    TMetaFile m;
    bool metaFailed = false;
    if (m.Open(kmsg)) {
      m.ReadPastUnknownSize(1 << 20);
      std::string all(1 << 20, '\0');
      m.Read(all.data(), all.size());
      metaFailed = m.Failed();
    }
    TTextInfo text;
    const bool textRead = text.ReadFromFile(kmsg);
    return std::make_tuple(sums, metaFailed, textRead);
  });
  bool ended = false;
  for (int i = 0; i < 30 && !ended; ++i)
    ended = reading.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  stop = true;
  // A waiting read may ask for a whole buffer: long messages fill it soon.
  const std::string message = "quillbox test " + std::string(800, '.') + "\n";
  while (reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (int i = 0; i < 100; ++i) {
      const int fd = ::open("/dev/kmsg", O_WRONLY | O_CLOEXEC);
      if (fd < 0) break;
      [[maybe_unused]] const ssize_t n = ::write(fd, message.data(), message.size());
      ::close(fd);
    }
  }
  ASSERT_TRUE(ended) << "a read of /proc/kmsg waited for the next kernel message";
  const auto [sums, metaFailed, textRead] = reading.get();
  EXPECT_EQ(sums, (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(metaFailed);
  EXPECT_FALSE(textRead);
}

}  // namespace
}  // namespace qb
