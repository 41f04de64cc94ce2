// The labels and the tab panel on real widgets: tab clicks, the column
// label's height, and the tab panel's pages, events and strip position.
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "controls/columnlabel.h"
#include "controls/fontmeasurer.h"
#include "controls/multilabel.h"
#include "controls/tabbedlabel.h"
#include "controls/tabpanel.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// The tests put real widgets on screen and take click positions from the layout of the last paint,
// so they don't depend on the width of the font. That needs an order: show, wait until exposed,
// repaint, read the layout, then click. For the tab panel they follow a selection from the strip,
// a setter or a page being shown, and check that the page, the strip and the change signal agree.
class LabelsTest : public test::GuiTest {};

TEST_F(LabelsTest, ColumnLabelSplitsMarksAndAsksForOneLinePerRow) {
  TColumnLabel label;
  EXPECT_EQ(label.sizeHint().height(), 21);
  // Tabs separate cells and line breaks separate rows, which may differ in length. The "#CLS#"
  // prefix is cut from the text and kept as a mark for that cell, here row 1, column 1.
  label.SetCaption("a\tb\r\nc\t#CLS#wide\r\nd");
  EXPECT_EQ(label.Cells(), (TStrArray2D{{"a", "b"}, {"c", "wide"}, {"d"}}));
  EXPECT_TRUE(label.SpanMarks()[1][1]);
  EXPECT_EQ(label.sizeHint().height(), 3 * FontMeasurer(label.font()).TextHeight());
}

TEST_F(LabelsTest, TabbedLabelClicksReportThenSelectAlsoTheSelectedTab) {
  TTabbedLabel strip;
  strip.SetCaption("Show:");
  strip.SetTabs({"One", "Two", "Three"});
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, test::BudgetMs(10)));
  strip.repaint();
  QSignalSpy clicks(&strip, &TTabbedLabel::OnTabClick);
  const auto& l = strip.LastLayout();
  // Two pixels past the start of the text is inside the tab at any font size.
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(l.textX[1] + 2, 10));
  EXPECT_EQ(strip.TabIndex(), 1);
  // The second click hits the tab that is already selected and must still be reported, which makes
  // two signals.
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(l.textX[1] + 2, 10));
  ASSERT_EQ(clicks.count(), 2);
  EXPECT_EQ(clicks[1][0].toInt(), 1);
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));  // the caption
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(strip.TabIndex(), 1);
  // An index past the end extends the strip: three tabs become six, and the skipped 3 and 4 get
  // empty captions.
  strip.SetTabCaption(5, "Six");
  EXPECT_EQ(strip.TabCount(), 6);
  EXPECT_EQ(strip.Tabs()[4], "");
  // Right to left: the first tab is at the right edge.
  strip.setLayoutDirection(Qt::RightToLeft);
  strip.repaint();
  // Layout positions count from the left even when the strip is drawn right to left, so x is
  // mirrored as width - 1 - x to hit the first tab.
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip.width() - 1 - (l.textX[0] + 2), 10));
  EXPECT_EQ(strip.TabIndex(), 0);
}

TEST_F(LabelsTest, SettingTabsSelectsTheFirstTab) {
  TTabbedLabel strip;
  strip.SetTabs({});
  EXPECT_EQ(strip.TabIndex(), -1);
  strip.SetTabs({"One", "Two"});
  EXPECT_EQ(strip.TabIndex(), 0);
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, test::BudgetMs(10)));
  strip.repaint();
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip.LastLayout().textX[1] + 2, 10));
  EXPECT_EQ(strip.TabIndex(), 1);
  // Tab 1 is selected at this point, so the result 0 shows that new tabs reset the selection.
  strip.SetTabs({"Un", "Deux", "Trois"});
  EXPECT_EQ(strip.TabIndex(), 0);
  // The first tab is drawn as the selected one: bold, with more ink than
  // the same text drawn regular.
  TTabbedLabel regular;
  regular.SetTabs({"Un", "Deux", "Trois"});
  // Selecting the last tab leaves the first one drawn regular, for comparison with the bold one.
  regular.SetTabIndex(2);
  regular.resize(strip.size());
  auto firstTabInk = [](TTabbedLabel& l) {
    // Grabbing paints the widget, so it must come before the layout is read: the second strip is
    // never shown and has no earlier paint.
    const QImage img = l.grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = l.LastLayout().leftEdges[0] + 1; x < l.LastLayout().rightEdges[0] - 1; ++x)
        n += qGray(img.pixel(x, y)) < 128;
    return n;
  };
  EXPECT_GT(firstTabInk(strip), firstTabInk(regular));
}

TEST_F(LabelsTest, OneTabKeepsTheArrowUntilHovered) {
  TTabbedLabel strip;
  strip.SetTabs({"Only"});
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, test::BudgetMs(10)));
  strip.repaint();
  EXPECT_EQ(strip.cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(&strip, QPoint(strip.LastLayout().textX[0] + 2, 10));
  // The cursor is polled up to a time limit, as the move may be handled only once the event loop
  // runs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return strip.cursor().shape() == Qt::PointingHandCursor; }, test::BudgetMs(5)));
}

TEST_F(LabelsTest, MultiLabelPaintsItsLayout) {
  TMultiLabel label;
  label.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&label, test::BudgetMs(10)));
  label.repaint();
  EXPECT_EQ(label.LastLayout().leftText, "Left");
  label.setLayoutDirection(Qt::RightToLeft);
  label.repaint();
  // Right to left swaps the captions in the layout itself: the one at the left is now "Right".
  EXPECT_EQ(label.LastLayout().leftText, "Right");
}

TEST_F(LabelsTest, TabPanelPagesEventsAndStrip) {
  TTabPanel panel;
  QSignalSpy changes(&panel, &TTabPanel::OnTabChange);
  TTabPanelTab* a = panel.AddTab("Alpha");
  // The first page added becomes the active one and signals index 0; adding more pages signals
  // nothing.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].toInt(), 0);
  panel.AddTab("Beta");
  // An empty caption is replaced by "Tab" and the page's number counted from 1, so the page at
  // index 2 becomes "Tab3".
  TTabPanelTab* c = panel.AddTab("");
  EXPECT_EQ(c->Caption(), "Tab3");
  EXPECT_EQ(panel.Strip()->Tabs(), (TStrArray{"Alpha", "Beta", "Tab3"}));
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(c->isVisible());
  // Click the third tab.
  panel.Strip()->repaint();
  QTest::mouseClick(panel.Strip(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(panel.Strip()->LastLayout().textX[2] + 2, 5));
  EXPECT_EQ(panel.TabIndex(), 2);
  EXPECT_TRUE(c->isVisible());
  EXPECT_FALSE(a->isVisible());
  ASSERT_EQ(changes.count(), 2);
  // None of these signals a change: 2 is already active, -2 is below the "no page" value -1, and 3
  // is past the last of the three pages.
  for (int no : {2, -2, 3}) panel.SetTabIndex(no);
  EXPECT_EQ(changes.count(), 2);
  // Index -1 hides the active page without a signal.
  panel.SetTabIndex(-1);
  EXPECT_FALSE(c->isVisible());
  EXPECT_EQ(changes.count(), 2);
  c->SetCaption("Gamma");
  EXPECT_EQ(panel.Strip()->Tabs()[2], "Gamma");
  EXPECT_EQ(c->Index(), 2);
  // A page given the panel as parent later registers too.
  TTabPanelTab loose;
  loose.setParent(&panel);
  EXPECT_EQ(panel.TabCount(), 4);
  loose.setParent(nullptr);
  EXPECT_EQ(panel.Strip()->y(), 0);
  panel.SetTabsPosition(tpBottom);
  // QRect::bottom() is the last row inside the rectangle, hence height - 1.
  EXPECT_EQ(panel.Strip()->geometry().bottom(), panel.height() - 1);
  panel.SetTabsPosition(tpLeft);
  EXPECT_EQ(panel.Strip()->geometry().bottom(), panel.height() - 1);
#ifdef NDEBUG
  // This check is built only with NDEBUG defined, where an index out of range gives a null
  // pointer.
  EXPECT_EQ(panel.GetTab(7), nullptr);
#endif
}

// Showing a page that is not the active one makes it the active page, so
// never two pages are visible at once.
TEST_F(LabelsTest, ShowingAPageSelectsIt) {
  TTabPanel panel;
  TTabPanelTab* a = panel.AddTab("Alpha");
  TTabPanelTab* b = panel.AddTab("Beta");
  TTabPanelTab* c = panel.AddTab("Gamma");
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  // Attached after the pages are added, the spy misses the signal of the first page and starts at
  // 0.
  QSignalSpy changes(&panel, &TTabPanel::OnTabChange);
  auto visible = [&] {
    std::vector<bool> v;
    // A child is visible only while its parents are, so the panel has to be on screen before this
    // says anything about the pages.
    for (TTabPanelTab* p : {a, b, c}) v.push_back(p->isVisible());
    return v;
  };
  b->show();
  EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(panel.TabIndex(), 1);
  EXPECT_EQ(panel.Strip()->TabIndex(), 1);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].toInt(), 1);
  c->setVisible(true);
  EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(changes.count(), 2);
  // Showing the active page again changes nothing.
  c->show();
  EXPECT_EQ(changes.count(), 2);
  // With no page selected, showing one selects it.
  panel.SetTabIndex(-1);
  EXPECT_EQ(visible(), (std::vector<bool>{false, false, false}));
  // Un-hiding is another way to show a page and must select it just as show() and setVisible(true)
  // do.
  a->setHidden(false);
  EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(panel.TabIndex(), 0);
  // A page without a panel shows as any widget.
  TTabPanelTab loose;
  loose.show();
  EXPECT_TRUE(loose.isVisible());
}

}  // namespace
}  // namespace qb
