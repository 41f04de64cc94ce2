// The one widget test that also runs in the emulated i386 build: a control
// built, clicked through QTest and grabbed, so a broken Qt set-up on that
// architecture shows.
#include <QSignalSpy>
#include <QTest>

#include "controls/imagecheckbox.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

class SmokeTest : public test::GuiTest {};

TEST_F(SmokeTest, AnImageCheckBoxIsClickedAndGrabbed) {
  TImageCheckBox box;
  box.show();
  QSignalSpy changes(&box, &TImageCheckBox::OnChange);
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(changes.count(), 1);
  const QImage img = test::Render(box);
  ASSERT_EQ(img.size(), QSize(25, 25));
  // Checked arrow points up: its widest row (11 px) is its lowest.
  int lowestInk = -1, widthThere = 0;
  for (int y = 0; y < img.height(); ++y) {
    int dark = 0;
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 64) ++dark;
    if (dark) lowestInk = y, widthThere = dark;
  }
  EXPECT_EQ(lowestInk, 15);
  EXPECT_EQ(widthThere, 11);
}

}  // namespace
}  // namespace qb
