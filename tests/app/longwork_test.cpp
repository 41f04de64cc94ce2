// Long work of the main window in slices: the event loop turns between
// slices, the progress window comes up with Cancel, a cancelled save keeps
// the old file and says nothing, a preview build gives way to a newer
// request, a close request waits for the work's end, and a save writes
// the list of one moment while readers hand values over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QClipboard>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/longwork.h"
#include "app/prog.h"
#include "app/storageformats.h"
#include "controls/imagescrollbox.h"
#include "controls/linesview.h"
#include "controls/progressdialogs.h"
#include "filelist/filelistsort.h"
#include "filelist/qt/filelistqtadapter.h"
#include "filelist/qt/filelistview.h"
#include "filelist/qt/imageprint.h"
#include "filelist/export/textexport.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/file_items.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Recorder;
using test::TempDir;

// Until what the loop's events do has let it go, a job run aside waits
// (false after the budget: the loop did not turn while it ran).
bool HoldUntil(const std::atomic<bool>& go) {
  return test::WaitUntil([&] { return go.load(); }, 30);
}

class LongWorkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::AppEnv::Isolate(); }
  void SetUp() override { test::AppEnv::ClearSettings(); }

  static void Fill(TFileListModel& list, int rows) {
    for (int i = 0; i < rows; ++i)
      test::FileListModelAccess::AppendEntry(
          list, test::Entry("/data/folder/file " + std::to_string(i) + ".txt", i, 1));
    list.RefreshItemCount();
  }
  // Drives the window's long work without the real clock, so that no build
  // is too fast for the progress window: every clock reading is a
  // millisecond later, every step ends a slice and the window comes up at
  // the first. What the test does in that window (act) runs once, in the
  // work's next turn of the loop, as the user's click would; a job run
  // aside waits for it at its first step.
  struct DrivenWork {
    std::function<void(QWidget&)> act;
    int windows = 0;            // progress windows that came up
    int acts = 0;               // times act ran
    std::int64_t readings = 0;  // clock readings of the last work
    std::atomic<std::int64_t> asideSteps{0};  // steps of the last work's jobs run aside
    std::atomic<bool> acted{false};
    // The act waits for the job run aside to take its first step (where it
    // is held until the act): a pooled thread may start the job only after
    // the window's first turn, and a Cancel then finds nothing begun.
    bool actMidStream = false;
    void Install(Tprog& w) {
      w.OnLongWork = [this](TLongWork& work) {
        work.SliceMs = 0;
        work.ShowAfterMs = 0;
        readings = 0;
        asideSteps = 0;
        acted = false;
        work.OnAsideStep = [this, hold = static_cast<bool>(act)](std::int64_t, std::int64_t) {
          if (++asideSteps == 1 && hold) HoldUntil(acted);
        };
        // The progress window is the one modal window, as the user meets it.
        work.Clock = [this, seen = false]() mutable {
          if (QWidget* window = QApplication::activeModalWidget(); !seen && window) {
            seen = true;
            ++windows;
            // The window as context: gone with the work, the act is too.
            if (act)
              QTimer::singleShot(0, window, [this, window] {
                if (actMidStream) {
                  EXPECT_TRUE(test::WaitUntil([this] { return asideSteps >= 1; }, 20))
                      << "the job run aside took no step";
                }
                ++acts;
                act(*window);
                acted = true;
              });
          }
          return ++readings;
        };
      };
    }
  };
  static void ClickCancel(QWidget& window) {
    QPushButton* cancel = window.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
  }
};

// The loop turns only after a slice's time; the window comes up after its
// delay, application-modal; its Cancel and Abort stop the work.
TEST_F(LongWorkTest, StepsTurnTheLoopPerSliceAndShowTheWindowLate) {
  std::int64_t now = 0;
  TLongWork work("Save", "Cancel");
  work.Clock = [&] { return now; };
  work.SliceMs = 40;
  work.ShowAfterMs = 400;
  bool turned = false;
  QTimer::singleShot(0, [&] { turned = true; });
  EXPECT_TRUE(work.Step(0, 100));
  now = 39;
  EXPECT_TRUE(work.Step(1, 100));
  EXPECT_FALSE(turned);
  now = 40;
  EXPECT_TRUE(work.Step(2, 100));
  EXPECT_TRUE(turned);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  now = 400;
  EXPECT_TRUE(work.Step(50, 100));
  QWidget* window = QApplication::activeModalWidget();
  ASSERT_NE(window, nullptr) << "no progress window";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  ClickCancel(*window);
  EXPECT_FALSE(work.Step(51, 100));
  EXPECT_TRUE(work.Cancelled());

  TLongWork aborted("Preview", "Cancel");
  aborted.Abort();
  EXPECT_FALSE(aborted.Step(0, 1));
  EXPECT_TRUE(aborted.Aborted());
}

// A job run aside runs on another thread while the loop's events run, and
// stops when the work is aborted, cancelled in its window (shown after its
// delay), or throws; the work returns what the job returned.
TEST_F(LongWorkTest, AJobRunAsideLetsTheLoopRunAndStopsWithTheWork) {
  {
    TLongWork work("Preview", "Cancel");
    work.ShowAfterMs = 100000;
    std::atomic<bool> turned{false};
    QTimer::singleShot(0, [&] { turned = true; });
    std::thread::id jobThread;
    std::int64_t told = 0;
    EXPECT_TRUE(work.RunAside([&](const TExportProgress& progress) {
      jobThread = std::this_thread::get_id();
      return HoldUntil(turned) && progress(++told, 10);
    }));
    EXPECT_TRUE(turned);
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(work.RunAside([](const TExportProgress&) { return false; }));
  }
  {
    TLongWork work("Preview", "Cancel");
    std::atomic<bool> aborted{false};
    QTimer::singleShot(0, [&] {
      work.Abort();
      aborted = true;
    });
    EXPECT_FALSE(work.RunAside([&](const TExportProgress& progress) {
      return HoldUntil(aborted) && !test::WaitUntil([&] { return !progress(1, 2); }, 30);
    }));
    EXPECT_TRUE(work.Aborted());
  }
  {
    TLongWork work("Preview", "Cancel");
    work.ShowAfterMs = 0;
    std::atomic<bool> clicked{false};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget* window = QApplication::activeModalWidget();
      if (clicked || !window) return;
      EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
      ClickCancel(*window);
      clicked = true;
    });
    look.start(1);
    bool stopped = false;
    EXPECT_FALSE(work.RunAside([&](const TExportProgress& progress) {
      stopped = HoldUntil(clicked) && test::WaitUntil([&] { return !progress(1, 2); }, 30);
      return !stopped;
    }));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(work.Cancelled());
  }
  {
    TLongWork work("Preview", "Cancel");
    EXPECT_THROW(work.RunAside([](const TExportProgress&) -> bool { throw std::runtime_error("job"); }),
                 std::runtime_error);
  }
}

// A job run aside may read the list: a change of its entries meanwhile
// (a reader's hand-over, in an event of the sleeping loop) aborts the work
// and is made only after the job's end. The list is taken back after it.
TEST_F(LongWorkTest, AChangeOfTheListAJobReadsAsideWaitsForTheJobsEnd) {
  TFileListModel list;
  Fill(list, 100);
  TLongWork work("Preview", "Cancel");
  work.ShowAfterMs = 100000;
  std::atomic<bool> inJob{false}, reading{false};
  bool changedInJob = true, abortedFirst = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!reading) return;
    look.stop();
    list.ChangeEntry(0, [&](TFileListViewItem& item) {
      changedInJob = inJob;
      abortedFirst = work.Aborted();
      item.Size = 12345;
    });
  });
  look.start(0);
  std::int64_t sum = -1;
  EXPECT_FALSE(work.RunAside(
      [&](const TExportProgress& progress) {
        inJob = true;
        std::int64_t s = 0;
        // Reads until told to stop (or the budget is spent: the change
        // never ended it).
        (void)test::WaitUntil([&] {
          s = 0;
          for (const auto& item : list.Items()) s += item.Size;
          reading = true;
          return !progress(1, 2);
        }, 30);
        sum = s;
        inJob = false;
        return true;
      },
      &list));
  EXPECT_TRUE(abortedFirst);
  EXPECT_FALSE(changedInJob);
  EXPECT_EQ(list.Items()[0].Size, 12345);
  EXPECT_NE(sum, -1);
  // Given back: a later change waits for nothing.
  bool stopped = false;
  TLongWork later("Preview", "Cancel");
  EXPECT_TRUE(later.RunAside([](const TExportProgress&) { return true; }, &list));
  list.ChangeEntry(1, [&](TFileListViewItem& item) {
    stopped = later.Aborted();
    item.Size = 1;
  });
  EXPECT_FALSE(stopped);
}

// A long sort lets what already waits for the loop run before its first
// slice: the two in one wait held the window for both.
TEST_F(LongWorkTest, ALongSortLetsWhatWaitsRunBeforeItsFirstSlice) {
  Tprog w;
  w.OnLongWork = [](TLongWork& work) { work.SliceMs = 1 << 30; };  // no slice ends
  Fill(w.List(), 60000);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The user's clicks on the Name header: ascending, then descending.
  QHeaderView* h = w.lv_files->header();
  const auto click = [&] {
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(0) + h->sectionSize(0) / 2, h->height() / 2));
  };
  click();
  const std::string first = w.List().Items()[0].FullPath;
  std::string firstWhenRun;
  QTimer::singleShot(0, [&] { firstWhenRun = w.List().Items()[0].FullPath; });
  click();
  EXPECT_EQ(firstWhenRun, first) << "ran after the sort";
  EXPECT_NE(w.List().Items()[0].FullPath, first);
}

// With its window shown from the first slice the save writes what the
// export gives; Cancel in that window leaves the old file and no message.
TEST_F(LongWorkTest, ASaveShowsTheWindowAndItsCancelKeepsTheOldFile) {
  TempDir dir;
  Tprog w;
  Recorder r;
  r.Install(w);
  r.Answer = dir.file("list.txt");
  w.cb_openfileaftercreation->setChecked(false);
  Fill(w.List(), 5000);
  w.cb_storageformatSelectionChange(QString(), sfTXT);
  DrivenWork driven;
  driven.Install(w);

  w.bt_saveClick();
  EXPECT_EQ(driven.windows, 1);
  EXPECT_TRUE(r.Errors.empty());
  std::string expected;
  ASSERT_TRUE(ExportTXT(w.List(), expected));
  EXPECT_TRUE(test::SameLines(test::ReadFile(r.Answer), expected));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  test::WriteFile(r.Answer, "old");
  driven.act = ClickCancel;
  w.bt_saveClick();
  EXPECT_EQ(driven.acts, 1) << "Cancel was not clicked while the save ran";
  EXPECT_TRUE(r.Errors.empty());
  EXPECT_TRUE(test::SameLines(test::ReadFile(r.Answer), "old"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Every written format reports its rows to the progress window as it
// writes them; Cancel there, at the window's first showing, stops the
// stream and leaves the old file alone with nothing beside it.
TEST_F(LongWorkTest, EveryFormatsSaveIsCancelledMidStreamKeepingTheOldFile) {
  TempDir dir;
  Tprog w;
  Recorder r;
  r.Install(w);
  w.cb_openfileaftercreation->setChecked(false);
  DrivenWork driven;
  driven.Install(w);
  driven.actMidStream = true;
  Fill(w.List(), 5000);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (const auto format : {sfTXT, sfCSV, sfHTML, sfDIF, sfXLSX, sfODS}) {
    SCOPED_TRACE(StorageFormatInfo(format).StrId);
    w.cb_storageformatSelectionChange(QString(), format);
    // The preview's build is done before the save's Cancel is due.
    w.FlushPreview();
    r.Answer = dir.file(std::string("list.") + StorageFormatInfo(format).StrId);
    test::WriteFile(r.Answer, "old");
    const int acts = driven.acts;
    driven.act = ClickCancel;
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    EXPECT_EQ(driven.acts, acts + 1) << "Cancel was not clicked while the save ran";
    EXPECT_GE(driven.asideSteps, 1) << "the save had not begun to write";
    EXPECT_TRUE(r.Errors.empty());
    EXPECT_TRUE(test::SameLines(test::ReadFile(r.Answer), "old"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A save without a cancel steps through the rows: at least one step
    // per thousand.
    driven.act = nullptr;
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    EXPECT_GE(driven.asideSteps, 5);
    EXPECT_NE(test::ReadFile(r.Answer), "old");
  }
  EXPECT_TRUE(r.Errors.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);
}

// Counts the queued calls a widget gets (the readers' wakes among them).
class QueuedCalls : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

// A save measures its columns, then writes them, the loop turning between
// slices: a checksum landing after its row was measured must not be
// written wider than its column. The MD5 of the first row lands in the
// second slice of the measuring; the file is the list of before.
TEST_F(LongWorkTest, ASaveWritesEveryColumnAsMeasuredWhileChecksumsLand) {
  TempDir dir;
  const std::string real = dir.file("real.txt");
  test::WriteFile(real, "hello");
  Tprog w;
  Recorder r;
  r.Install(w);
  r.Answer = dir.file("list.txt");
  r.Yes = true;  // save the list as far as it is read
  w.cb_openfileaftercreation->setChecked(false);
  TFileListModel& list = w.List();
  // The test's own hold keeps the read sum queued until the save runs.
  TReadingHold queued = w.lv_files->ReadingOut().HoldHandOvers();
  QueuedCalls wakes;
  w.lv_files->installEventFilter(&wakes);
  test::FileListModelAccess::AppendEntry(list, test::Entry(real, 5, 1));
  TFileListViewCheckSumInfo known;
  known[0] = "x";  // short: the column measures narrow without the real sum
  for (int i = 1; i < 5000; ++i) {
    const std::int32_t k = test::FileListModelAccess::AppendEntry(
        list, test::Entry("/data/folder/file " + std::to_string(i) + ".txt", i, 1));
    list.SetInfo(k, known);
  }
  list.RefreshItemCount();
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColCheckSumMD5, 0}};
  list.SetVisibleColumnsByTypes({flvColName, flvColCheckSumMD5});
  test::FileListModelAccess::SetReadOutSwitch(list, flvReadCheckSums, true);
  w.lv_files->ReadingOut().Collect(flvReaderCheckSums, true);
  ASSERT_TRUE(list.ReaderStates()[flvReaderCheckSums].ReaderRunning);
  // One entry to read: its sum and the pass's end, a wake each.
  ASSERT_TRUE(test::WaitForQt([&] { return wakes.count >= 2; }, 20));
  w.cb_storageformatSelectionChange(QString(), sfTXT);
  std::string before;
  ASSERT_TRUE(ExportTXT(list, before));
  ASSERT_EQ(before.find("5D41402ABC4B2A76B9719D911017C592"), std::string::npos);

  std::int64_t clock = 0;
  w.OnLongWork = [&](TLongWork& work) {
    work.SliceMs = 0;
    work.ShowAfterMs = 1 << 30;
    work.Clock = [&] {
      if (++clock == 3) queued.Release();
      return clock;
    };
  };
  w.bt_saveClick();
  EXPECT_GT(clock, 3);
  EXPECT_TRUE(r.Errors.empty());
  EXPECT_TRUE(test::SameLines(test::ReadFile(r.Answer), before))
      << "a sum that landed during the save was written wider than its column";
  // It did land, once the save was over.
  ASSERT_TRUE(test::WaitForQt([&] { return IsReadingOutDone(list); }, 20));
  const auto* sums = list.Entries().InfoOf<TFileListViewCheckSumInfo>(list.Items()[0]);
  ASSERT_NE(sums, nullptr);
  EXPECT_EQ((*sums)[0], "5D41402ABC4B2A76B9719D911017C592");
  w.lv_files->removeEventFilter(&wakes);
}

// A reader's hand-over during the build changes the list and asks for a
// preview: the stale build stops and the newer one shows the change.
TEST_F(LongWorkTest, APreviewBuildGivesWayToANewerRequest) {
  Tprog w;
  Fill(w.List(), 5000);
  w.cb_storageformatSelectionChange(QString(), sfTXT);
  TLongWork* current = nullptr;
  // The build, aside, waits until the hand-over has begun: a fast build
  // would otherwise end before the loop's first turn.
  std::atomic<bool> handing{false};
  w.OnLongWork = [&](TLongWork& work) {
    work.SliceMs = 0;
    work.ShowAfterMs = 100000;
    work.OnAsideStart = [&handing] { HoldUntil(handing); };
    current = &work;
  };
  const int before = w.PreviewBuilds;
  w.memo_preview->SetText("shown before");
  bool stopped = false;
  QTimer::singleShot(0, [&] {
    handing = true;
    w.List().ChangeEntry(0,
                         [](TFileListViewItem& it) { it.FullPath = "/data/folder/renamed.txt"; });
    w.RequestPreview();
    stopped = current && current->Aborted();
  });
  w.CreatePreview();
  EXPECT_TRUE(stopped);
  // The stopped build replaced nothing; the newer one waits for the loop.
  EXPECT_TRUE(test::SameLines(w.memo_preview->Text(), "shown before"));
  EXPECT_TRUE(w.PreviewPending());
  w.FlushPreview();
  EXPECT_EQ(w.PreviewBuilds, before + 2);
  EXPECT_NE(w.memo_preview->Text().find("renamed.txt"), std::string::npos);
}

// A long appending reaches the list view a step per turn of the loop. The
// preview asked for meanwhile waits for the last step: its slices turn the
// loop, and a step in such a turn lays the whole list out after a slice.
TEST_F(LongWorkTest, APreviewAfterALongAddingWaitsForTheViewsRows) {
  Tprog w;
  w.cb_storageformatSelectionChange(QString(), sfTXT);
  TFileListQtAdapter& view = w.lv_files->QtAdapter();
  const int rows = TFileListQtAdapter::kRowsPerTurn + 10;
  int builds = 0;
  bool rowsPendingAtABuild = false;
  w.OnLongWork = [&](TLongWork&) {
    ++builds;
    rowsPendingAtABuild = rowsPendingAtABuild || view.RowsPending();
  };
  Fill(w.List(), rows);
  ASSERT_TRUE(view.RowsPending());
  w.RequestPreview();
  EXPECT_TRUE(w.PreviewPending());
  ASSERT_TRUE(test::WaitForQt([&] { return builds > 0 && !w.PreviewPending(); }, 60));
  EXPECT_FALSE(rowsPendingAtABuild);
  EXPECT_EQ(builds, 1);
  EXPECT_GT(w.memo_preview->LineCount(), rows);

  // Asked for now, the preview is built at once, rows told or not.
  Fill(w.List(), rows);
  ASSERT_TRUE(view.RowsPending());
  w.RequestPreview();
  w.FlushPreview();
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(w.PreviewPending());
  EXPECT_GT(w.memo_preview->LineCount(), 2 * rows);
}

// Cancelled by the user, the preview shows nothing rather than an old list.
TEST_F(LongWorkTest, ACancelledPreviewShowsNoStaleText) {
  Tprog w;
  Fill(w.List(), 5000);
  w.cb_storageformatSelectionChange(QString(), sfCSV);
  ASSERT_GT(w.memo_preview->LineCount(), 5000);
  DrivenWork driven;
  driven.act = ClickCancel;
  driven.Install(w);
  w.cb_storageformatSelectionChange(QString(), sfTXT);
  EXPECT_EQ(driven.acts, 1) << "Cancel was not clicked while the preview was built";
  EXPECT_TRUE(test::SameLines(w.memo_preview->Text(), ""));
  EXPECT_FALSE(w.PreviewPending());
}

// Select All and Copy in a long text preview copies with the progress
// window up; its Cancel leaves the clipboard as it was.
TEST_F(LongWorkTest, ALongPreviewCopyShowsProgressAndItsCancelKeepsTheClipboard) {
  Tprog w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Fill(w.List(), 5000);
  w.cb_storageformatSelectionChange(QString(), sfTXT);
  DrivenWork driven;
  driven.act = ClickCancel;
  driven.Install(w);
  TLinesView& memo = *w.memo_preview;
  QGuiApplication::clipboard()->setText("before");
  QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(driven.acts, 1) << "Cancel was not clicked while the copy ran";
  EXPECT_TRUE(test::SameLines(QGuiApplication::clipboard()->text().toStdString(), "before"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  driven.act = nullptr;
  const int windows = driven.windows;
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(driven.windows, windows + 1);
  std::string expected;
  ASSERT_TRUE(ExportTXT(w.List(), expected));
  EXPECT_TRUE(test::SameLines(QGuiApplication::clipboard()->text().toStdString(), expected));
}

// The picture preview's rows are taken from the list and drawn aside: the
// picture is the renderer's. A reader's hand-over while it is drawn stops
// it, leaving the old picture until the newer build shows the change; a
// Cancel in its window (the user chose JPG) leaves no picture.
TEST_F(LongWorkTest, APicturePreviewIsDrawnAsideAndGivesWayToANewerRequest) {
  Tprog w;
  Fill(w.List(), 600);
  const auto rendered = [&w] {
    std::int32_t shown = 0, total = 0;
    const auto r = DrawPreview(*GatherPreview(w.List(), kRenderBitmap, kPreviewImageRowCap), shown, total);
    return r ? r->GetBitmap() : QImage();
  };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  test::ChooseFormat(w, sfPNG);
  const QImage before = w.imagescrollbox_preview->Picture();
  ASSERT_FALSE(before.isNull());
  EXPECT_TRUE(before == rendered());
  EXPECT_EQ(w.PreviewRows, kPreviewImageRowCap);
  EXPECT_EQ(w.PreviewTotalRows, 600);

  TLongWork* current = nullptr;
  std::atomic<bool> changed{false};
  w.OnLongWork = [&](TLongWork& work) {
    work.SliceMs = 1 << 30;  // the rows are taken without a turn: the change comes while they are drawn
    work.ShowAfterMs = 100000;
    work.OnAsideStart = [&changed] { HoldUntil(changed); };
    current = &work;
  };
  bool stopped = false;
  QTimer::singleShot(0, [&] {
    w.List().ChangeEntry(0, [](TFileListViewItem& it) { it.FullPath = "/data/folder/a much longer name.txt"; });
    w.RequestPreview();
    stopped = current && current->Aborted();
    changed = true;
  });
  w.CreatePreview();
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(w.imagescrollbox_preview->Picture() == before);
  EXPECT_TRUE(w.PreviewPending());
  w.OnLongWork = nullptr;
  w.FlushPreview();
  EXPECT_FALSE(w.imagescrollbox_preview->Picture() == before);
  EXPECT_TRUE(w.imagescrollbox_preview->Picture() == rendered());

  DrivenWork driven;
  std::atomic<bool> clicked{false};
  driven.act = [&clicked](QWidget& window) {
    ClickCancel(window);
    clicked = true;
  };
  driven.Install(w);
  const auto install = w.OnLongWork;
  w.OnLongWork = [&](TLongWork& work) {
    install(work);
    work.SliceMs = 1 << 30;  // the window comes up while the rows are drawn
    work.OnAsideStart = [&clicked] { HoldUntil(clicked); };
  };
  // The next format down, as the user picks it: one build.
  ASSERT_EQ(w.cb_storageformat->IndexOfIntId(sfJPG), w.cb_storageformat->IndexOfIntId(sfPNG) + 1);
  w.cb_storageformat->setFocus();
  QTest::keyClick(w.cb_storageformat, Qt::Key_Down);
  ASSERT_EQ(w.StorageFormat, sfJPG);
  EXPECT_EQ(driven.acts, 1) << "Cancel was not clicked while the picture was drawn";
  EXPECT_EQ(w.imagescrollbox_preview->Picture().size(), QSize(1, 1));  // the empty picture
  EXPECT_EQ(w.PreviewRows, 0);
  EXPECT_FALSE(w.PreviewPending());
}

// The text and spreadsheet previews are built aside. A reader's hand-over
// while one is built ends the build before the change is made, and the
// newer build shows the change.
TEST_F(LongWorkTest, APreviewBuiltAsideEndsBeforeAHandOverChangesTheList) {
  Tprog w;
  Fill(w.List(), 3000);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const std::string longer = "a much longer name.txt";
  // The preview's whole text: the lines, or the sheet's cells.
  const auto shown = [&w] {
    if (!w.memo_preview->isHidden()) return w.memo_preview->Text();
    std::string cells;
    const QAbstractItemModel* m = w.grid_preview->model();
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c) cells += m->index(r, c).data().toString().toStdString() + "\t";
    return cells;
  };
  for (const std::int32_t format : {sfTXT, sfXLSX}) {
    SCOPED_TRACE(StorageFormatInfo(format).StrId);
    w.OnLongWork = nullptr;
    w.List().ChangeEntry(0, [](TFileListViewItem& it) { it.FullPath = "/data/folder/file 0.txt"; });
    test::ChooseFormat(w, format);
    w.FlushPreview();
    ASSERT_EQ(shown().find(longer), std::string::npos);
    ASSERT_NE(shown().find("file 2999.txt"), std::string::npos);

    TLongWork* current = nullptr;
    std::atomic<bool> started{false}, changing{false};
    std::thread::id jobThread;
    w.OnLongWork = [&](TLongWork& work) {
      work.ShowAfterMs = 100000;
      work.OnAsideStart = [&] {
        jobThread = std::this_thread::get_id();
        started = true;
        HoldUntil(changing);
      };
      current = &work;
    };
    bool abortedFirst = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!started) return;
      look.stop();
      changing = true;
      w.List().ChangeEntry(0, [&](TFileListViewItem& it) {
        abortedFirst = current && current->Aborted();
        it.FullPath = "/data/folder/" + longer;
      });
      w.RequestPreview();
    });
    look.start(0);
    w.CreatePreview();
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_TRUE(abortedFirst);
    EXPECT_TRUE(w.PreviewPending());
    w.OnLongWork = nullptr;
    w.FlushPreview();
    EXPECT_NE(shown().find(longer), std::string::npos);
    EXPECT_NE(shown().find("file 2999.txt"), std::string::npos);
  }
}

// A close request during a save stops the save (old file kept) and is
// carried out once the save has returned.
TEST_F(LongWorkTest, ACloseDuringASaveWaitsForItsEnd) {
  TempDir dir;
  Tprog w;
  Recorder r;
  r.Install(w);
  r.Answer = dir.file("list.csv");
  test::WriteFile(r.Answer, "old");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, test::BudgetMs(10)));
  w.OnLongWork = [](TLongWork& work) {
    work.SliceMs = 0;
    work.ShowAfterMs = 100000;
  };
  Fill(w.List(), 5000);
  w.cb_storageformatSelectionChange(QString(), sfCSV);
  bool closed = true;
  QTimer::singleShot(0, [&] { closed = w.close(); });
  w.bt_saveClick();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(test::SameLines(test::ReadFile(r.Answer), "old"));
  EXPECT_TRUE(r.Errors.empty());
  (void)test::WaitForQt([&] { return !w.isVisible(); }, 10);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace qb
