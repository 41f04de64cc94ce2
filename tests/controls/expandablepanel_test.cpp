// The expandable panel driven by the mouse: the grip drag, the plus button
// in both reading directions, and its pixels.
#include <QSignalSpy>
#include <QTest>

#include "controls/expandablepanel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

class ExpandablePanelTest : public test::GuiTest {
 protected:
  TExpandablePanel panel;
  void SetUp() override { panel.show(); }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&panel, to);
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, to);
  }
};

TEST_F(ExpandablePanelTest, DraggingTheBottomGripChangesTheHeight) {
  ASSERT_EQ(panel.size(), QSize(150, 150));
  Drag(QPoint(50, 145), QPoint(50, 185));
  EXPECT_EQ(panel.height(), 190);
  EXPECT_FALSE(panel.IsResizing());
  // 11 px above the bottom edge is outside the 10-px grip.
  Drag(QPoint(50, 190 - 11), QPoint(50, 250));
  EXPECT_EQ(panel.height(), 190);
  // The minimum height bounds the drag.
  panel.setMinimumHeight(100);
  Drag(QPoint(50, 185), QPoint(50, 0));
  EXPECT_EQ(panel.height(), 100);
  // A zero grip switches dragging off.
  panel.SetResizeAreaBottom(0);
  Drag(QPoint(50, 99), QPoint(50, 140));
  EXPECT_EQ(panel.height(), 100);
}

TEST_F(ExpandablePanelTest, ThePlusButtonClicksAndStartsNoDrag) {
  panel.SetShowButtonPlus(true);
  QSignalSpy plus(&panel, &TExpandablePanel::OnButtonPlusClick);
  Drag(QPoint(145, 145), QPoint(145, 180));
  EXPECT_EQ(plus.count(), 1);
  EXPECT_EQ(panel.height(), 150);
  // Right to left, the button sits in the bottom-left corner.
  panel.setLayoutDirection(Qt::RightToLeft);
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(145, 145));
  EXPECT_EQ(plus.count(), 1);
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(4, 145));
  EXPECT_EQ(plus.count(), 2);
}

TEST_F(ExpandablePanelTest, ThePlusButtonIsATenPixelBoxWithAPlus) {
  panel.SetShowButtonPlus(true);
  const QImage img = test::Render(panel);
  const QRgb ink = qRgb(0x70, 0x70, 0x70);
  const int w = 150, h = 150;
  for (QPoint p : {QPoint(w - 10, h - 10), QPoint(w - 2, h - 10), QPoint(w - 10, h - 2), QPoint(w - 1, h - 1),
                   QPoint(w - 1, h - 10), QPoint(w - 6, h - 8), QPoint(w - 5, h - 3), QPoint(w - 8, h - 5),
                   QPoint(w - 3, h - 6)})
    EXPECT_EQ(img.pixel(p), ink) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(w - 11, h - 10), QPoint(w - 1, h - 11), QPoint(w - 8, h - 8), QPoint(w - 3, h - 3),
                   QPoint(w - 6, h - 9)})
    EXPECT_NE(img.pixel(p), ink) << p.x() << "," << p.y();
}

}  // namespace
}  // namespace qb
