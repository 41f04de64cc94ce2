// The raw panel's click on press and the image check box's toggle and
// pixels, driven by QTest mouse events.
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Each test builds its own control and drives it through setters or mouse events, then checks
// signal counts, sizes or rendered pixels. A signal spy is attached before the first event and
// never cleared, so the expected counts add up over a test. The drawing tests compare ink counts
// per row, listing only rows that hold ink, so a shape is checked without a reference picture.
class RawPanelTest : public test::GuiTest {};
class ImageCheckBoxTest : public test::GuiTest {};

TEST_F(RawPanelTest, AnyButtonPressClicksOnceAndTheReleaseNothing) {
  TRawPanel panel;
  panel.show();
  EXPECT_EQ(panel.size(), QSize(100, 100));
  EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
  QSignalSpy clicks(&panel, &TRawPanel::OnClick);
  QTest::mousePress(&panel, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(clicks.count(), 1);
  QTest::mouseRelease(&panel, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(clicks.count(), 1);
  // A full click is a press and a release, yet adds only one: the total goes from 1 to 2.
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(clicks.count(), 2);
}

TEST_F(RawPanelTest, AutoSizedPanelIsEmptyUntilItHoldsAChild) {
  TRawPanel panel;
  panel.SetAutoSize(true);
  EXPECT_EQ(panel.size(), QSize(0, 0));
  auto* child = new QWidget(&panel);
  child->setGeometry(4, 6, 30, 20);
  // Switching auto size off and on has the panel measured with the child in place. The size
  // reaches from the panel's origin to the child's far corner: 4 + 30 = 34 and 6 + 20 = 26.
  panel.SetAutoSize(false);
  panel.SetAutoSize(true);
  EXPECT_EQ(panel.size(), QSize(34, 26));
}

TEST_F(ImageCheckBoxTest, LeftClickTogglesOtherButtonsDoNot) {
  TImageCheckBox box;
  box.show();
  QSignalSpy changes(&box, &TImageCheckBox::OnChange);
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(changes.count(), 1);
  QTest::mouseClick(&box, Qt::RightButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(changes.count(), 1);
  box.SetChecked(true);  // unchanged: nothing fires
  EXPECT_EQ(changes.count(), 1);
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(ImageCheckBoxTest, ArrowRowsPointDownUncheckedAndUpChecked) {
  TImageCheckBox box;
  EXPECT_EQ(test::InkRows(test::Render(box)), (std::vector<int>{11, 9, 7, 5, 3, 1}));
  box.SetChecked(true);
  EXPECT_EQ(test::InkRows(test::Render(box)), (std::vector<int>{1, 3, 5, 7, 9, 11}));
  // Centred: the unchecked arrow starts at row 25/2 - 11/4 = 10, column 7.
  box.SetChecked(false);
  const QImage img = test::Render(box);
  EXPECT_LT(qGray(img.pixel(7, 10)), 64);
  // The top row is 11 pixels wide, columns 7 to 17, so columns 6 and 18 are the first outside it;
  // (12, 9) lies just above the arrow.
  EXPECT_GT(qGray(img.pixel(6, 10)), 64);
  EXPECT_GT(qGray(img.pixel(18, 10)), 64);
  EXPECT_GT(qGray(img.pixel(12, 9)), 64);
}

TEST_F(ImageCheckBoxTest, SquareAndCircleInkTheirBoxOnly) {
  TImageCheckBox box;
  box.SetIconType(itSquare);
  box.SetChecked(true);
  EXPECT_EQ(test::InkRows(test::Render(box)), std::vector<int>(11, 11));
  box.SetChecked(false);
  // An unchecked square has only its left and right edge in the inner rows, 2 pixels each, and
  // full rows of 11 at top and bottom.
  std::vector<int> outline(11, 2);
  outline.front() = outline.back() = 11;
  EXPECT_EQ(test::InkRows(test::Render(box)), outline);
  box.SetIconType(itCircle);
  const std::vector<int> ring = test::InkRows(test::Render(box));
  EXPECT_LE(ring.size(), 11u);
  box.SetChecked(true);
  const std::vector<int> disc = test::InkRows(test::Render(box));
  EXPECT_LE(disc.size(), 11u);
  // The middle row tells a filled circle from an outlined one, whatever the exact rounding of the
  // curve.
  EXPECT_GT(disc[disc.size() / 2], ring[ring.size() / 2]);
}

TEST_F(ImageCheckBoxTest, AutoSizeIsIconSizePlusTwo) {
  TImageCheckBox box;
  EXPECT_EQ(box.size(), QSize(25, 25));
  box.SetIconSize(10);
  box.SetAutoSize(true);
  EXPECT_EQ(box.size(), QSize(12, 12));
  // Auto size is still on, so the new icon size resizes the box at once: 14 + 2 = 16.
  box.SetIconSize(14);
  EXPECT_EQ(box.size(), QSize(16, 16));
}

}  // namespace
}  // namespace qb
