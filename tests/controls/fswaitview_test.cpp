// The wait window of a file-system answer belongs to the window that was
// active when it showed. That window may go while the wait goes on (the
// splash screen closes while the start settings are waited for): the wait
// window goes with it, and the wait ends later without touching it again.
#include <gtest/gtest.h>

#include <QDialog>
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

}  // namespace
}  // namespace qb
