// The wait window of a file-system answer belongs to the window that was
// active when it showed. That window may go while the wait goes on (the
// splash screen closes while the start settings are waited for): the wait
// window goes with it, and the wait ends later without touching it again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

#include "controls/fswaitview.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class FsWaitWindow : public test::GuiTest {};

TEST_F(FsWaitWindow, OutlivesTheWindowItShowedOver) {
  auto active = std::make_unique<QWidget>();
  active->show();
  active->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(active.get(), test::BudgetMs(10)));
  {
    TFsWaitWindow wait;
    bool cancelled = false;
    wait.Show("/share/file", [&] { cancelled = true; });
    ASSERT_NE(wait.Window(), nullptr);
    EXPECT_EQ(wait.Window()->parentWidget(), active.get());
    active.reset();  // takes its child, the wait window, along
    EXPECT_EQ(wait.Window(), nullptr);
    wait.SetSilent();  // the answer still comes late
    EXPECT_FALSE(cancelled);
  }  // and the wait ends: nothing is deleted twice
  // Shown again over no window, and ended with its window up.
  TFsWaitWindow wait;
  wait.Show("/share/other", [] {});
  ASSERT_NE(wait.Window(), nullptr);
  EXPECT_TRUE(wait.Window()->isVisible());
}

// A wait shows the window made ahead: its native window is not made again
// as the wait begins (on a busy machine that held the program's window 40
// to 110 ms). A wait that ends gives it back for the next, which shows its
// own path and answers only its own Cancel; a wait inside a wait has a
// window of its own.
TEST_F(FsWaitWindow, AWaitShowsTheWindowMadeAheadAndTheNextOneReusesIt) {
  auto active = std::make_unique<QWidget>();
  active->show();
  active->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(active.get(), test::BudgetMs(10)));
  PrepareFsWaitWindow();
  QPointer<QDialog> made;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("fsWaitWindow") && !w->isVisible()) made = qobject_cast<QDialog*>(w);
  ASSERT_TRUE(made);
  ASSERT_TRUE(made->testAttribute(Qt::WA_WState_Created));
  const WId native = made->internalWinId();
  const auto text = [](QDialog* d) { return d->findChild<QLabel*>(QStringLiteral("fsWaitText"))->text(); };
  const auto cancelButton = [](QDialog* d) { return d->findChild<QPushButton*>(QStringLiteral("fsWaitCancel")); };

  std::string cancelled;
  {
    TFsWaitWindow first;
    first.Show("/share/one", [&] { cancelled += "one;"; });
    ASSERT_EQ(first.Window(), made.data());
    EXPECT_EQ(made->parentWidget(), active.get());
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->internalWinId(), native);
    EXPECT_TRUE(text(made).contains(QStringLiteral("/share/one"))) << test::S(text(made));
  }
  ASSERT_TRUE(made) << "the window goes back to be kept";
  EXPECT_FALSE(made->isVisible());

  {
    TFsWaitWindow second;
    second.Show("/share/two", [&] { cancelled += "two;"; });
    ASSERT_EQ(second.Window(), made.data());
    EXPECT_TRUE(text(made).contains(QStringLiteral("/share/two"))) << test::S(text(made));
    EXPECT_FALSE(text(made).contains(QStringLiteral("/share/one")));
    EXPECT_FALSE(cancelButton(made)->text().isEmpty());
    {
      TFsWaitWindow inner;
      inner.Show("/share/inner", [&] { cancelled += "inner;"; });
      ASSERT_NE(inner.Window(), nullptr);
      EXPECT_NE(inner.Window(), made.data());
      EXPECT_TRUE(inner.Window()->isVisible());
      EXPECT_TRUE(made->isVisible());
      QTest::mouseClick(cancelButton(inner.Window()), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitForWindowActive(made.data(), test::BudgetMs(10)));
    QTest::keyClick(made.data(), Qt::Key_Escape);
    EXPECT_FALSE(made->isVisible());
  }
  EXPECT_EQ(cancelled, "inner;two;");

  // The third wait after those: the one kept is drawn on, a Cancel clicked.
  TFsWaitWindow third;
  third.Show("/share/three", [&] { cancelled += "three;"; });
  ASSERT_NE(third.Window(), nullptr);
  QTest::mouseClick(cancelButton(third.Window()), Qt::LeftButton);
  EXPECT_EQ(cancelled, "inner;two;three;");
}

}  // namespace
}  // namespace qb
