#include "texts/qt/flip_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <memory>

#include "tests/support/lsan_fontconfig.h"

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

// Scroll areas place their viewport and bars themselves on the direction
// change; the flip leaves them there (the bar on the left) but still
// mirrors what was placed by hand on the page inside.
TEST_F(FlipControlTest, ScrollAreaPartsStayWhereTheAreaPutThem) {
  QPlainTextEdit edit;
  edit.resize(200, 100);
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.show();
  QWidget* bar = edit.verticalScrollBar()->parentWidget();
  ASSERT_GT(bar->x(), edit.viewport()->x());
  EXPECT_TRUE(FlipControlForLanguage(&edit, 13));
  EXPECT_LT(bar->x(), edit.viewport()->x());
  EXPECT_TRUE(FlipControlForLanguage(&edit, 0));
  EXPECT_GT(bar->x(), edit.viewport()->x());

  QScrollArea area;
  area.resize(200, 100);
  auto* page = new QWidget;
  page->resize(150, 300);
  auto* child = new QWidget(page);
  child->setGeometry(10, 10, 40, 20);
  area.setWidget(page);
  area.show();
  EXPECT_TRUE(FlipControlForLanguage(&area, 13));
  EXPECT_EQ(child->x(), 150 - 10 - 40);
  EXPECT_EQ(page->width(), 150);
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
