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
  // Checked, the arrow points up.
  EXPECT_EQ(test::InkRows(img), (std::vector<int>{1, 3, 5, 7, 9, 11}));
}

}  // namespace
}  // namespace qb
