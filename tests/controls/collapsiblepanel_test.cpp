// The collapsible panel and the check panel driven by the mouse: bar,
// caption and icon clicks, the linked menu entry, auto size and spacings.
#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "controls/buttonsedits.h"
#include "controls/collapsiblepanel.h"
#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Clicks a collapsible panel and a check panel with simulated mouse and key events, then compares
// open state, linked menu action, height, spacing and the number of change signals. A test builds
// its own panels, and the first test and the check panel test rely on a plain panel starting open
// or being closed explicitly. Results are read straight after the click, so the panels have to
// update synchronously. The signal spies are not cleared, so their counts add up through a test.
class CollapsiblePanelTest : public test::GuiTest {};

QPoint Centre(QWidget* w) { return w->rect().center(); }

TEST_F(CollapsiblePanelTest, BarCaptionAndIconClicksToggleOnceAndTheMenuFollows) {
  TCollapsiblePanel panel;
  QAction item("Include");
  panel.SetMenuItem(&item);
  panel.show();
  QSignalSpy changes(&panel, &TCollapsiblePanel::OnChange);
  struct Target {
    const char* name;
    QWidget* widget;
    QPoint at;
  };
  // Built after show(), once the layout has given bar, caption and icon the sizes these points are
  // computed from.
  const Target targets[] = {
      {"bar", panel.CaptionBar(), QPoint(panel.CaptionBar()->width() / 2, 2)},
      {"caption", panel.CaptionLabel(), Centre(panel.CaptionLabel())},
      {"icon", panel.Icon(), Centre(panel.Icon())},
  };
  // Runs on over all targets: three targets with two clicks give six signals. Each pair of clicks
  // ends open, which is the state the next target starts from.
  int expected = 0;
  for (const Target& t : targets) {
    for (bool open : {false, true}) {
      // A transparent caption hands the press on to the bar beneath it.
      QWidget* hit = t.widget->testAttribute(Qt::WA_TransparentForMouseEvents) ? panel.CaptionBar() : t.widget;
      // mapTo() needs an ancestor or the widget itself: a caption point becomes a bar point, the
      // others stay as they are.
      const QPoint at = t.widget->mapTo(hit, t.at);
      QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_EQ(panel.Open(), open) << t.name;
      EXPECT_EQ(changes.count(), ++expected) << t.name;
      EXPECT_EQ(item.isChecked(), open) << t.name;
      EXPECT_EQ(panel.GetTab()->isVisible(), open) << t.name;
    }
  }
  item.trigger();
  EXPECT_FALSE(panel.Open());
  EXPECT_FALSE(item.isChecked());
  item.trigger();
  EXPECT_TRUE(panel.Open());
  EXPECT_TRUE(item.isChecked());
}

TEST_F(CollapsiblePanelTest, AutoSizedCollapsedPanelIsAsHighAsItsBar) {
  TCollapsiblePanel panel;
  panel.GetTab()->setMinimumHeight(80);
  panel.SetAutoSize(true);
  panel.show();
  EXPECT_GT(panel.height(), 80);
  QTest::mouseClick(panel.CaptionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(panel.height(), panel.CaptionBar()->sizeHint().height());
  QTest::mouseClick(panel.Icon(), Qt::LeftButton, Qt::NoModifier, Centre(panel.Icon()));
  EXPECT_GT(panel.height(), 80);
}

TEST_F(CollapsiblePanelTest, ShrinkDropsTheBottomSpacingWhileCollapsed) {
  struct Case {
    TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing behavior;
    int collapsed;
  };
  // With 6 configured, no change keeps 6 while collapsed and shrink gives 0. Reopening gives 6 in
  // both cases, so collapsing must not overwrite the configured value.
  for (const Case& c : {Case{cbcbsNoChange, 6}, Case{cbcbsShrink, 0}}) {
    TCollapsiblePanel panel;
    panel.SetCaptionBorderSpacingBottom(6);
    panel.SetCollapseBehaviorCaptionBorderSpacing(c.behavior);
    panel.SetOpen(false);
    EXPECT_EQ(panel.CurrentCaptionSpacingBottom(), c.collapsed);
    panel.SetOpen(true);
    EXPECT_EQ(panel.CurrentCaptionSpacingBottom(), 6);
  }
}

TEST_F(CollapsiblePanelTest, OnlyOneOpensFromTheSettingsValue) {
  TCollapsiblePanel panel;
  // The element type is deduced from the first pair, which is why only that one is spelled out.
  // The 1 after -1 shows that a rejected value does not block later opening.
  for (auto [value, open] : {std::pair{2, false}, {1, true}, {0, false}, {-1, false}, {1, true}}) {
    panel.SetOpenAsInt(value);
    EXPECT_EQ(panel.Open(), open) << value;
    EXPECT_EQ(panel.GetOpenAsInt(), open ? 1 : 0);
  }
}

TEST_F(CollapsiblePanelTest, TickingAClosedCheckPanelOpensItAndFiresTwice) {
  TCheckPanel panel;
  panel.show();
  panel.SetOpen(false);
  QSignalSpy changes(&panel, &TCheckPanel::OnChange);
  TCheckBoxML* box = panel.CaptionCheckBox();
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  EXPECT_TRUE(panel.Checked());
  EXPECT_TRUE(panel.Open());
  // One signal for the tick and one for the opening.
  EXPECT_EQ(changes.count(), 2);
  // Unticking collapses (twice again); ticking while open fires once.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  EXPECT_FALSE(panel.Open());
  EXPECT_EQ(changes.count(), 4);
  // The icon changes the open state alone, so the count goes from 4 to 5 and the box stays
  // unticked. That leaves an open, unticked panel for the Space key, which adds just one signal.
  QTest::mouseClick(panel.Icon(), Qt::LeftButton, Qt::NoModifier, Centre(panel.Icon()));
  EXPECT_TRUE(panel.Open());
  EXPECT_FALSE(panel.Checked());
  EXPECT_EQ(changes.count(), 5);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(panel.Checked());
  EXPECT_EQ(changes.count(), 6);
}

}  // namespace
}  // namespace qb
