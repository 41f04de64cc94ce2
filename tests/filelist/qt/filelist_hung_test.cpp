// Paths dropped on or added to the list under a mount whose server stopped
// answering: the window does not wait on them, the ones that answer are
// added, and the user hears once which did not answer.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filelist/filelistfile.h"
#include "filelist/qt/filelistview.h"
#include "tests/support/gui.h"
#include "tests/support/hung_mount.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using Strs = std::vector<std::string>;

class RecordingShell : public TFileListShell {
 public:
  void Error(const std::string&, const std::string& text) override { errors.push_back(text); }
  Strs errors;
};

struct AddCase {
  const char* name;
  // The entry point the action calls, as the window or dialog calls it.
  std::function<void(TFileListModel&, const Strs&)> add;
};

class FileListHung : public ::testing::TestWithParam<AddCase> {};

TEST_P(FileListHung, ASilentPathIsNotWaitedForAndIsNamedOnce) {
  test::GuiApp();
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  // Beside the mount: under it, a silent server holds every lookup.
  const std::string local = mount.Path() + "-ok.txt";
  std::ofstream(local) << "x";
  TFileListView view;
  RecordingShell shell;
  view.SetShell(&shell);
  // Were the add to wait on the mount, this ends the wait, so that the
  // verdict is a failure rather than a test that never returns.
  std::atomic<bool> finished{false};
  std::thread rescue([&] {
    test::WaitUntil([&] { return finished.load(); }, 4);
    mount.Release();
  });
  const auto start = std::chrono::steady_clock::now();
  GetParam().add(view.List(), {mount.File("stathang.txt"), local});
  const auto took = std::chrono::steady_clock::now() - start;
  finished = true;
  rescue.join();
  EXPECT_LT(took, std::chrono::milliseconds(test::BudgetMs(2)));
  ASSERT_EQ(view.List().GetItemCount(), 1);
  EXPECT_EQ(view.List().Items()[0].FullPath, local);
  EXPECT_EQ(shell.errors, Strs{mount.File("stathang.txt") + ": does not respond"});
  ::unlink(local.c_str());
}

// A list whose lines all lie on a silent mount costs the import about one
// deadline and at most one thread left behind, not one of each per line;
// its line on a local disk is still added.
TEST(FileListHungImport, ManyLinesOnASilentMountCostOneDeadline) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  test::TempDir d;
  test::WriteFile(d.file("local.txt"), "x");
  std::string text;
  for (int i = 0; i < 200; ++i) text += mount.File("stathang.txt/n" + std::to_string(i)) + "\r\n";
  text += d.file("local.txt") + "\r\n";
  test::WriteFile(d.file("all.filelist"), text);
  TFileListModel list;
  list.MutableOptions().UseThreads = false;
  // The file itself is read on a worker of the pool, which stays for the
  // next question: counted before, as an import of an empty list brings it.
  test::WriteFile(d.file("empty.filelist"), "");
  EXPECT_TRUE(ImportFileList(list, d.file("empty.filelist"), true));
  const int before = test::ThreadCount();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(ImportFileList(list, d.file("all.filelist"), true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, test::Budget(2));
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.Items()[0].FullPath, d.file("local.txt"));
  EXPECT_TRUE(test::WaitUntil([&] { return test::ThreadCount() <= before + 1; }, 10))
      << test::ThreadCount() - before << " threads left behind";
  mount.Release();
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FileListHung,
    ::testing::Values(
        AddCase{"Drop", [](TFileListModel& l, const Strs& p) { l.AddDroppedFiles(p, true); }},
        AddCase{"AddFiles", [](TFileListModel& l, const Strs& p) { l.AddStrings(p, true); }},
        AddCase{"CommandLine", [](TFileListModel& l, const Strs& p) { l.AddFilesAndFolders(p, {}, true); }}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qb
