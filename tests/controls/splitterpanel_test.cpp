// The splitter panel's position rules: pixels, fractions, the resize
// behaviours, clamping, and drags of the handle with the mouse.
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "controls/splitterpanel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Shows a panel of two sides, moves its handle by code, by resizing or by dragging, and compares
// the resulting sizes in pixels. The numbers follow from one rule: a position is the size of side
// A, and a fraction, counted in ten-thousandths, gives the centre of the 5 px handle, which lies 2
// px further on. Most tests begin with show(), since the fraction is unknown and positions are not
// applied before it.
class SplitterPanelTest : public test::GuiTest {
 protected:
  TSplitterPanel panel;
  // Measured along the splitting axis: a width while the sides lie next to each other, a height
  // when they are stacked.
  int A() const { return panel.sizes()[0]; }
  int B() const { return panel.sizes()[1]; }
  // Drags the handle along the splitting axis by delta pixels.
  void DragHandle(int delta) {
    // QSplitter keeps handle 0 hidden at the edge; handle 1 is the one between the two sides.
    QSplitterHandle* h = panel.handle(1);
    const QPoint from(h->width() / 2, h->height() / 2);
    const QPoint to = panel.orientation() == Qt::Horizontal ? from + QPoint(delta, 0) : from + QPoint(0, delta);
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(h, to);
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, to);
  }
};

TEST_F(SplitterPanelTest, NewPanelSplitsInTheMiddleWithIntegerHalving) {
  EXPECT_EQ(panel.size(), QSize(200, 200));
  EXPECT_EQ(panel.handleWidth(), 5);
  EXPECT_EQ(panel.GetSide(0)->minimumWidth(), 50);
  EXPECT_EQ(panel.GetSide(2), nullptr);
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), -1);  // nothing known yet
  panel.show();
  // The centre at 100 less 5 / 2 = 2 gives 98 for side A, and 200 - 98 - 5 leaves 97 for side B.
  EXPECT_EQ(panel.SplitterPosition(), 98);
  EXPECT_EQ(A(), 98);
  EXPECT_EQ(B(), 97);
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), 5000);  // (98 + 5 / 2) / 200
}

TEST_F(SplitterPanelTest, FixedSideBKeepsItsSizeAndTheHandleMoves) {
  panel.show();
  panel.SetResizeBehavior(rbFixedSideB);
  panel.resize(300, 200);
  EXPECT_EQ(B(), 97);
  // 300 - 5 - 97 = 198: side A takes all of the added width.
  EXPECT_EQ(A(), 198);
  panel.SetResizeBehavior(rbFixedSideA);
  panel.resize(280, 200);
  EXPECT_EQ(A(), 198);
}

TEST_F(SplitterPanelTest, DragSetsTheProportionThatResizesKeep) {
  panel.show();
  DragHandle(-40);  // centre at (58 + 2) / 200 = 30 %
  EXPECT_EQ(A(), 58);
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), 3000);
  panel.resize(400, 200);
  // 30 % of 400 is 120, less 2 for half the handle.
  EXPECT_EQ(A(), 118);
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), 3000);
}

TEST_F(SplitterPanelTest, DragWithFixedSideAKeepsTheDraggedSize) {
  panel.SetResizeBehavior(rbFixedSideA);
  panel.show();
  DragHandle(30);
  EXPECT_EQ(A(), 128);
  panel.resize(400, 200);
  EXPECT_EQ(A(), 128);
}

TEST_F(SplitterPanelTest, FractionsOutsideTheRangeAreRefusedAndZeroClamps) {
  panel.show();
  struct Case {
    int value;
    bool accepted;
    int sideA;
  };
  // 7500 asks for 148, which leaves side B 47 < 50: Qt's splitter honours
  // side B's minimum as well.
  const Case cases[] = {{10000, false, 98}, {-1, false, 98}, {0, true, 50}, {6000, true, 118}, {7500, true, 145}};
  // The cases build on each other: the refused values leave side A at the 98 it got on show. 0
  // would put it at -2 and ends at its minimum of 50, 6000 gives 120 - 2 = 118, and 7500 stops at
  // 200 - 5 - 50 = 145.
  for (const Case& c : cases) {
    EXPECT_EQ(panel.SetSplitterPositionRelativeInt(c.value), c.accepted) << c.value;
    EXPECT_EQ(A(), c.sideA) << c.value;
  }
}

TEST_F(SplitterPanelTest, FractionSetBeforeShowingIsAppliedOnShow) {
  panel.SetResizeBehavior(rbFixedSideB);
  // Returns false because nothing can be moved yet, but the fraction is remembered and used by
  // show().
  EXPECT_FALSE(panel.SetSplitterPositionRelativeInt(2500));
  panel.resize(405, 200);
  panel.show();
  // Side B keeps 3/4 of the room beside the handle: 0.75 x 400 = 300.
  EXPECT_EQ(B(), 300);
  panel.resize(505, 200);
  EXPECT_EQ(B(), 300);
}

TEST_F(SplitterPanelTest, MinimumsLargerThanThePanelMoveNothing) {
  panel.show();
  panel.SetResizeBehavior(rbMiddle);
  // Both minimums and the handle need 120 + 5 + 120 = 245 px, more than the 200 the panel starts
  // with.
  panel.GetSide(0)->setMinimumWidth(120);
  panel.GetSide(1)->setMinimumWidth(120);
  // Read after the minimums are set, as raising them can itself move the handle.
  const int before = panel.SplitterPosition();
  // Our rule would move side A to the middle (58); it must not try.
  panel.SetResizeBehavior(rbThirdOne);
  EXPECT_EQ(panel.SplitterPosition(), before);
  EXPECT_GE(A(), before);
}

TEST_F(SplitterPanelTest, OrientationSwitchReappliesThePositionAlongTheNewAxis) {
  panel.resize(300, 260);
  panel.show();
  panel.SetSplitterPosition(120);
  EXPECT_EQ(A(), 120);
  panel.SetSplitterOrientation(soVertical);
  EXPECT_EQ(panel.orientation(), Qt::Vertical);
  // The 120 px set as a width are now the height of side A, which takes the full width of 300.
  EXPECT_EQ(panel.GetSide(0)->height(), 120);
  EXPECT_EQ(panel.GetSide(0)->width(), 300);
  DragHandle(10);
  EXPECT_EQ(panel.GetSide(0)->height(), 130);
}

TEST_F(SplitterPanelTest, ThirdsAndMiddlePlaceTheCentreAtOnce) {
  panel.resize(305, 200);
  panel.show();
  struct Case {
    TSplitterPanelResizeBehavior behavior;
    int sideA;
  };
  // L / 3 x 2 - 5 / 2 = 203.33 - 2, and so on.
  const Case cases[] = {{rbThirdTwo, 201}, {rbThirdOne, 100}, {rbMiddle, 150}};
  for (const Case& c : cases) {
    panel.SetResizeBehavior(c.behavior);
    EXPECT_EQ(A(), c.sideA) << c.behavior;
  }
}

TEST_F(SplitterPanelTest, EmptyPanelReadsTheKnownFractionNeverNaN) {
  // Only a child can be squeezed to nothing; a window keeps its minimum.
  QWidget window;
  window.resize(300, 300);
  auto* inner = new TSplitterPanel(&window);
  window.show();
  inner->SetSplitterPositionRelativeInt(3000);
  // With no width left the fraction cannot be computed from the sizes, so the last known one must
  // be returned.
  inner->resize(0, 200);
  EXPECT_FALSE(std::isnan(inner->GetSplitterPositionRelative()));
  EXPECT_EQ(inner->GetSplitterPositionRelativeInt(), 3000);
  auto* fresh = new TSplitterPanel(&window);
  fresh->resize(0, 0);
  // A child added to a window that is already visible stays hidden until it is shown itself.
  fresh->show();
  EXPECT_FALSE(std::isnan(fresh->GetSplitterPositionRelative()));
  // This panel never had a size, so -1 for unknown is as good as a real fraction.
  EXPECT_GE(fresh->GetSplitterPositionRelativeInt(), -1);
  EXPECT_LE(fresh->GetSplitterPositionRelativeInt(), 9999);
}

TEST_F(SplitterPanelTest, GripStylesPaintDotsOrALine) {
  panel.show();
  panel.SetSplitterStyle(ssStyleOrthLine);
  const QImage line = test::Render(*panel.handle(1));
  // Neighbouring pixels in the handle's middle column are compared instead of fixed colours, so
  // the test does not depend on the palette.
  EXPECT_NE(line.pixel(2, 45), line.pixel(2, 44));
  panel.SetSplitterStyle(ssStyleDots);
  const QImage dots = test::Render(*panel.handle(1));
  const int cy = dots.height() / 2;
  EXPECT_NE(dots.pixel(2, cy), dots.pixel(2, cy + 1));
  // A second dot 6 px above the middle shows that the pattern repeats.
  EXPECT_NE(dots.pixel(2, cy - 6), dots.pixel(2, cy - 5));
}

}  // namespace
}  // namespace qb
