// Paths dropped on or added to the list under a mount whose server stopped
// answering: the window does not wait on them, the ones that answer are
// added, and the user hears once which did not answer.
#include <dirent.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/fsanswer.h"
#include "filelist/filelistfile.h"
#include "filelist/qt/filelistview.h"
#include "tests/support/gui.h"
#include "tests/support/hung_mount.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using Strs = std::vector<std::string>;

class RecordingShell : public TFileListShell {
 public:
  void Error(const std::string&, const std::string& text) override { errors.push_back(text); }
  Strs errors;
};


// What the user is told of paths left out: the count and the first few.
std::string LeftOutMessage(const Strs& paths) {
  std::string text = std::to_string(paths.size()) + " left out: they do not respond";
  for (const std::string& p : paths) text += "\n" + p;
  return text;
}

// Releases the mount when the action has not finished within the budget,
// so that a wait on it is a failure and not a test that never returns.
class Rescue {
 public:
  explicit Rescue(test::HungMount& mount)
      : thread_([this, &mount] {
          if (!test::WaitUntil([&] { return finished_.load(); }, 20)) mount.Release();
        }) {}
  ~Rescue() {
    finished_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

struct AddCase {
  const char* name;
  // The entry point the action calls, as the window or dialog calls it.
  std::function<void(TFileListModel&, const Strs&)> add;
};

class FileListHung : public ::testing::TestWithParam<AddCase> {};

// A path into a silent share beside a local one: the local one is added,
// the user hears the other was left out, and the loop turned meanwhile.
TEST_P(FileListHung, ASilentPathIsLeftOutAndSaidOnceWhileTheLoopTurns) {
  test::GuiApp();
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(500));
  // Beside the mount: under it, a silent server holds every lookup.
  const std::string local = mount.Path() + "-ok.txt";
  std::ofstream(local) << "x";
  TFileListView view;
  RecordingShell shell;
  view.SetShell(&shell);
  // The window's first turn, as before a user's first command.
  QCoreApplication::processEvents();
  std::chrono::milliseconds longestGap{}, allowed{};
  {
    const Rescue rescue(mount);
    const test::LoopLatenessProbe probe;
    GetParam().add(view.List(), {mount.File("stathang.txt"), local});
    longestGap = probe.Longest();
    allowed = probe.Allowed(0.1);
  }
  EXPECT_LE(longestGap, allowed);
  ASSERT_EQ(view.List().GetItemCount(), 1);
  EXPECT_EQ(view.List().Items()[0].FullPath, local);
  EXPECT_EQ(shell.errors, Strs{LeftOutMessage({mount.File("stathang.txt")})});
  ::unlink(local.c_str());
}

// A dropped folder holding twenty files and one link into a dead share:
// the twenty are added, the link is said as left out, and the window's
// loop was never held.
TEST(FileListHungFolder, ADeadLinkInADroppedFolderCostsOnlyItself) {
  test::GuiApp();
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(500));
  test::TempDir d;
  Strs expected;
  for (int i = 0; i < 20; ++i) {
    expected.push_back(d.file("f" + std::to_string(i) + ".txt"));
    test::WriteFile(expected.back(), "x");
  }
  ASSERT_EQ(::symlink(mount.File("stathang.txt").c_str(), d.file("dead.txt").c_str()), 0);
  TFileListView view;
  RecordingShell shell;
  view.SetShell(&shell);
  // The window's first turn, as before a user's first command.
  QCoreApplication::processEvents();
  view.List().MutableOptions().ShowFileSearchProgressDialog = false;
  std::chrono::milliseconds longestGap{}, allowed{};
  {
    const Rescue rescue(mount);
    const test::LoopLatenessProbe probe;
    const auto t0 = std::chrono::steady_clock::now();
    view.List().AddDroppedFiles({d.path()}, true);
    longestGap = probe.Longest();
    std::fprintf(stderr, "DBG longest %lld ended at %lld ms, total %lld\n", (long long)longestGap.count(), (long long)std::chrono::duration_cast<std::chrono::milliseconds>(probe.LongestEnded()-t0).count(), (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()-t0).count());
    allowed = probe.Allowed(0.1);
  }
  EXPECT_LE(longestGap, allowed);
  Strs added;
  for (const TFileListViewItem& item : view.List().Items()) added.push_back(item.FullPath);
  std::sort(added.begin(), added.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(added, expected);
  EXPECT_EQ(shell.errors, Strs{LeftOutMessage({d.file("dead.txt")})});
  // Removing the folder would follow the link into the share.
  ::unlink(d.file("dead.txt").c_str());
}


// A list whose lines all lie on a silent mount costs the import about one
// silent time and one thread held there, not one of each per line; its
// line on a local disk is still added.
TEST(FileListHungImport, ManyLinesOnASilentMountCostOneSilentTime) {
  test::HungMount mount;
  QB_REQUIRE_CAPABILITY(mount.Ok(), mount.Why());
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(500));
  test::TempDir d;
  test::WriteFile(d.file("local.txt"), "x");
  std::string text;
  for (int i = 0; i < 200; ++i) text += mount.File("stathang.txt/n" + std::to_string(i)) + "\r\n";
  text += d.file("local.txt") + "\r\n";
  test::WriteFile(d.file("all.filelist"), text);
  TFileListModel list;
  list.MutableOptions().UseThreads = false;
  {
    const Rescue rescue(mount);
    EXPECT_TRUE(ImportFileList(list, d.file("all.filelist"), true));
    EXPECT_LE(test::ThreadsInFuse(), 1);
  }
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.Items()[0].FullPath, d.file("local.txt"));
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
