// GetFileHash on real files: what counts as no file, chunk borders, and
// agreement with the command-line tools over a generated corpus.
#include "metadata/hash/filehash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "core/utf8.h"
#include "tests/metadata/hash/hash_inputs.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

TEST(FileHash, NoFileGivesNothingAtOnce) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // A FIFO without a writer blocks a plain open and a read; both must be avoided.
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t code : test::kAllHashCodes) {
    EXPECT_EQ(GetFileHash(dir.file("missing"), code), "") << code;
    EXPECT_EQ(GetFileHash(dir.path(), code), "") << code;
    EXPECT_EQ(GetFileHash(dir.file("fifo"), code), "") << code;
    EXPECT_EQ(GetFileHash("/dev/null", code), "") << code;
    EXPECT_EQ(GetFileHash("", code), "") << code;
  }
  // Not even a radix conversion of the empty text for a missing file.
  EXPECT_EQ(GetFileHash(dir.file("missing"), 5003, 10), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Budget(5));
}

TEST(FileHash, UnreadableFileGivesNothing) {
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  test::WriteFile(dir.file("secret"), "abc");
  test::WriteFile(dir.file("open"), "abc");
  ASSERT_EQ(chmod(dir.file("secret").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.file("open").c_str(), 0644), 0);
  // Root reads any file: hash as an unprivileged user.
  EXPECT_TRUE(test::RunUnprivileged([&] {
    return GetFileHash(dir.file("secret"), 5003).empty() &&
           GetFileHash(dir.file("open"), 5003) == "900150983CD24FB0D6963F7D28E17F72";
  }));
}

TEST(FileHash, EdgeCaseFiles) {
  test::TempDir dir;
  test::WriteFile(dir.file("empty"), "");
  test::WriteFile(dir.file("digits"), "123456789");
  struct Case {
    const char* file;
    std::int32_t code;
    const char* hex;
  } cases[] = {
      {"empty", 5003, "D41D8CD98F00B204E9800998ECF8427E"},
      {"empty", 1000, "00000001"},
      {"empty", 2001, "00000000"},
      {"empty", 2002, "00000000"},
      {"empty", 2003, "00000000"},
      {"empty", 7003, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"empty", 7007, "A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A"},
      {"digits", 1000, "091E01DE"},
      {"digits", 2001, "181989FC"},
      {"digits", 2002, "CBF43926"},
      {"digits", 2003, "2639F4CB"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileHash(dir.file(c.file), c.code), c.hex) << c.file << " " << c.code;
  for (std::int32_t code : {0, 999, 1002, 2000, 2004, 6005, 7000, 7010})
    EXPECT_EQ(GetFileHash(dir.file("digits"), code), "") << code;
  EXPECT_EQ(GetFileHash(dir.file("digits"), 2002, 10), "3421780262");
  // A symbolic link to a file is the file.
  ASSERT_EQ(symlink(dir.file("digits").c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(GetFileHash(dir.file("link"), 2002), "CBF43926");
}

// A second thread cuts the file to half and lets it grow back, again and
// again, while it is hashed: every result is empty or the hash of one of
// the two states, never of a part, and some read that a change cut across
// gives nothing. Each change is one truncate, which moves size and times at
// once, and the bytes past the half are zeros in every state. A write of
// the second half would not do: one stalled part-way (dirty-page
// throttling, the journal) leaves a longer prefix standing still, a state
// of its own that a reader rightly hashes.
TEST(FileHash, FileChangingWhileReadGivesNothing) {
  test::TempDir dir;
  const std::string path = dir.file("changing");
  constexpr std::size_t kHalf = 4u << 20;
  const std::string data = test::RandomBytes(kHalf, 3) + std::string(kHalf, '\0');
  test::WriteFile(path, data);
  const std::string whole = GetStringHash(data, 5003), half = GetStringHash(data.substr(0, kHalf), 5003);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    // The pause only spares the core; no result depends on it.
    while (fd >= 0 && !stop && ::ftruncate(fd, kHalf) == 0 && ::ftruncate(fd, 2 * kHalf) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd >= 0) ::close(fd);
  });
  std::string mixed;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        const std::string h = GetFileHash(path, 5003);
        if (!h.empty() && h != whole && h != half) mixed = h;
        return h.empty() || !mixed.empty();
      },
      20));
  EXPECT_EQ(mixed, "");
  stop = true;
  writer.join();
  // Left alone again, the file hashes as usual.
  EXPECT_EQ(GetFileHash(path, 5003), whole);
}

TEST(FileHash, ChunkBordersLeaveNoTrace) {
  test::TempDir dir;
  const std::string data = test::RandomBytes(131073, 9);
  for (std::size_t n : {1u, 65535u, 65536u, 65537u, 131071u, 131072u, 131073u}) {
    const std::string path = dir.file("f" + std::to_string(n));
    test::WriteFile(path, data.substr(0, n));
    for (std::int32_t code : test::kAllHashCodes)
      EXPECT_EQ(GetFileHash(path, code), GetStringHash(data.substr(0, n), code)) << n << " " << code;
  }
}

// The corpus the tools read: 0 B, 1 B, 64 KiB - 1, 64 KiB, 64 KiB + 1, 10 MB.
class FileHashTools : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t n : {0u, 1u, 65535u, 65536u, 65537u, 10000000u}) {
      files_.push_back(dir_.file("c" + std::to_string(n)));
      test::WriteFile(files_.back(), test::RandomBytes(n, unsigned(n) + 1));
    }
  }
  // First word of the tool's output, upper-cased.
  static std::string Run(const std::string& command) {
    int status = 0;
    std::string out = test::RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command;
    out = out.substr(0, out.find_first_of(" \n"));
    return utf8::AsciiUpperCase(out);
  }
  void Compare(std::int32_t code, const std::string& commandPrefix, bool reverseBytes = false) {
    for (const std::string& f : files_) {
      std::string want = Run(commandPrefix + " " + test::ShellQuote(f));
      if (reverseBytes && want.size() == 8) want = want.substr(6, 2) + want.substr(4, 2) + want.substr(2, 2) + want.substr(0, 2);
      EXPECT_EQ(GetFileHash(f, code), want) << code << " " << commandPrefix << " " << f;
    }
  }
  test::TempDir dir_;
  std::vector<std::string> files_;
};

TEST_F(FileHashTools, CoreutilsSums) {
  const std::pair<std::int32_t, const char*> tools[] = {{5003, "md5sum"},    {7001, "sha1sum"},   {7002, "sha224sum"},
                                                        {7003, "sha256sum"}, {7004, "sha384sum"}, {7005, "sha512sum"}};
  for (auto [code, tool] : tools) {
    QB_REQUIRE_TOOL(tool);
    Compare(code, tool);
  }
}

TEST_F(FileHashTools, Rhash) {
  QB_REQUIRE_TOOL("rhash");
  const std::pair<std::int32_t, const char*> algos[] = {
      {2002, "crc32"},     {5002, "md4"},       {6002, "ripemd160"}, {7006, "sha3-224"}, {7007, "sha3-256"},
      {7008, "sha3-384"},  {7009, "sha3-512"},  {3001, "gost94"},    {1001, "whirlpool"}, {7003, "sha-256"}};
  for (auto [code, name] : algos) Compare(code, std::string("rhash --printf='%{") + name + "}\\n'");
  Compare(2003, "rhash --printf='%{crc32}\\n'", true);
}

TEST_F(FileHashTools, PhpCoversTheRest) {
  QB_REQUIRE_TOOL("php");
  // php's "crc32" is CRC-32/BZIP2 with its bytes reversed: the "CRC32" column.
  const std::pair<std::int32_t, const char*> algos[] = {{1000, "adler32"},   {2001, "crc32"},     {5001, "md2"},
                                                        {6001, "ripemd128"}, {6003, "ripemd256"}, {6004, "ripemd320"}};
  for (auto [code, name] : algos)
    Compare(code, std::string("php -r 'echo hash_file(\"") + name + "\", $argv[1]), \"\\n\";'");
}

}  // namespace
}  // namespace qb
