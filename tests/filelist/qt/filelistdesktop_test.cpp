#include "filelist/qt/filelistdesktop.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "filelist/filelistmodel.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui_app.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::GuiApp(); }
  void SetUp() override {
    root = dir.path();
    for (int f = 0; f < 20; ++f) {
      const std::string folder = root + "/d" + std::to_string(f);
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
      for (int i = 0; i < 50; ++i) test::WriteFile(folder + "/f" + std::to_string(i) + ".txt", "x");
    }
    // The main window: a button that empties the list under the search.
    auto* layout = new QVBoxLayout(&main);
    removeAll = new QPushButton(QStringLiteral("Remove all"));
    layout->addWidget(removeAll);
    QObject::connect(removeAll, &QPushButton::clicked, [this] {
      ++removeClicks;
      list.EmptyList();
    });
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, test::BudgetMs(10)));
  }
  // A click on the main window's button as the window system sends it.
  void ClickMainWindow() {
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, removeAll->mapTo(&main, removeAll->rect().center()));
  }
  void UseProgressWindow(std::function<void(TFileListViewProgressWindow&)> onCreate) {
    list.SetCreateSearchProgress(
        [this, onCreate]() -> std::unique_ptr<TFileListViewSearchProgress> {
          auto p = std::make_unique<TFileListViewProgressWindow>();
          p->Object().RefreshGUIInterval = 0;
          progress = p.get();
          if (onCreate) onCreate(*p);
          return p;
        });
  }
  test::TempDir dir;
  std::string root;
  QWidget main;
  QPushButton* removeAll = nullptr;
  int removeClicks = 0;
  TFileListModel list;
  TFileListViewProgressWindow* progress = nullptr;
};

// The control case: the click does reach the main window when no search
// runs, so the blocked click below is the modality's doing.
TEST_F(Desktop, ClickReachesTheMainWindowOutsideASearch) {
  ClickMainWindow();
  EXPECT_EQ(removeClicks, 1);
}

TEST_F(Desktop, MainWindowGetsNoInputDuringASearchCancelStopsIt) {
  int refreshes = 0;
  UseProgressWindow(nullptr);
  bool clicked = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    ++refreshes;
    if (!clicked) {
      clicked = true;
      ClickMainWindow();  // inside a refresh of the running search
      return;
    }
    // Cancelled once the search has found some: while the walk has found
    // nothing yet the loop sleeps, and a turn comes for this timer alone.
    if (refreshes < 100 || list.GetItemCount() == 0) return;
    QTest::mouseClick(progress->Object().CancelButton(), Qt::LeftButton);
  });
  driver.start(0);
  list.AddFolder(root);
  driver.stop();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(removeClicks, 0);
  EXPECT_GT(list.GetItemCount(), 0);
  EXPECT_LT(list.GetItemCount(), 1000);  // canceled before the end
  EXPECT_FALSE(list.SearchingFolder());
}

TEST_F(Desktop, TheListsTextsCaptionTheWindow) {
  list.MutableStrRes().StrSearchFolder = "Ordner durchsuchen";
  UseProgressWindow([](TFileListViewProgressWindow&) {});
  QString title;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (progress && progress->Object().Window()) {
      title = progress->Object().Window()->windowTitle();
      progress->Object().Canceled = true;
    }
  });
  driver.start(0);
  list.MutableOptions().AddFolders = true;
  list.AddFolder(root);
  EXPECT_EQ(title.toStdString(),
            list.Options().AddFolders ? list.StrRes().StrSearchFolder : list.StrRes().StrAddFiles);
}

TEST_F(Desktop, IconsAndFolderStatisticsReachTheList) {
  TSysIconsImageList icons;
  TFileListViewSysIcons source(icons);
  list.SetIconSource(&source);
  list.MutableOptions().ShowFileSearchProgressDialog = false;
  list.AddFolder(root + "/d0");
  ASSERT_EQ(list.GetItemCount(), 50);
  EXPECT_GE(list.Items()[0].IconIndex, 0);
  EXPECT_EQ(list.Items()[0].IconIndex, list.Items()[49].IconIndex);
  EXPECT_EQ(icons.Count(), 1);

  TFileListViewFileSystem fs;
  TFileListViewDirStatistics s;
  ASSERT_TRUE(fs.GetDirStatistics(root, s));
  EXPECT_EQ(s.FileCountAll, 1000);
  EXPECT_EQ(s.FileCountDirect, 0);
  EXPECT_EQ(s.FolderCountAll, 20);
  EXPECT_EQ(s.FolderCountDirect, 20);
  EXPECT_EQ(s.Deepness, 1);
  EXPECT_EQ(s.TotalSize, 1000);
  EXPECT_FALSE(fs.GetDirStatistics(root + "/d0/f0.txt", s));
  EXPECT_EQ(s.FileCountAll, 0);
}

// The list asks for a turn of the loop every 20 ms of its work; the window
// as the list makes it runs the waiting events at each of them, not at a
// pace of its own. The clock moves 1 ms a path, for the list and the window.
TEST_F(Desktop, EveryTurnTheListAsksForRunsTheLoop) {
  auto now = std::chrono::steady_clock::time_point();
  struct SlowFs : TFileListViewFileSystem {
    explicit SlowFs(std::chrono::steady_clock::time_point& clock) : now(clock) {}
    bool FindFirst(const std::string& path, TFileSearchRec& rec) override {
      now += std::chrono::milliseconds(1);
      return TFileListViewFileSystem::FindFirst(path, rec);
    }
    std::chrono::steady_clock::time_point& now;
  } fs(now);
  test::FileListModelAccess::SetFileSystem(list, &fs);
  test::FileListModelAccess::SetAddingClock(list, [&] { return now; });
  list.SetCreateSearchProgress([&]() -> std::unique_ptr<TFileListViewSearchProgress> {
    auto p = std::make_unique<TFileListViewProgressWindow>();
    p->Object().Clock = [&] {
      return static_cast<std::int64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    };
    return p;
  });
  TStrArray paths;
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < 50; ++i) paths.push_back(root + "/d" + std::to_string(f) + "/f" + std::to_string(i) + ".txt");
  int passes = 0;
  QTimer counter;
  QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
  counter.start(0);
  list.AddDroppedFiles(paths, true);
  counter.stop();
  EXPECT_EQ(list.GetItemCount(), 200);
  // 200 ms of work: a turn at each 20 ms but the last.
  EXPECT_GE(passes, 9) << "turns of the loop in 200 ms of adding";
}

// The same as a real window under Xvfb: the click comes from xdotool
// through the X server while the search refreshes. Runs only on the xcb
// platform (the CTest entry starts it under xvfb-run).
TEST_F(Desktop, XServerClickDuringASearchDoesNotReachTheMainWindow) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE(test::HaveTool("xdotool"), "xdotool");
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main, test::BudgetMs(10)));
  auto xclick = [&](QWidget* on) {
    const QPoint at = on->mapToGlobal(on->rect().center());
    test::RunServed("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
  };
  // Control: outside a search the X click arrives.
  xclick(removeAll);
  ASSERT_TRUE(test::WaitForQt([&] { return removeClicks == 1; })) << removeClicks;
  // Keep the progress window away from the button.
  UseProgressWindow([](TFileListViewProgressWindow&) {});
  bool sent = false, cancelClicked = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (sent) return;
    sent = true;
    QWidget* window = progress->Object().Window();
    window->move(600, 500);
    test::EventLoopTurn();  // sends the move to the X server before xdotool's clicks
    xclick(removeAll);
    // The progress window's Cancel, clicked after it: once it arrives, so
    // has the click before it (events run while the search is on the stack).
    auto* cancel = window->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    xclick(cancel);
    cancelClicked = test::WaitForQt([&] { return progress->Object().Canceled; });
    progress->Object().Canceled = true;
  });
  driver.start(0);
  list.AddFolder(root);
  driver.stop();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(cancelClicked) << "the click on Cancel did not arrive";
  EXPECT_EQ(removeClicks, 1);
}

}  // namespace
}  // namespace qb
