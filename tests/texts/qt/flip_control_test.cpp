#include "texts/qt/flip_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>

#include <memory>

namespace qb {
namespace {

class FlipControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "flip_control_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static inline QApplication* app_ = nullptr;
};

TEST_F(FlipControlTest, HorizontalLayoutMirrorsWithArabicAndBack) {
  QWidget w;
  w.resize(200, 40);
  auto* layout = new QHBoxLayout(&w);
  // Plain widgets of fixed size: no fonts are needed to lay them out.
  auto* first = new QWidget(&w);
  auto* second = new QWidget(&w);
  first->setFixedSize(40, 20);
  second->setFixedSize(60, 20);
  layout->addWidget(first);
  layout->addWidget(second);
  layout->activate();
  ASSERT_LT(first->x(), second->x());

  EXPECT_TRUE(FlipControlForLanguage(&w, 13));
  layout->activate();
  EXPECT_GT(first->x(), second->x());
  EXPECT_EQ(first->layoutDirection(), Qt::RightToLeft);

  EXPECT_FALSE(FlipControlForLanguage(&w, 13));
  layout->activate();
  EXPECT_GT(first->x(), second->x());

  EXPECT_TRUE(FlipControlForLanguage(&w, 0));
  layout->activate();
  EXPECT_LT(first->x(), second->x());
  EXPECT_FALSE(FlipControlForLanguage(&w, 1));
}

TEST_F(FlipControlTest, ChildrenPlacedByHandAreMirroredOnAllLevels) {
  QWidget w;
  w.resize(100, 50);
  auto* panel = new QWidget(&w);
  panel->setGeometry(10, 0, 60, 50);
  auto* inner = new QWidget(panel);
  inner->setGeometry(5, 0, 20, 10);

  EXPECT_TRUE(FlipControlForLanguage(&w, 13));
  EXPECT_EQ(panel->x(), 100 - 10 - 60);
  EXPECT_EQ(inner->x(), 60 - 5 - 20);
  EXPECT_TRUE(FlipControlForLanguage(&w, 7));
  EXPECT_EQ(panel->x(), 10);
  EXPECT_EQ(inner->x(), 5);
}

// A control without children changes its direction too, and says so only
// when the direction changed.
TEST_F(FlipControlTest, ControlWithoutChildrenSwitchesAndReportsTheChange) {
  QWidget label;
  EXPECT_TRUE(FlipControlForLanguage(&label, 13));
  EXPECT_EQ(label.layoutDirection(), Qt::RightToLeft);
  EXPECT_FALSE(FlipControlForLanguage(&label, 13));
  EXPECT_TRUE(FlipControlForLanguage(&label, 0));
  EXPECT_EQ(label.layoutDirection(), Qt::LeftToRight);
  EXPECT_FALSE(FlipControlForLanguage(nullptr, 13));
}

TEST_F(FlipControlTest, UnknownAndSerbianNumbersReadLeftToRight) {
  QWidget w;
  for (int n : {11, 14, -1}) EXPECT_FALSE(FlipControlForLanguage(&w, n)) << n;
}

}  // namespace
}  // namespace qb
