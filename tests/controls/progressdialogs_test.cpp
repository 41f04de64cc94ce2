#include "controls/progressdialogs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class Progress : public test::GuiTest {
 protected:
  // Every object gets the test's clock.
  template <class T>
  void Clocked(T& p) {
    p.Clock = [this] { return nowMs; };
  }
  static QStringList Texts(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
    return out;
  }
  std::int64_t nowMs = 1000;
};

TEST_F(Progress, CurrentFileCountsEveryCall) {
  TBaseProgressDialogObj p(nullptr, 0);
  Clocked(p);
  p.AutoRefreshGUIOnValueChange = false;
  p.SetCurrentFile("/a");
  p.SetCurrentFile("/a");
  EXPECT_EQ(p.CurrentFileNumber(), 2);
  EXPECT_EQ(p.DrawCount(), 0);
}

TEST_F(Progress, RefreshesAtMostOncePerInterval) {
  TFileSearchProgressObj p;
  Clocked(p);
  p.ShowDialog();
  p.SetCurrentFile("/a/1");  // first refresh draws
  EXPECT_EQ(p.DrawCount(), 1);
  nowMs += 150;
  p.SetCurrentFile("/a/2");
  p.SetSearchedFiles(5);
  EXPECT_EQ(p.DrawCount(), 1);
  nowMs += 50;
  p.RefreshGUI();
  EXPECT_EQ(p.DrawCount(), 2);
  EXPECT_TRUE(Texts(p.Window()).contains(QStringLiteral("5")));
  // Equal values do not refresh; a changed folder does.
  nowMs += 500;
  p.SetSearchedFiles(5);
  EXPECT_EQ(p.DrawCount(), 2);
  p.SetCurrentFolder("/a");
  EXPECT_EQ(p.DrawCount(), 3);
}

// Work whose refreshes are its only turns of the loop: every refresh runs
// the events, the values are redrawn at their own interval only.
TEST_F(Progress, EveryRefreshTurnsTheLoopButRedrawsOnlyAtItsInterval) {
  TFileSearchProgressObj p;
  Clocked(p);
  p.AutoRefreshGUIOnValueChange = false;
  p.RefreshGUIInterval = 0;
  p.RedrawInterval = 200;
  p.ShowDialog();
  p.SetSearchedFiles(1);
  p.RefreshGUI();  // the first refresh draws
  EXPECT_EQ(p.DrawCount(), 1);
  bool ran = false;
  QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
  nowMs += 150;
  p.SetSearchedFiles(2);
  p.RefreshGUI();
  EXPECT_TRUE(ran) << "a refresh between redraws runs the events";
  EXPECT_EQ(p.DrawCount(), 1);
  EXPECT_FALSE(Texts(p.Window()).contains(QStringLiteral("2")));
  nowMs += 50;
  p.RefreshGUI();
  EXPECT_EQ(p.DrawCount(), 2);
  EXPECT_TRUE(Texts(p.Window()).contains(QStringLiteral("2")));
}

TEST_F(Progress, BarOnlyWithAFileCount) {
  TBaseProgressDialogObj with(nullptr, 10);
  Clocked(with);
  with.ShowLabelStatus = true;
  with.ShowDialog();
  for (int i = 0; i < 3; ++i) with.SetCurrentFile("/f");
  nowMs += 200;
  with.RefreshGUI();
  ASSERT_NE(with.ProgressBar(), nullptr);
  EXPECT_EQ(with.ProgressBar()->value(), 3);
  EXPECT_TRUE(Texts(with.Window()).contains(QStringLiteral("3 / 10")));

  TFileSearchProgressObj search;
  Clocked(search);
  search.ShowDialog();
  search.SetCurrentFile("/f");
  search.SetCurrentFile("/g");
  nowMs += 200;
  search.RefreshGUI();
  EXPECT_EQ(search.ProgressBar(), nullptr);
  EXPECT_TRUE(search.Window()->findChildren<QProgressBar*>().isEmpty());
  const QStringList texts = Texts(search.Window());
  EXPECT_TRUE(texts.contains(QStringLiteral("Found:")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Last found:")));
  EXPECT_TRUE(texts.contains(QStringLiteral("2")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Target File:")));
}

TEST_F(Progress, CaptionsAreFixedAtTheFirstShow) {
  TFileSearchProgressObj p;
  p.StrCaption = "Searching";
  p.ShowDialog();
  p.StrCaption = "Other";
  p.StrStatus = "Other:";
  p.ShowLabelTargetFile = true;
  p.ShowDialog();
  const QStringList texts = Texts(p.Window());
  EXPECT_EQ(p.Window()->windowTitle(), QStringLiteral("Searching"));
  EXPECT_TRUE(texts.contains(QStringLiteral("Found:")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Other:")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Target File:")));
}

TEST_F(Progress, LongPathsAreShortenedToTheLabel) {
  TFileSearchProgressObj p;
  Clocked(p);
  p.ShowDialog();
  const std::string longPath = "/" + std::string(80, 'a') + "/" + std::string(80, 'b') + "/" +
                               std::string(80, 'c') + "/file.txt";
  p.SetCurrentFile(longPath);
  bool found = false;
  for (QLabel* l : p.Window()->findChildren<QLabel*>())
    if (l->toolTip() == QString::fromStdString(longPath)) {
      found = true;
      EXPECT_TRUE(l->text().contains(QStringLiteral("...")));
      EXPECT_TRUE(l->text().endsWith(QStringLiteral("file.txt")));
      EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
    }
  EXPECT_TRUE(found);
}

// A work loop on the GUI thread that refreshes as it goes; the user's click
// on Cancel arrives in one of the refreshes and ends it.
TEST_F(Progress, CancelClickDuringWorkSetsCanceled) {
  TFileSearchProgressObj p;
  p.RefreshGUIInterval = 0;
  p.ShowDialog();
  ASSERT_TRUE(p.Window()->isModal());
  QTimer::singleShot(20, [&] { QTest::mouseClick(p.CancelButton(), Qt::LeftButton); });
  int steps = 0;
  QElapsedTimer guard;
  guard.start();
  while (!p.Canceled && guard.elapsed() < test::BudgetMs(10)) {
    p.SetCurrentFile("/f" + std::to_string(++steps));  // the refresh delivers the click
  }
  EXPECT_TRUE(p.Canceled);
  // Escape is Cancel too and does not close the window under the work.
  TFileSearchProgressObj q;
  q.ShowDialog();
  QTest::keyClick(q.Window(), Qt::Key_Escape);
  EXPECT_TRUE(q.Canceled);
  EXPECT_TRUE(q.Window()->isVisible());
}

// Work that follows a search holds the GUI thread: the window under the
// closed progress window is drawn again before the object's end returns,
// not when that work is over.
TEST_F(Progress, TheWindowUnderneathIsRedrawnWhenTheProgressWindowGoes) {
  struct Painted : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
  } main;
  main.resize(400, 300);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, test::BudgetMs(10)));
  QPointer<QDialog> window;
  int before = 0;
  {
    TFileSearchProgressObj p;
    p.ShowDialog();
    window = p.Window();
    ASSERT_TRUE(window->isVisible());
    QCoreApplication::processEvents();
    before = main.paints;
  }
  ASSERT_FALSE(window.isNull());  // kept for the next work
  EXPECT_FALSE(window->isVisible());
  EXPECT_GT(main.paints, before);
}

// A window is made once per shape: the next work of that shape takes the
// hidden one with its own texts and none of the last work's values, and
// one made ahead (PrepareWindow) is native and hidden until the work shows
// it.
TEST_F(Progress, AWindowIsKeptForTheNextWorkOfItsShape) {
  QPointer<QDialog> first;
  {
    TFileSearchProgressObj p;
    p.StrCaption = "Searching";
    p.PrepareWindow();
    first = p.Window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(first->isVisible());
    Clocked(p);
    p.ShowDialog();
    p.SetSearchedFiles(4711);
    p.SetCurrentFile("/old/work/file");
    p.Canceled = true;
  }
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->isVisible());
  {
    TFileSearchProgressObj again;
    again.StrCaption = "Adding";
    again.StrCancel = "Stop";
    Clocked(again);
    again.ShowDialog();
    EXPECT_EQ(again.Window(), first.data());
    EXPECT_TRUE(again.Window()->isVisible());
    EXPECT_EQ(again.Window()->windowTitle(), QStringLiteral("Adding"));
    EXPECT_EQ(again.CancelButton()->text(), QStringLiteral("Stop"));
    const QStringList texts = Texts(again.Window());
    EXPECT_FALSE(texts.contains(QStringLiteral("4711"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("/old/work"))) << texts.join('|').toStdString();
    // The last work's Cancel was its own.
    EXPECT_FALSE(again.Canceled);
    QTest::mouseClick(again.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(again.Canceled);
    // Other work beside it, or of another shape, has a window of its own.
    TFileSearchProgressObj beside;
    beside.ShowDialog();
    EXPECT_NE(beside.Window(), first.data());
    TBaseProgressDialogObj withBar(nullptr, 10);
    withBar.ShowDialog();
    EXPECT_NE(withBar.Window(), first.data());
    EXPECT_FALSE(withBar.Window()->findChildren<QProgressBar*>().isEmpty());
    EXPECT_TRUE(first->findChildren<QProgressBar*>().isEmpty());
  }
}

}  // namespace
}  // namespace qb
