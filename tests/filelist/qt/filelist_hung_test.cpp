// Paths dropped on or added to the list under a mount whose server stopped
// answering: the window does not wait on them, the ones that answer are
// added, and the user hears once which did not answer.
#include <dirent.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/filetypes.h"
#include "core/fsanswer.h"
#include "filelist/filelistfile.h"
#include "filelist/qt/filelistdesktop.h"
#include "filelist/qt/filelistview.h"
#include "tests/support/filelist_access.h"
#include "tests/support/fs_standins.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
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
    const test::Rescue rescue(mount);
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
    const test::Rescue rescue(mount);
    const test::LoopLatenessProbe probe;
    view.List().AddDroppedFiles({d.path()}, true);
    longestGap = probe.Longest();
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
    const test::Rescue rescue(mount);
    EXPECT_TRUE(ImportFileList(list, d.file("all.filelist"), true));
    EXPECT_LE(test::ThreadsInFuse(), 1);
  }
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.Items()[0].FullPath, d.file("local.txt"));
  mount.Release();
}

// ---- Folders counted, folders searched ------------------------------------------

// The counts of a folder entry, as the folder columns show them.
struct Counts {
  TFileListViewFolderInfo Info;
  std::int64_t Size = 0;
  bool operator==(const Counts& o) const {
    return Info.FileCountAll == o.Info.FileCountAll && Info.FileCountDirect == o.Info.FileCountDirect &&
           Info.FolderCountAll == o.Info.FolderCountAll && Info.FolderCountDirect == o.Info.FolderCountDirect &&
           Info.Deepness == o.Info.Deepness && Size == o.Size;
  }
};
void PrintTo(const Counts& c, std::ostream* os) {
  *os << "files " << c.Info.FileCountAll << "/" << c.Info.FileCountDirect << " folders " << c.Info.FolderCountAll
      << "/" << c.Info.FolderCountDirect << " depth " << c.Info.Deepness << " size " << c.Size;
}

// None while the entry is uncounted.
std::optional<Counts> CountsOf(const TFileListModel& list, const std::string& path) {
  for (const TFileListViewItem& item : list.Items()) {
    if (item.FullPath != path) continue;
    if (item.FolderInfoIndex() < 0) return std::nullopt;
    return Counts{list.Entries().Infos<TFileListViewFolderInfo>().at(static_cast<std::size_t>(item.FolderInfoIndex())),
                  item.Size};
  }
  ADD_FAILURE() << "no entry " << path;
  return std::nullopt;
}

// What the walk finds in a local folder.
Counts LocalCounts(const std::string& folder) {
  TFileListViewDirStatistics s;
  EXPECT_TRUE(TFileListViewFileSystem().GetDirStatistics(folder, s)) << folder;
  return Counts{{s.FileCountAll, s.FileCountDirect, s.FolderCountAll, s.FolderCountDirect, s.Deepness}, s.TotalSize};
}

// A folder of three files in two levels.
void MakeTree(const std::string& root) {
  test::MakeDir(root);
  test::WriteFile(root + "/a.txt", "alpha");
  test::WriteFile(root + "/b", "beta beta");
  test::MakeDir(root + "/sub");
  test::WriteFile(root + "/sub/c.txt", "gamma gamma gamma");
}

// Folder entries of a list loaded earlier, not yet counted, as a list file
// brings them: the share they lie on may have died since.
void ListFolders(TFileListModel& list, const Strs& folders) {
  for (const std::string& f : folders) {
    TFileListViewItem& item = test::FileListModelAccess::AppendEntryPath(list, f);
    item.IsFolder = true;
    item.Category = fcFolder;
    item.SetFolderInfoIndex(-2);
  }
  list.RefreshItemCount();
}

class FolderCounts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::GuiApp(); }
  void SetUp() override {
    view_.SetShell(&shell_);
    // The window's first turn, as before a user's first command.
    QCoreApplication::processEvents();
  }
  TFileListModel& List() { return view_.List(); }
  // Switches the folder columns on, as the columns panel does, with share
  // released should the counting not return; whether the loop turned.
  ::testing::AssertionResult CountWhileTheLoopTurns(test::FuseStandIn& share) {
    std::chrono::milliseconds longestGap{}, allowed{};
    {
      const test::Rescue rescue(share);
      const test::LoopLatenessProbe probe;
      List().SetReadOut(flvReadFolder, true);
      longestGap = probe.Longest();
      allowed = probe.Allowed(0.1);
    }
    if (longestGap <= allowed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the loop was held " << longestGap.count() << " ms (allowed "
                                         << allowed.count() << " ms)";
  }
  test::TestHome home_;
  TFileListView view_;
  RecordingShell shell_;
};

// Folders of a list counted when the folder columns are switched on, with
// a share (whose server left) reached through a link in the home folder:
// the link's own entry is left uncounted after the silence and said to be
// left out, a folder holding a link into the share is counted without it,
// a local folder is counted, and the window's loop turned throughout.
TEST_F(FolderCounts, ADeadShareIsLeftOutAndSaidWhileTheLoopTurns) {
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(500));
  MakeTree(home_.File("docs"));
  MakeTree(home_.File("mixed"));
  MakeTree(home_.File("plain"));  // mixed as it counts without its link
  ASSERT_EQ(::symlink(share.Path().c_str(), home_.File("mixed/nas").c_str()), 0);
  const std::string nas = home_.Link("nas", share.Path());
  ListFolders(List(), {home_.File("docs"), nas, home_.File("mixed")});
  EXPECT_TRUE(CountWhileTheLoopTurns(share));
  EXPECT_EQ(CountsOf(List(), home_.File("docs")), LocalCounts(home_.File("docs")));
  EXPECT_EQ(CountsOf(List(), home_.File("mixed")), LocalCounts(home_.File("plain")));
  EXPECT_EQ(CountsOf(List(), nas), std::nullopt);
  EXPECT_EQ(shell_.errors, Strs{LeftOutMessage({nas})});
  share.Release();
  ::unlink(home_.File("mixed/nas").c_str());
}

// Counting a folder whose share does not answer, before it is said to be
// silent: the run's window shows, and its Cancel ends the counting with
// nothing said; what was counted before stays, the rest stays uncounted.
TEST_F(FolderCounts, CountingADeadShareCanBeCancelled) {
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const ScopedFsSilentAfter silentAfter(test::Budget(60));
  MakeTree(home_.File("docs"));
  MakeTree(home_.File("later"));
  const std::string nas = home_.Link("nas", share.Path());
  ListFolders(List(), {home_.File("docs"), nas, home_.File("later")});
  bool cancelled = false;
  test::WhenModal("the counting's window", [&](QWidget* window) {
    cancelled = true;
    QTest::keyClick(window, Qt::Key_Escape);
  });
  EXPECT_TRUE(CountWhileTheLoopTurns(share));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(CountsOf(List(), home_.File("docs")), LocalCounts(home_.File("docs")));
  EXPECT_EQ(CountsOf(List(), nas), std::nullopt);
  EXPECT_EQ(CountsOf(List(), home_.File("later")), std::nullopt);
  EXPECT_EQ(shell_.errors, Strs{});
  share.Release();
}

// A healthy share answering every call after 100 ms, reached through a link
// in the home folder: its folder is counted as its local copy is, and
// nothing is said not to respond, though each count takes longer than the
// silence.
TEST_F(FolderCounts, OnASlowShareTheCountsAreTheLocalOnes) {
  test::TempDir served;
  MakeTree(served.file("docs"));
  test::SlowShare share(served.path(), 100);
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const ScopedFsSilentAfter silentAfter(test::Budget(1));
  const std::string nas = home_.Link("nas", share.Path());
  ListFolders(List(), {nas + "/docs", nas});
  List().SetReadOut(flvReadFolder, true);
  EXPECT_EQ(CountsOf(List(), nas + "/docs"), LocalCounts(served.file("docs")));
  EXPECT_EQ(CountsOf(List(), nas), LocalCounts(served.path()));
  EXPECT_EQ(shell_.errors, Strs{});
}

// A folder search whose folder lies on a share that does not answer,
// reached through a link: the window turns, its progress says that the
// folder does not respond, Cancel ends the search, and the user is told
// the folder was left out because it does not respond, not that it is
// missing.
TEST_F(FolderCounts, ASearchOfADeadShareSaysItDoesNotRespondAndCanBeCancelled) {
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(500));
  const std::string nas = home_.Link("nas", share.Path());
  QString said;
  test::WhenModal(
      "the search's window",
      [&](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); },
      [&](QWidget* window) {
        for (const QLabel* label : window->findChildren<QLabel*>())
          if (label->text().contains(QStringLiteral("does not respond"))) said = label->text();
        return !said.isEmpty();
      });
  std::chrono::milliseconds longestGap{}, allowed{};
  {
    const test::Rescue rescue(share);
    const test::LoopLatenessProbe probe;
    List().AddFolder(nas);
    longestGap = probe.Longest();
    allowed = probe.Allowed(0.1);
  }
  EXPECT_LE(longestGap, allowed);
  EXPECT_TRUE(said.contains(QString::fromStdString(nas))) << said.toStdString();
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(shell_.errors, Strs{LeftOutMessage({nas})});
  for (const std::string& e : shell_.errors) EXPECT_EQ(e.find("not found"), std::string::npos) << e;
  share.Release();
}

// A share answering each call after a while, reached through a link: a
// drop of its files and a search of its folder wait for the answers asleep
// in the loop (the progress window's SleepGUI), as an idle window does,
// not on the worker's condition, and add what the share holds.
TEST_F(FolderCounts, OnASlowShareTheWindowWaitsAsleepInItsLoop) {
  test::TempDir served;
  MakeTree(served.file("docs"));
  test::SlowShare share(served.path(), 30);
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const ScopedFsSilentAfter silentAfter(test::Budget(5));
  const std::string docs = home_.Link("nas", share.Path()) + "/docs";
  struct Counting : TFileListViewProgressWindow {
    explicit Counting(int& s) : sleeps(s) {}
    bool SleepGUI(int mostMs) override {
      ++sleeps;
      return TFileListViewProgressWindow::SleepGUI(mostMs);
    }
    int& sleeps;
  };
  int sleeps = 0;
  List().SetCreateSearchProgress([&] { return std::make_unique<Counting>(sleeps); });
  const struct {
    const char* name;
    std::function<void()> add;
    Strs added;
  } cases[] = {
      {"a drop of files",
       [&] { List().AddDroppedFiles({docs + "/a.txt", docs + "/b"}, true); },
       {docs + "/a.txt", docs + "/b"}},
      {"a folder search",
       [&] { List().AddFolder(docs); },
       {docs + "/a.txt", docs + "/b", docs + "/sub/c.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    List().EmptyList();
    sleeps = 0;
    {
      const test::Rescue rescue(share);
      c.add();
    }
    Strs added;
    for (const TFileListViewItem& item : List().Items())
      if (!item.IsFolder) added.push_back(item.FullPath);
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, c.added);
    EXPECT_GT(sleeps, 0);
  }
  EXPECT_EQ(shell_.errors, Strs{});
  share.Release();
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
