// The main window beside a drive that stopped answering: files of it and
// local files dropped together, columns ticked in the columns panel.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTest>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/filedialog.h"
#include "controls/fswaitview.h"
#include "core/fsanswer.h"
#include "controls/imagecheckbox.h"
#include "framework/qt/settings_container_panel.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/qt/filelistviewspr.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "filelist/reading/filelistreading.h"
#include "metadata/hash/filehash.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/filelist_access.h"
#include "tests/support/fs_standins.h"
#include "tests/support/hang_guard.h"
#include "tests/support/hung_mount.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_seen.h"

namespace qb {
namespace {

using test::AppEnv;
using test::TempDir;
using test::TickColumn;

class HungDrive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AppEnv::Isolate(); }
  void SetUp() override { AppEnv::ClearSettings(); }
  void TearDown() override { AppEnv::ClearSettings(); }
};

// Threads of this process sitting in a read: a reader held by the mount.
int ThreadsInRead() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(e.path().string() + "/syscall");
    std::string first;
    if (!(in >> first) || first == "running") continue;
    try {
      const long call = std::stol(first);
      if (call == SYS_read || call == SYS_pread64 || call == SYS_readv) ++n;
    } catch (...) {
    }
  }
  return n;
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Nine files of a hung drive and three local ones, Lines and MD5 ticked:
// the local files get their values after one stall, the drive holds one
// thread, SHA-256 ticked later does not wait for it, and Remove All takes
// the skipped count away.
TEST_F(HungDrive, LocalFilesAreReadAndTheDriveHoldsOneThread) {
  test::HungMount m;
  QB_REQUIRE_CAPABILITY(m.Ok(), m.Why());
  // A window held in a call on the drive would never come back to its loop:
  // the guard then ends the test program saying so, long before ctest would.
  test::GuardModal("the window reading beside a drive that does not answer", 60);
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  TempDir dir;
  std::vector<std::string> hung, local;
  for (int i = 1; i <= 9; ++i) hung.push_back(m.File("hang" + std::to_string(i) + ".txt"));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    local.push_back(dir.file(name));
    test::WriteFile(local.back(), "one\ntwo\nthree\n");  // four lines: the last is empty
  }
  // The drive's files answer a stat at once; only their reads hang. The
  // drop asks through the product's own file system, on its workers, with
  // no deadline: a busy machine makes the answers late, never missing. A
  // message would be recorded, not shown.
  struct Shell : TFileListShell {
    std::vector<std::string> errors;
    void Error(const std::string&, const std::string& text) override { errors.push_back(text); }
  } shell;
  Tprog w;
  w.lv_files->SetShell(&shell);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  TickColumn(w, 54);  // Line Count
  TickColumn(w, 68);  // MD5
  const int inReadBefore = ThreadsInRead();
  std::vector<std::string> paths = hung;
  paths.insert(paths.end(), local.begin(), local.end());
  const auto dropped = std::chrono::steady_clock::now();
  test::Drop(w, paths);
  ASSERT_EQ(w.List().GetItemCount(), 12) << ::testing::PrintToString(shell.errors);

  auto row = [&](const std::string& p) {
    for (std::size_t i = 0; i < w.List().Items().size(); ++i)
      if (w.List().Items()[i].FullPath == p) return static_cast<std::int32_t>(i);
    return -1;
  };
  auto sum = [&](const std::string& p, std::size_t k) -> std::string {
    const TFileListViewItem& item = w.List().Items().at(static_cast<std::size_t>(row(p)));
    if (item.CheckSumInfoIndex() < 0) return "";
    return w.List().Entries().Infos<TFileListViewCheckSumInfo>().at(
        static_cast<std::size_t>(item.CheckSumInfoIndex()))[k];
  };
  auto localsHave = [&](std::size_t k, bool lines) {
    const TFileListCellTexts cells(w.List());
    for (const std::string& p : local) {
      if (sum(p, k).empty()) return false;
      if (lines && cells.CellText(row(p), flvColTextLineCount) != "4") return false;
    }
    return true;
  };
  // The stall limit (the file system's silence, 5 s) comes first; the time taken is recorded, the
  // verdict only bounds it (a busy machine, a Release build).
  EXPECT_TRUE(test::WaitForQt([&] { return localsHave(0, true); }, 30)) << [&] {
    const TFileListCellTexts cells(w.List());
    std::string got;
    for (const std::string& p : local) got += p + ": " + cells.CellText(row(p), flvColTextLineCount) + " " + sum(p, 0) + "\n";
    return got;
  }();
  const double localSeconds = SecondsSince(dropped);
  ASSERT_TRUE(test::WaitForQt([&] { return w.lv_files->IsReadingOutDone(); }, 10));
  const int leftBehind = ThreadsInRead() - inReadBefore;
  EXPECT_EQ(leftBehind, 1) << "threads held by the drive";
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  {
    const TFileListCellTexts cells(w.List());
    for (const std::string& p : hung) {
      EXPECT_EQ(cells.CellText(row(p), flvColTextLineCount), " ") << p;
      EXPECT_EQ(sum(p, 0), "") << p;
    }
  }
  EXPECT_EQ(w.List().ReaderStates()[flvReaderText].ReaderSkipped, 9);
  EXPECT_EQ(w.List().ReaderStates()[flvReaderCheckSums].ReaderSkipped, 9);
  EXPECT_EQ(GetSkippedReading(w.List(), {}).size(), 2u);

  const auto ticked = std::chrono::steady_clock::now();
  TickColumn(w, 73);  // SHA-256
  EXPECT_TRUE(test::WaitForQt([&] { return localsHave(5, false) && w.lv_files->IsReadingOutDone(); }, 10));
  const double shaSeconds = SecondsSince(ticked);
  EXPECT_EQ(ThreadsInRead() - inReadBefore, 1) << "threads held by the drive";

  w.m_removeall->trigger();
  ASSERT_EQ(w.List().GetItemCount(), 0);
  EXPECT_TRUE(test::WaitForQt([&] { return GetSkippedReading(w.List(), {}).empty(); }, 5));

  EXPECT_EQ(shell.errors, std::vector<std::string>{});

  RecordProperty("LocalValuesSeconds", std::to_string(localSeconds));
  RecordProperty("ThreadsLeftBehind", leftBehind);
  RecordProperty("Sha256Seconds", std::to_string(shaSeconds));
  std::printf("local values after %.2f s; threads left behind %d; SHA-256 after %.2f s\n", localSeconds,
              leftBehind, shaSeconds);
  m.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// The cells of Lines and MD5 of a window's list, by path.
struct ListCells {
  Tprog& w;
  std::int32_t Row(const std::string& p) const {
    for (std::size_t i = 0; i < w.List().Items().size(); ++i)
      if (w.List().Items()[i].FullPath == p) return static_cast<std::int32_t>(i);
    return -1;
  }
  std::string Lines(const std::string& p) const {
    return TFileListCellTexts(w.List()).CellText(Row(p), flvColTextLineCount);
  }
  std::string Md5(const std::string& p) const {
    const TFileListViewItem& item = w.List().Items().at(static_cast<std::size_t>(Row(p)));
    if (item.CheckSumInfoIndex() < 0) return "";
    return w.List().Entries().Infos<TFileListViewCheckSumInfo>().at(
        static_cast<std::size_t>(item.CheckSumInfoIndex()))[0];
  }
  std::string Said(const std::vector<std::string>& paths) const {
    std::string got;
    for (const std::string& p : paths) got += p + ": lines '" + Lines(p) + "' md5 '" + Md5(p) + "'\n";
    return got + "status: " + w.la_status->text().toStdString();
  }
};

// The counts the status strip gives before its "skipped" text.
std::vector<int> SkippedCounts(const std::string& status) {
  const std::string skipped = " skipped:";
  std::vector<int> counts;
  for (std::size_t at = status.find(skipped); at != std::string::npos; at = status.find(skipped, at + 1)) {
    std::size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(status[from - 1]))) --from;
    counts.push_back(from < at ? std::stoi(status.substr(from, at - from)) : -1);
  }
  return counts;
}

// A file of a share that stopped answering, reached through a link in a
// local folder, dropped with three local files beside the link, Lines and
// MD5 ticked: the share is what hangs, not the local disk the link lies
// on. The local files get their values within seconds, the hung file is
// the only one left unread, and the status names one file per column.
TEST_F(HungDrive, AHungFileThroughALinkLeavesTheLocalFilesBesideItToBeRead) {
  test::HungMount m;
  QB_REQUIRE_CAPABILITY(m.Ok(), m.Why());
  test::GuardModal("the window reading a link into a drive that does not answer", 60);
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  TempDir dir;
  ASSERT_EQ(::symlink(m.Path().c_str(), dir.file("share").c_str()), 0);
  const std::string hung = dir.file("share") + "/hang.txt";
  std::vector<std::string> local;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    local.push_back(dir.file(name));
    test::WriteFile(local.back(), "one\ntwo\nthree\n");  // four lines: the last is empty
  }
  // As above: the drop itself asks the files directly.
  TFileListViewFileSystem answersAtOnce;
  Tprog w;
  test::FileListModelAccess::SetFileSystem(w.List(), &answersAtOnce);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  TickColumn(w, 54);  // Line Count
  TickColumn(w, 68);  // MD5
  const int inReadBefore = ThreadsInRead();
  std::vector<std::string> paths = {hung};
  paths.insert(paths.end(), local.begin(), local.end());
  test::Drop(w, paths);
  ASSERT_EQ(w.List().GetItemCount(), 4);
  const ListCells cells{w};
  // The hung file comes first in the list: the text reader meets it before
  // the local files and is left behind after the file system's silence.
  const auto dropped = std::chrono::steady_clock::now();
  EXPECT_TRUE(test::WaitForQt(
      [&] {
        for (const std::string& p : local)
          if (cells.Lines(p) != "4" || cells.Md5(p) != GetFileHash(p, kFileListViewCheckSumHashTypes[0]))
            return false;
        return true;
      },
      10))
      << cells.Said(paths);
  const double localSeconds = SecondsSince(dropped);
  ASSERT_TRUE(test::WaitForQt([&] { return w.lv_files->IsReadingOutDone(); }, 10)) << cells.Said(paths);
  EXPECT_EQ(cells.Lines(hung), " ");
  EXPECT_EQ(cells.Md5(hung), "");
  EXPECT_EQ(w.List().ReaderStates()[flvReaderText].ReaderSkipped, 1);
  EXPECT_EQ(w.List().ReaderStates()[flvReaderCheckSums].ReaderSkipped, 1);
  const std::string status = w.la_status->text().toStdString();
  EXPECT_EQ(SkippedCounts(status), (std::vector<int>{1, 1})) << status;
  EXPECT_EQ(ThreadsInRead() - inReadBefore, 1) << "threads held by the share";
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 1u);
  RecordProperty("LocalValuesSeconds", std::to_string(localSeconds));
  m.Release();
  EXPECT_TRUE(TFileListReaderThreads::WaitForAbandoned(test::BudgetMs(20)));
}

// A share that answers each read after a second, reached through a link:
// slow is not dead. Its file gets its values, and no status on the way
// says that something does not respond or was skipped.
TEST_F(HungDrive, ASlowShareIsReadAndNeverSaidNotToRespond) {
  test::HungMount m;
  QB_REQUIRE_CAPABILITY(m.Ok(), m.Why());
  m.Release();  // only slow.txt's reads take their second
  test::GuardModal("the window reading a slow drive", 60);
  ASSERT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  TempDir dir;
  ASSERT_EQ(::symlink(m.Path().c_str(), dir.file("share").c_str()), 0);
  const std::string slow = dir.file("share") + "/slow.txt";
  const std::string local = dir.file("a.txt");
  test::WriteFile(local, "one\ntwo\nthree\n");
  TFileListViewFileSystem answersAtOnce;
  Tprog w;
  test::FileListModelAccess::SetFileSystem(w.List(), &answersAtOnce);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  TickColumn(w, 54);  // Line Count
  TickColumn(w, 68);  // MD5
  test::Drop(w, {slow, local});
  ASSERT_EQ(w.List().GetItemCount(), 2);
  const ListCells cells{w};
  const std::string notResponding = "does not respond", skipped = "skipped";
  std::vector<std::string> said;
  // The strip is looked at every turn while the reads go on: each new text
  // it shows is kept.
  auto look = [&] {
    const std::string now = w.la_status->text().toStdString();
    if (said.empty() || said.back() != now) said.push_back(now);
  };
  // Two reads of a second for each column, one column after the other.
  EXPECT_TRUE(test::WaitForQt(
      [&] {
        look();
        return w.lv_files->IsReadingOutDone() && cells.Md5(slow) != "";
      },
      30))
      << cells.Said({slow, local});
  const std::string xs(8192, 'x');  // what the share serves for slow.txt
  test::WriteFile(dir.file("same.txt"), xs);
  EXPECT_EQ(cells.Lines(slow), "1");
  EXPECT_EQ(cells.Md5(slow), GetFileHash(dir.file("same.txt"), kFileListViewCheckSumHashTypes[0]));
  EXPECT_EQ(cells.Lines(local), "4");
  EXPECT_EQ(w.List().ReaderStates()[flvReaderText].ReaderSkipped, 0);
  EXPECT_EQ(w.List().ReaderStates()[flvReaderCheckSums].ReaderSkipped, 0);
  EXPECT_EQ(TFileListReaderThreads::Abandoned(), 0u);
  for (const std::string& text : said) {
    EXPECT_EQ(text.find(notResponding), std::string::npos) << text;
    EXPECT_EQ(text.find(skipped), std::string::npos) << text;
  }
}

// Saving onto a file whose stat does not come back (a share whose server
// stopped answering), in a text format and a package: the window keeps
// turning, the wait shows with the path, it says after a while that the
// path does not respond and still waits; cancelled (Esc) it ends the save
// with no message and the window free for the next command.
TEST_F(HungDrive, SavingOntoADeadShareWaitsWithCancelAndHoldsNothing) {
  test::HungMount m;
  QB_REQUIRE_CAPABILITY(m.Ok(), m.Why());
  TempDir dir;
  test::WriteFile(dir.file("a.txt"), "a");
  InstallFsWaitWindow();
  const ScopedFsSilentAfter silentSoon(std::chrono::milliseconds(test::BudgetMs(1)));
  const std::string target = m.File("stathang.txt");
  Tprog w;
  std::vector<std::string> errors;
  w.Dialogs.SaveFile = [&](const std::string&, const std::string&, const std::string&, bool) { return target; };
  w.Dialogs.ShowError = [&](const std::string& t) { errors.push_back(t); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  test::Drop(w, {dir.file("a.txt")});
  ASSERT_EQ(w.List().GetItemCount(), 1);
  for (std::int32_t format : {sfTXT, sfXLSX}) {
    SCOPED_TRACE(format);
    test::ChooseFormat(w, format);
    std::string shown;
    bool silentSeen = false;
    test::WhenModal(
        "the wait for the dead share",
        [&](QWidget* wait) {
          shown = wait->findChild<QLabel*>(QStringLiteral("fsWaitText"))->text().toStdString();
          QTest::keyClick(wait, Qt::Key_Escape);
        },
        [&](QWidget* wait) {
          if (wait->objectName() != QLatin1String("fsWaitWindow")) return false;
          // Cancelled once it says that the path does not respond.
          auto* text = wait->findChild<QLabel*>(QStringLiteral("fsWaitText"));
          silentSeen = text && text->text().contains(QStringLiteral("does not respond"));
          return silentSeen;
        });
    test::LoopLatenessProbe probe;
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    EXPECT_TRUE(silentSeen);
    EXPECT_NE(shown.find(target), std::string::npos) << shown;
    EXPECT_LE(probe.Longest(), probe.Allowed(0.1)) << "the window was held";
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The window takes the next command at once.
    EXPECT_TRUE(w.bt_save->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  m.Release();
}

// ---- A slow share given by drop and command line --------------------------------

// Closes each message box the window shows, keeping its text: a path said
// not to respond would otherwise hold the test in the box.
class MessageCatcher {
 public:
  MessageCatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      said.push_back(box->text().toStdString());
      box->reject();
    });
    timer_.start(10);
  }
  std::vector<std::string> said;

 private:
  QTimer timer_;
};

// A share answering every call after 100 ms of the served folder, linked
// as "nas" from a home folder of the test's own; a call is said silent
// only after a second, and the waits are counted, not shown.
struct SlowShareAtHome {
  explicit SlowShareAtHome(const std::string& served) : share(served, 100) {}
  // Makes the link; its path.
  std::string LinkFromHome() { return home.Link("nas", share.Path()); }
  test::SlowShare share;
  test::TestHome home;
  const ScopedFsSilentAfter silence{test::Budget(1)};
  const test::ScopedCountingWaits waits;
};

// A share answering every call after 100 ms, reached through a link in the
// home folder: two files and a folder dropped on the window, and the same
// given on its command line, make the list their local copy makes (the
// same entries in the same order, the same sizes), and nothing is said not
// to respond, though the whole adding takes longer than the silence.
TEST_F(HungDrive, OnASlowShareTheDropAndTheCommandLineListTheLocalCopy) {
  TempDir served;
  test::WriteFile(served.file("a.txt"), "alpha");
  test::WriteFile(served.file("notes"), "no extension");
  std::filesystem::create_directories(served.file("sub/deeper"));
  test::WriteFile(served.file("sub/c.txt"), "gamma gamma");
  test::WriteFile(served.file("sub/deeper/d.md"), "delta");
  SlowShareAtHome slow(served.path());
  QB_REQUIRE_CAPABILITY(slow.share.Ok(), slow.share.Why());
  const std::string nas = slow.LinkFromHome();
  MessageCatcher messages;
  const auto given = [](const std::string& root) {
    return std::vector<std::string>{root + "/a.txt", root + "/notes", root + "/sub"};
  };
  // Each entry as "path below the root|size", in the list's order.
  const auto listed = [](Tprog& w, const std::string& root) {
    std::vector<std::string> rows;
    for (const TFileListViewItem& item : w.List().Items()) {
      const bool below = item.FullPath.rfind(root + "/", 0) == 0;
      rows.push_back((below ? item.FullPath.substr(root.size()) : "outside " + item.FullPath) + "|" +
                     std::to_string(item.Size));
    }
    return rows;
  };
  struct Way {
    const char* name;
    std::function<std::unique_ptr<Tprog>(const std::vector<std::string>&)> give;
  };
  const Way ways[] = {
      {"drop",
       [](const std::vector<std::string>& paths) {
         auto w = std::make_unique<Tprog>();
         w->show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), test::BudgetMs(10)));
         test::Drop(*w, paths);
         return w;
       }},
      {"command line",
       [](const std::vector<std::string>& paths) {
         Tprog::CommandLineHook = [paths] { return paths; };
         auto w = std::make_unique<Tprog>();
         Tprog::CommandLineHook = [] { return TStrArray{}; };
         // The command line is taken in the start-up; anything posted by it
         // has run past this.
         EXPECT_TRUE(test::WaitPastPending());
         return w;
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::vector<std::string> local, remote;
    {
      const std::unique_ptr<Tprog> w = way.give(given(served.path()));
      local = listed(*w, served.path());
    }
    {
      const std::unique_ptr<Tprog> w = way.give(given(nas));
      remote = listed(*w, nas);
    }
    EXPECT_GE(local.size(), 3u) << ::testing::PrintToString(local);
    EXPECT_EQ(remote, local);
  }
  EXPECT_EQ(messages.said, std::vector<std::string>{});
  EXPECT_EQ(slow.waits.Seen().silent, 0) << "a slow share was said not to respond";
}

// ---- The print dialog -------------------------------------------------------------

// Qt's print dialog shown through the program with Esc pressed once
// ready(model) holds for Qt's file-system model in it. The loop's longest
// hold is measured from the dialog's first turn on (building and first
// painting it is the window's own work; a hold before that keeps the dialog
// from turning at all, which the callers see by their share's rescue): the
// model's thread and its answers must hold nothing of it, up to the end of
// the dialog.
struct PrintDialogRun {
  std::chrono::milliseconds longest{}, allowed{};
  QPointer<QFileSystemModel> model;  // the one Qt built over the home folder
  bool accepted = true;
};
PrintDialogRun CancelPrintDialog(const std::function<bool(QFileSystemModel*)>& ready) {
  PrintDialogRun run;
  test::LoopLatenessProbe probe;
  bool turned = false;
  test::WhenModal(
      "the print dialog", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
      [&](QWidget* dialog) {
        if (!qobject_cast<QPrintDialog*>(dialog)) return false;
        if (!turned) probe.Reset();
        turned = true;
        const QList<QFileSystemModel*> models = dialog->findChildren<QFileSystemModel*>();
        if (models.size() != 1) return false;
        run.model = models.front();
        return ready(models.front());
      });
  QPrinter printer;
  run.accepted = ExecPrintDialog(printer, nullptr);
  run.longest = probe.Longest();
  run.allowed = probe.Allowed(0.1);
  return run;
}

class PrintDialogHome : public HungDrive {
 protected:
  void SetUp() override {
    HungDrive::SetUp();
    // Qt's first print dialog loads what every later one finds loaded.
    QPrinter printer;
    QPrintDialog warm(&printer);
  }
};

// A home folder holding a link to a file whose reads do not come back,
// without an extension: Qt's model lists the home folder and would guess
// the file's type on the GUI thread by reading it. The dialog turns, shows
// the listing, and closes with nothing held.
TEST_F(PrintDialogHome, AFileWhoseReadsHangIsNotReadForItsType) {
  test::StatfsHangShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  test::TestHome home;
  home.Link("notes", share.File("hang1.txt"));
  const QString homePath = QString::fromStdString(home.Path());
  PrintDialogRun run;
  bool released = false;
  {
    const test::Rescue rescue(share);
    // Ready once the listing reached the model: its entry for the link is there.
    run = CancelPrintDialog([&](QFileSystemModel* model) { return model->rowCount(model->index(homePath)) >= 1; });
    released = rescue.Released();
  }
  EXPECT_FALSE(released) << "the dialog waited on the file's read";
  EXPECT_FALSE(run.accepted);
  EXPECT_LE(run.longest, run.allowed) << "the window was held";
  EXPECT_EQ(test::ThreadsInFuse(), 0) << "a read of the file was left waiting";
  share.Release();
}

// A home folder holding a link to a share whose server left: the model's
// listing of the home folder waits on it. The dialog opens and closes
// with the window turning; the model, still listing, is let go of and
// frees itself once the listing ends (the share answers again).
TEST_F(PrintDialogHome, ADeadLinkInHomeHoldsNeitherTheDialogNorItsEnd) {
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  test::TestHome home;
  home.Link("nas", share.Path());
  PrintDialogRun run;
  bool released = false;
  {
    const test::Rescue rescue(share);
    // Ready once the model's thread sits in the share.
    run = CancelPrintDialog([](QFileSystemModel*) { return test::ThreadsInFuse() > 0; });
    released = rescue.Released();
  }
  EXPECT_FALSE(released) << "the dialog waited on the share";
  EXPECT_FALSE(run.accepted);
  EXPECT_LE(run.longest, run.allowed) << "the window was held";
  EXPECT_FALSE(run.model.isNull()) << "the model went while its listing was held";
  share.Release();
  EXPECT_TRUE(test::WaitForQt([&] { return run.model.isNull(); }, 20)) << "the model was never freed";
}

// The print dialog's PDF printer chosen with the keys and target typed as
// its output file; the name's edit.
QLineEdit* TypePdfTarget(QWidget* dialog, const std::string& target) {
  auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
  EXPECT_NE(printers, nullptr);
  EXPECT_NE(name, nullptr);
  if (!printers || !name) return nullptr;
  // The last printer is the PDF file's.
  printers->setFocus();
  QTest::keyClick(printers, Qt::Key_End);
  EXPECT_TRUE(name->isEnabled());
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QString::fromStdString(target));
  return name;
}

bool IsPrintDialog(QWidget* dialog) { return qobject_cast<QPrintDialog*>(dialog) != nullptr; }

// Printing to a file on a share that answers each call after 100 ms,
// typed into the dialog through a link in home: accepted as a local path
// is, with no wait said not to respond.
TEST_F(PrintDialogHome, APdfOnASlowShareIsAcceptedAsALocalOne) {
  TempDir served, local;
  SlowShareAtHome slow(served.path());
  QB_REQUIRE_CAPABILITY(slow.share.Ok(), slow.share.Why());
  const std::string nas = slow.LinkFromHome();
  for (const std::string& target : {local.file("list.pdf"), nas + "/list.pdf"}) {
    SCOPED_TRACE(target);
    test::WhenModal(
        "the print dialog",
        [&](QWidget* dialog) {
          if (QLineEdit* name = TypePdfTarget(dialog, target)) QTest::keyClick(name, Qt::Key_Return);
        },
        IsPrintDialog);
    QPrinter printer;
    ASSERT_TRUE(ExecPrintDialog(printer, nullptr));
    EXPECT_EQ(printer.outputFileName().toStdString(), target);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  }
  EXPECT_EQ(slow.waits.Seen().silent, 0) << "a slow share was said not to respond";
}

// Browse in the print dialog opens the program's own save dialog (it asks
// on workers, as Qt's would not) in the folder the typed name names; the
// name chosen there is the output file. The folder may be local, behind a
// link into a share answering each call after 100 ms, or behind one into
// a dead share: there the dialog comes all the same, its Esc keeps the
// typed name, and nothing waited on the share.
TEST_F(PrintDialogHome, BrowseChoosesTheFileInTheProgramsOwnDialog) {
  TempDir local, served;
  SlowShareAtHome slow(served.path());
  QB_REQUIRE_CAPABILITY(slow.share.Ok(), slow.share.Why());
  test::DeadShare dead;
  QB_REQUIRE_CAPABILITY(dead.Ok(), dead.Why());
  const struct {
    const char* name;
    std::string folder;
    bool choose;
  } cases[] = {
      {"local", local.path(), true},
      {"a slow share", slow.LinkFromHome(), true},
      {"a dead share", slow.home.Link("nas-dead", dead.Path()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string typed = c.folder + "/first.pdf", chosen = c.folder + "/second.pdf";
    std::string listed;
    const test::Rescue rescue(dead);
    test::WhenModal(
        "the print dialog",
        [&](QWidget* dialog) {
          QLineEdit* name = TypePdfTarget(dialog, typed);
          auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
          ASSERT_TRUE(name && browse);
          ASSERT_TRUE(browse->isVisible() && browse->isEnabled());
          test::WhenModal(
              "the save dialog",
              [&](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(edit, nullptr);
                listed = test::S(edit->text());
                if (!c.choose) {
                  QTest::keyClick(w, Qt::Key_Escape);
                  return;
                }
                edit->selectAll();
                QTest::keyClicks(edit, "second");
                QTest::keyClick(edit, Qt::Key_Return);
              },
              [](QWidget* w) { return qobject_cast<TFileDialog*>(w) != nullptr; });
          QTest::mouseClick(browse, Qt::LeftButton);
          EXPECT_EQ(test::S(name->text()), c.choose ? chosen : typed);
          if (c.choose) {
            QTest::keyClick(name, Qt::Key_Return);
          } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
          }
        },
        IsPrintDialog);
    QPrinter printer;
    EXPECT_EQ(ExecPrintDialog(printer, nullptr), c.choose);
    EXPECT_FALSE(rescue.Released()) << "the dialogs waited on the dead share";
    EXPECT_EQ(listed, "first.pdf");
    if (c.choose) {
      EXPECT_EQ(printer.outputFileName().toStdString(), chosen);
    }
  }
  EXPECT_EQ(slow.waits.Seen().silent, 0) << "a slow share was said not to respond";
}

}  // namespace
}  // namespace qb
