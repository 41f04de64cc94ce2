// The one widget test that also runs in the emulated i386 build: a control
// built, clicked through QTest and grabbed, so a broken Qt set-up on that
// architecture shows.
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/gui.h"

namespace qb {
namespace {

class SmokeTest : public test::GuiTest {};

TEST_F(SmokeTest, ACheckBoxIsClickedAndGrabbed) {
  QCheckBox box(test::Q("Smoke"));
  box.resize(80, 24);
  box.show();
  QSignalSpy toggled(&box, &QCheckBox::toggled);
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
  EXPECT_TRUE(box.isChecked());
  EXPECT_EQ(toggled.count(), 1);
  const QImage img = test::Render(box);
  EXPECT_EQ(img.size(), QSize(80, 24));
}

}  // namespace
}  // namespace qb
