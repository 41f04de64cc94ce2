// Saving a package never loses the old target, never reports a failure as
// success and never touches a folder it did not make.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "core/safewrite.h"
#include "core/zipobjects.h"
#include "filelist/export/spreadsheet/ods.h"
#include "filelist/export/spreadsheet/xlsx.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// One row of the parameter table. make and save belong together: save downcasts the base reference
// without a check, so a row that mixes two writers would have undefined behaviour.
struct Writer {
  const char* name;
  std::function<std::unique_ptr<TDocBaseSpreadsheetMinimal>()> make;
  std::function<bool(TDocBaseSpreadsheetMinimal&, const std::string&)> save;
};

// Every row carries "Tom & Jerry", so the ampersand has to be escaped in each saved package. Only
// the first row gets a link, and its path holds a blank that the link target must encode.
std::unique_ptr<TDocBaseSpreadsheetMinimal> Filled(const Writer& w, std::size_t rows) {
  auto doc = w.make();
  TStrArray2D t;
  for (std::size_t r = 0; r < rows; ++r)
    t.push_back({"name " + std::to_string(r) + ".txt", std::to_string(r * 7), "Tom & Jerry"});
  doc->SetData(std::move(t));
  doc->CreateLinks = true;
  doc->SetLinks({{"/tmp/a b.txt"}});
  doc->FreezePositionVertical = 1;
  return doc;
}

// Names of files, folders and symlinks directly in dir, not below it. A set makes the comparison
// independent of the order in which the directory is read, and a forgotten temporary folder shows
// up as an extra name.
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Each test runs in its own folder with two files: the target, which holds known old bytes, and a
// canary that no save has a reason to touch.
class PackageSave : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    target_ = dir_.file("list.pkg");
    test::WriteFile(target_, "OLD CONTENT");
    test::WriteFile(dir_.file("canary"), "canary");
  }
  // The hook is global and the tests' lambdas capture locals by reference. Clearing it here, even
  // after a failed ASSERT, keeps a later save from calling into a dead stack frame.
  void TearDown() override { SetSafeWriteFaultHook({}); }

  // The old target byte-identical and nothing new beside it.
  void ExpectUntouched() {
    EXPECT_TRUE(test::SameLines(test::ReadFile(target_), "OLD CONTENT"));
    EXPECT_EQ(test::ReadFile(dir_.file("canary")), "canary");
    // Comparing the whole listing finds leftovers under whatever name the writer picked for them.
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"list.pkg", "canary"}));
  }

  test::TempDir dir_;
  std::string target_;
};

// The second save reuses the same document over the first result, so neither leftover state in the
// document nor anything that varies between saves, such as a time stamp, may reach the bytes.
TEST_P(PackageSave, OverwritesAndGivesTheSameBytesTwice) {
  auto doc = Filled(GetParam(), 20);
  ASSERT_TRUE(GetParam().save(*doc, target_)) << doc->LastError();
  const std::string first = test::ReadFile(target_);
  // "PK" opens a zip archive, which proves that the old text was really replaced.
  EXPECT_EQ(first.substr(0, 2), "PK");
  ASSERT_TRUE(GetParam().save(*doc, target_));
  EXPECT_TRUE(test::SameLines(test::ReadFile(target_), first));
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"list.pkg", "canary"}));
  EXPECT_TRUE(doc->LastError().empty());
}

TEST_P(PackageSave, ReadOnlyFolderFails) {
  // Mode 0555 forbids creating or renaming entries in the folder. Root is not bound by these bits,
  // hence the run through RunUnprivileged below. The mode goes back to 0755 before the checks.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  const bool childSawFailure = test::RunUnprivileged([&] {
    auto doc = Filled(GetParam(), 5);
    // The outcome travels back as a single bool and is asserted outside the lambda. Both halves
    // count: save must return false and must also leave an error text.
    return !GetParam().save(*doc, target_) && !doc->LastError().empty();
  });
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_TRUE(childSawFailure);
  ExpectUntouched();
}

// Works in two passes: a run without faults counts the writes, then one save per write fails
// exactly that one. This relies on the same document giving the same number of writes each time.
TEST_P(PackageSave, EveryFailingWriteFailsTheSave) {
  auto doc = Filled(GetParam(), 200);
  int calls = 0;
  // The hook's result decides the write's fate: false lets it through, true makes it fail.
  SetSafeWriteFaultHook([&](std::uint64_t) {
    ++calls;
    return false;
  });
  ASSERT_TRUE(GetParam().save(*doc, dir_.file("probe")));
  // The probe has to go, because ExpectUntouched accepts just the target and the canary in the
  // folder.
  fs::remove(dir_.file("probe"));
  // Guards the loop below: with no calls counted it would run zero times and pass without testing
  // anything.
  ASSERT_GT(calls, 3);
  // The last write belongs to the commit onto the target, the first ones to
  // the parts.
  for (int failAt = 1; failAt <= calls; ++failAt) {
    int n = 0;
    // The counter starts at 0 for each round, so with failAt 3 the first two writes pass, the
    // third fails and later ones would pass again. A failure swallowed in the middle would
    // therefore show as a successful save.
    SetSafeWriteFaultHook([&](std::uint64_t) { return ++n == failAt; });
    EXPECT_FALSE(GetParam().save(*doc, target_)) << "write " << failAt;
    EXPECT_FALSE(doc->LastError().empty());
    ExpectUntouched();
  }
}

// A full disk, simulated by a file size limit in a child process.
bool SaveWithFileSizeLimit(const Writer& w, TDocBaseSpreadsheetMinimal& doc,
                           const std::string& target, rlim_t limit) {
  // The limit is set in a child because a lowered hard limit cannot be raised again by an ordinary
  // process. The child works on its own copy of the document but on the same files.
  const pid_t pid = ::fork();
  // SIGXFSZ kills a process by default when it writes past the limit. Ignored, the write returns
  // an error instead, as it would on a full disk.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    // _exit skips the exit handlers and the stdio buffers copied from the parent. The code is 0
    // for a failed save and 1 for a successful one.
    _exit(w.save(doc, target) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that crashed also counts as true, so the caller's EXPECT_FALSE does not mistake a
  // crash for a cleanly reported failure.
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_P(PackageSave, FullDiskAtPartsAndPacking) {
  auto doc = Filled(GetParam(), 2);  // a small table's package outgrows its parts
  doc->FreezePositionVertical = 0;    // no long settings part
  doc->Zoom = 0;
  ASSERT_TRUE(GetParam().save(*doc, dir_.file("probe")));
  const std::uint64_t packageSize = fs::file_size(dir_.file("probe"));
  // The largest part, read back from the package.
  TZipFileExtractor ex(dir_.file("probe"));
  // RLIMIT_FSIZE bounds each file on its own, not their sum, so the largest single part is what
  // matters. The list mixes part names of both formats.
  std::uint64_t largestPart = 0;
  for (const char* part : {"xl/worksheets/sheet1.xml", "content.xml", "[Content_Types].xml",
                           "xl/styles.xml", "META-INF/manifest.xml", "settings.xml"})
    largestPart = std::max<std::uint64_t>(largestPart, ex.ExtractToString(part).size());
  fs::remove(dir_.file("probe"));
  // Below the largest part the parts fail; between it and the package size
  // (when the package is the larger, as for XLSX) the packing fails.
  std::vector<rlim_t> limits{64, rlim_t(largestPart / 2), rlim_t(largestPart - 1)};
  // With a largest part of 900 bytes and a package of 1500 the limits are 64, 450, 899, 1200 and
  // 1499. The last two let every part through and stop the package, the final one by a single
  // byte.
  if (largestPart < packageSize) {
    limits.push_back(rlim_t(largestPart + packageSize) / 2);
    limits.push_back(rlim_t(packageSize - 1));
  }
  for (rlim_t limit : limits) {
    EXPECT_FALSE(SaveWithFileSizeLimit(GetParam(), *doc, target_, limit)) << "limit " << limit;
    ExpectUntouched();
  }
}

TEST_P(PackageSave, ExistingTempNamesAreLeftAlone) {
  // A folder with the target's name plus ".temp" may belong to the user. Saving must neither write
  // into it nor clear it.
  fs::create_directory(target_ + ".temp");
  test::WriteFile(target_ + ".temp/keep.txt", "mine");
  test::TempDir elsewhere;
  test::WriteFile(elsewhere.file("precious"), "precious");
  const std::string link = dir_.file("other.pkg");
  // The second trap is a symlink in the same place. Following it would put files into, or delete
  // files from, a folder elsewhere.
  fs::create_directory_symlink(elsewhere.path(), link + ".temp");
  auto doc = Filled(GetParam(), 5);
  EXPECT_TRUE(GetParam().save(*doc, target_));
  EXPECT_TRUE(GetParam().save(*doc, link));
  EXPECT_EQ(test::ReadFile(target_ + ".temp/keep.txt"), "mine");
  EXPECT_EQ(Listing(target_ + ".temp"), (std::set<std::string>{"keep.txt"}));
  EXPECT_TRUE(fs::is_symlink(link + ".temp"));
  EXPECT_EQ(Listing(elsewhere.path()), (std::set<std::string>{"precious"}));
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"list.pkg", "list.pkg.temp", "canary",
                                                         "other.pkg", "other.pkg.temp"}));
}

// kill -9 in the middle of a save leaves its package folder; the next save
// in that folder (of any target) removes it, the old target unchanged.
TEST_P(PackageSave, KilledSavesFolderGoesWithTheNextSave) {
  auto doc = Filled(GetParam(), 3000);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int writes = 0;
    // SIGKILL cannot be caught, so no destructor or cleanup code runs in the child and the
    // half-made folder stays on disk.
    SetSafeWriteFaultHook([&writes](std::uint64_t) {
      if (++writes == 3) ::raise(SIGKILL);  // parts written, the save unfinished
      return false;
    });
    GetParam().save(*doc, target_);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // If the child made fewer than three writes it would exit with 0, and this check stops the test
  // instead of letting it go on without a leftover.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  std::set<std::string> left = Listing(dir_.path());
  left.erase("list.pkg");
  left.erase("canary");
  // The folder is found by elimination, so the test does not depend on how it is named.
  ASSERT_EQ(left.size(), 1u);
  const std::string folder = dir_.file(*left.begin());
  ASSERT_TRUE(fs::is_directory(folder));
  // The folder still holds files, so the next save has to remove its contents too.
  EXPECT_FALSE(fs::is_empty(folder));
  EXPECT_TRUE(test::SameLines(test::ReadFile(target_), "OLD CONTENT"));

  ASSERT_TRUE(GetParam().save(*doc, dir_.file("next.pkg"))) << doc->LastError();
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"list.pkg", "canary", "next.pkg"}));
  EXPECT_TRUE(test::SameLines(test::ReadFile(target_), "OLD CONTENT"));
}

TEST_P(PackageSave, TablesOverTheSheetLimitsAreRefused) {
  auto doc = GetParam().make();
  // 1048577 is 2^20 + 1, one row over the sheet limit. The rows are empty, which keeps the table
  // small in memory.
  doc->SetData(TStrArray2D(1048577, TStrArray{}));
  EXPECT_FALSE(GetParam().save(*doc, target_));
  EXPECT_NE(doc->LastError().find("1048576"), std::string::npos);
  ExpectUntouched();
  // One row of 16385 cells, one over the 16384 columns of a sheet. The same document is reused
  // after the refusal, and the last step shows that exactly 16384 is accepted.
  doc->SetData({TStrArray(16385)});
  EXPECT_FALSE(GetParam().save(*doc, target_));
  ExpectUntouched();
  doc->SetData({TStrArray(16384)});
  EXPECT_TRUE(GetParam().save(*doc, dir_.file("wide")));
}

TEST_P(PackageSave, CancelKeepsTheOldFile) {
  auto doc = Filled(GetParam(), 2500);
  std::vector<std::int64_t> seen;
  // Progress comes at 0 and then at 1000 rows. 0 is below 500 and goes on, 1000 is not and stops
  // the save, so 2000 must not appear in seen.
  doc->OnProgress = [&](std::int64_t done, std::int64_t total) {
    seen.push_back(done);
    EXPECT_EQ(total, 2500);
    return done < 500;
  };
  EXPECT_FALSE(GetParam().save(*doc, target_));
  EXPECT_TRUE(doc->WasCancelled());
  // An empty error text is how a caller tells a cancel from a failure, since save returns false
  // for both.
  EXPECT_TRUE(doc->LastError().empty());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1000}));
  ExpectUntouched();
}

// The name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Writers, PackageSave,
    ::testing::Values(
        Writer{"xlsx", [] { return std::unique_ptr<TDocBaseSpreadsheetMinimal>(new TDocXLSXMinimal); },
               [](TDocBaseSpreadsheetMinimal& d, const std::string& f) {
                 return static_cast<TDocXLSXMinimal&>(d).SaveToFile(f);
               }},
        Writer{"ods", [] { return std::unique_ptr<TDocBaseSpreadsheetMinimal>(new TDocODSMinimal); },
               [](TDocBaseSpreadsheetMinimal& d, const std::string& f) {
                 return static_cast<TDocODSMinimal&>(d).SaveToFile(f);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qb
