#include "framework/qt/program_style.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class ProgramStyle : public test::GuiTest {
 protected:
  void TearDown() override {
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QApplication::setStyle(QStringLiteral("Fusion"));
  }
};

QImage IconImage(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); }

// The overflow arrows are the base style's own pictures, in the reading
// direction of the moment they were asked for (from the option, else the
// application), even when the direction changes before they are drawn;
// every other standard icon passes through.
TEST_F(ProgramStyle, ArrowsAreTheBaseStylesInTheDirectionAsked) {
  TProgramStyle style(QStringLiteral("Fusion"));
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (QStyle::StandardPixmap which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(testing::Message() << which << " " << direction);
      QStyleOption option;
      option.direction = direction;
      const QIcon fromOption = style.standardIcon(which, &option);
      QGuiApplication::setLayoutDirection(direction);
      const QIcon fromApplication = style.standardIcon(which);
      // Drawn after the application turned the other way.
      QGuiApplication::setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
      EXPECT_FALSE(fromOption.isNull());
      for (int size : {16, 32}) {
        const QImage expected = IconImage(fusion->standardIcon(which, &option), size);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(IconImage(fromOption, size), expected);
        EXPECT_EQ(IconImage(fromApplication, size), expected);
      }
      EXPECT_EQ(fromOption.availableSizes(), fusion->standardIcon(which, &option).availableSizes());
      QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
  }
  const QIcon ok = style.standardIcon(QStyle::SP_DialogOkButton);
  EXPECT_EQ(ok.availableSizes(), fusion->standardIcon(QStyle::SP_DialogOkButton).availableSizes());
  EXPECT_EQ(IconImage(ok, 16), IconImage(fusion->standardIcon(QStyle::SP_DialogOkButton), 16));
}

// A menu bar made under the style shows the arrow when its menus do not
// fit, and the arrow opens the menus that did not.
TEST_F(ProgramStyle, MenuBarArrowShowsWhenMenusDoNotFit) {
  QApplication::setStyle(new TProgramStyle(QStringLiteral("Fusion")));
  QMainWindow window;
  for (const char* title : {"File", "Settings", "View", "Info && Help", "Extra", "More"})
    window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
  window.resize(120, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::BudgetMs(10)));
  auto* arrow = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(arrow, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrow->isVisible(); }, test::BudgetMs(10)));
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  EXPECT_EQ(IconImage(arrow->icon(), 16),
            IconImage(fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
  // The arrow's menu runs its own loop until it closes.
  int hidden = -1;
  test::GuardModal("the arrow's menu");
  QTimer::singleShot(50, [&] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      hidden = static_cast<int>(popup->actions().size());
      popup->close();
    }
  });
  QTest::mouseClick(arrow, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return hidden >= 0; }, test::BudgetMs(10)));
  EXPECT_GT(hidden, 0);
}

// A bar's text shows in the text's colour over the empty part and in the
// highlighted text's over the filled one, whichever side the bar fills
// from: Fusion drew it white on white in a right-to-left window.
TEST_F(ProgramStyle, ProgressBarTextShowsWhicheverSideTheBarFillsFrom) {
  TProgramStyle style(QStringLiteral("Fusion"));
  struct Case {
    Qt::LayoutDirection direction;
    bool inverted;
    int value;
    bool overFilled;  // the centred text lies over the filled part
  };
  const Case cases[] = {
      {Qt::LeftToRight, false, 30, false}, {Qt::LeftToRight, false, 70, true},
      {Qt::RightToLeft, false, 30, false}, {Qt::RightToLeft, false, 70, true},
      {Qt::LeftToRight, true, 30, false},  {Qt::RightToLeft, true, 70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " inverted " << c.inverted << " at " << c.value);
    QProgressBar bar;
    bar.setStyle(&style);
    bar.setLayoutDirection(c.direction);
    bar.setInvertedAppearance(c.inverted);
    bar.setRange(0, 100);
    bar.setValue(c.value);
    bar.resize(400, 24);
    const QImage with = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    bar.setTextVisible(false);
    const QImage without = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(with.size(), without.size());
    // The text's pixels: where the two pictures differ.
    int count = 0, darkest = 255, lightest = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x) {
        if (with.pixel(x, y) == without.pixel(x, y)) continue;
        ++count;
        darkest = std::min(darkest, qGray(with.pixel(x, y)));
        lightest = std::max(lightest, qGray(with.pixel(x, y)));
      }
    EXPECT_GT(count, 20) << "no text drawn";
    if (c.overFilled) {
      EXPECT_GT(lightest, 200) << "the highlighted text's colour over the filled part";
    } else {
      EXPECT_LT(darkest, 100) << "the text's colour over the empty part";
    }
  }
}

}  // namespace
}  // namespace qb
