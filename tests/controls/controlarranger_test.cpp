// The arranger's cursor arithmetic with a fixed-advance measurer, the
// layout helpers, and a page built by the arranger that the user clicks.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "controls/controlarranger.h"
#include "controls/controlhelpers.h"
#include "controls/types.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Lets an arranger place plain widgets and checks the exact positions and widths, then does the
// same for the free layout helpers. The measurer's fixed 5 px per character makes caption widths
// simple arithmetic, independent of installed fonts; the tests that use real fonts compare
// relations instead. The arranger keeps a cursor and the last placed control, so expected numbers
// build on the calls before them, and an added call shifts the later ones. The page owns the
// widgets and has no layout that could move them again.
class ControlArrangerTest : public test::GuiTest {
 protected:
  QWidget page;
  test::FixedAdvanceMeasurer m5{5, 16};  // 5 px a character: "ABCDEF" is 30 px
  QWidget* Box(int w, int h) {
    auto* c = new QWidget(&page);
    c->resize(w, h);
    return c;
  }
};

TEST_F(ControlArrangerTest, ControlsGoBelowEachOtherAndRowsCentreOnTheTallest) {
  TControlArranger a(m5);
  a.SetPosition(0, 0);
  QWidget* first = Box(100, 21);
  QWidget* second = Box(100, 21);
  a.PlaceControl(first);
  a.PlaceControl(second);
  EXPECT_EQ(first->pos(), QPoint(0, 0));
  // 21 high plus a gap of 7 gives 28; the next free top is then 28 + 21 + 7 = 56.
  EXPECT_EQ(second->pos(), QPoint(0, 28));
  EXPECT_EQ(a.GetNextTop(), 56);

  QWidget* edit = Box(120, 21);
  QWidget* button = Box(75, 25);
  // The null entry is skipped. The row is as high as the button, 25, so the edit sits (25 - 21) /
  // 2 = 2 lower, at 58, and the button starts at 120 + 7 = 127.
  a.PlaceRow({edit, button, nullptr});
  EXPECT_EQ(edit->pos(), QPoint(0, 58));
  EXPECT_EQ(button->pos(), QPoint(127, 56));
  EXPECT_EQ(a.GetNextTop(), 56 + 25 + 7);

  a.AddSpacing();
  // Placing the row left the cursor at the row's top, 56, and the spacing of 18 is added to that,
  // not to GetNextTop(). Half and a third of 18 then add 9 and 6.
  EXPECT_EQ(a.Top(), 74);
  a.AddHalfSpacing();
  a.AddThirdSpacing();
  EXPECT_EQ(a.Top(), 74 + 9 + 6);
}

TEST_F(ControlArrangerTest, BesideStepsAndResetLeftKeepTheRow) {
  TControlArranger a(m5);
  a.SetStartPosition(10, 5);
  a.ResetPosition();
  QWidget* label = Box(60, 15);
  QWidget* edit = Box(80, 21);
  QWidget* below = Box(50, 21);
  a.PlaceControlRight(label);  // nothing placed yet: at the cursor
  a.PlaceControlRight(edit);
  EXPECT_EQ(label->pos(), QPoint(10, 5));
  // 10 + 60 + 7 = 77, at the same top as the label.
  EXPECT_EQ(edit->pos(), QPoint(77, 5));
  a.ResetLeft();
  a.PlaceControl(below);  // below the row: the last height was kept
  // The height used is the edit's 21, from the control placed last, not the label's 15.
  EXPECT_EQ(below->pos(), QPoint(10, 5 + 21 + 7));

  QWidget* r1 = Box(30, 10);
  QWidget* r2 = Box(30, 20);
  a.PlaceRowRight({r1, r2});
  // The row starts to the right of the control below, at its top 33. r1 is 10 high in a row of 20
  // and so is moved down by 5.
  EXPECT_EQ(r1->pos(), QPoint(10 + 50 + 7, 33 + 5));
  EXPECT_EQ(r2->pos(), QPoint(10 + 50 + 7 + 37, 33));
}

TEST_F(ControlArrangerTest, ButtonsFitTheirCaptions) {
  TControlArranger a(m5);
  auto* narrow = new QPushButton(test::Q("ABCDEF"), &page);        // 30 px caption
  auto* wide = new QPushButton(test::Q("ABCDEFGHIJKL"), &page);    // 60 px
  auto* mnemonic = new QPushButton(test::Q("&ABCDEFGHIJKL"), &page);
  a.FitButtonWidth(narrow);
  a.FitButtonWidth(wide);
  a.FitButtonWidth(mnemonic);
  // A 30 px caption falls under the smallest width, 75, while 60 px becomes 86. The "&" of the
  // mnemonic is not drawn and must not be measured.
  EXPECT_EQ(narrow->width(), 75);
  EXPECT_EQ(wide->width(), 86);
  EXPECT_EQ(mnemonic->width(), 86);

  auto* check = new QCheckBox(test::Q("ABCDEFGHIJKL"), &page);
  check->resize(40, 20);
  // This helper only returns a width; the check box stays 40 wide.
  EXPECT_EQ(FitControlWidthToText(check, m5, 75, 13), 85);
  EXPECT_EQ(check->width(), 40);

  narrow->move(20, 3);
  wide->move(0, 50);
  a.LineUpButtons({narrow, nullptr, wide});
  // The first button stays where it is and the others are set beside it. Only x changes: wide
  // keeps its top of 50.
  EXPECT_EQ(wide->pos(), QPoint(20 + 75 + 7, 50));
}

TEST_F(ControlArrangerTest, StretchFillsTheParentOrTheScrollAreasViewport) {
  page.resize(300, 200);
  TControlArranger a(m5);
  a.SetPosition(10, 0);
  QWidget* c = Box(20, 20);
  a.StretchControl(c, true);
  // With true the left offset of 10 is kept free on the right as well: 300 - 2 * 10 = 280. With
  // false the control moves to 0 and takes the full width.
  EXPECT_EQ(c->geometry(), QRect(10, 0, 280, 20));
  a.StretchControl(c, false);
  EXPECT_EQ(c->geometry(), QRect(0, 0, 300, 20));

  QScrollArea area;
  area.resize(200, 100);
  auto* inner = new QWidget;
  inner->resize(200, 400);
  area.setWidget(inner);
  // The bar is always shown so that the viewport is certainly narrower than the 200 px inner
  // widget. The final check can then tell which of the two widths was used.
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area.show();
  auto* d = new QWidget(inner);
  a.StretchControl(d, false);
  EXPECT_EQ(d->width(), area.viewport()->width());
  EXPECT_LT(d->width(), 200);
}

TEST_F(ControlArrangerTest, HeightsTopsCentringAndStacking) {
  QWidget* a = Box(10, 10);
  QWidget* b = Box(10, 30);
  QWidget* hidden = Box(10, 50);
  a->move(0, 40);
  b->move(0, 20);
  EXPECT_EQ(GetMaxHeight({a, nullptr, b}), 30);
  EXPECT_EQ(GetMaxHeight({nullptr}), 0);
  EXPECT_EQ(GetMaxControlHeight({}), 0);
  EXPECT_EQ(GetMinControlTop({a, b, nullptr}), 20);
  // An empty list gives the largest int, the neutral start of a minimum search, so callers must
  // not use it as a position.
  EXPECT_EQ(GetMinControlTop({}), INT32_MAX);
  CenterControlsVertically({a, b, nullptr});
  // b is the tallest and keeps its top of 20; a is centred on it at 20 + (30 - 10) / 2 = 30.
  EXPECT_EQ(a->y(), 30);
  EXPECT_EQ(b->y(), 20);
  // The page is never shown, so isVisible() is false for all three boxes. Only the explicit hide()
  // marks this one to be left out, and a still has to be placed.
  hidden->hide();
  StackControlsVertically({b, hidden, nullptr, a});
  EXPECT_EQ(b->y(), 0);
  EXPECT_EQ(a->y(), 30);
}

TEST_F(ControlArrangerTest, SuperfluousSeparatorsAreHidden) {
  QMenu menu;
  QAction* item1 = menu.addAction(test::Q("one"));
  QAction* sep1 = menu.addSeparator();
  QAction* sep2 = menu.addSeparator();
  menu.addAction(test::Q("two"));
  QAction* sep3 = menu.addSeparator();
  // A separator stays if a visible item stands before it and another follows before the next kept
  // one: sep2 repeats sep1, and sep3 has nothing after it.
  HideSuperfluousMenuSeparators(&menu);
  EXPECT_TRUE(sep1->isVisible());
  EXPECT_FALSE(sep2->isVisible());
  EXPECT_FALSE(sep3->isVisible());

  // Hidden items before the first separator would leave it standing first;
  // a separator hidden before shows again once an item stands before it.
  item1->setVisible(false);
  HideSuperfluousMenuSeparators(&menu);
  EXPECT_FALSE(sep1->isVisible());
  EXPECT_FALSE(sep2->isVisible());
  EXPECT_FALSE(sep3->isVisible());
  menu.addAction(test::Q("three"));
  HideSuperfluousMenuSeparators(&menu);
  EXPECT_FALSE(sep1->isVisible());
  EXPECT_FALSE(sep2->isVisible());
  // Hidden by both earlier runs, yet shown now that it stands between "two" and "three": each run
  // decides afresh and does not take its own earlier hiding as given.
  EXPECT_TRUE(sep3->isVisible());
}

TEST_F(ControlArrangerTest, MonospaceFontMatchesTheReferenceOrIsMissing) {
  std::string name;
  int size = 0;
  // With no candidates to try, the name is the "no value" marker, but the size is still set, to
  // 12.
  GetMonospaceFont(&page, name, size, {});
  EXPECT_TRUE(IsNoValue(name));
  EXPECT_EQ(size, 12);

  GetMonospaceFont(&page, name, size);
  // Needs a usable monospace font on the machine; without one, the comparisons below would mean
  // nothing.
  ASSERT_FALSE(IsNoValue(name));
  EXPECT_GT(size, 0);
  QLineEdit edit(&page);
  ApplyMonospaceFont(&page, {&edit, nullptr});
  EXPECT_EQ(edit.font().family().toStdString(), name);
  EXPECT_EQ(edit.font().pointSize(), size);
}

// A small page as settings pages are built: the user clicks its check box
// and its button; a check set from code fires nothing yet stays connected.
TEST_F(ControlArrangerTest, ABuiltPageIsClickedByTheUser) {
  TControlArranger a;  // the application font
  page.resize(320, 200);
  auto* option = new QCheckBox(test::Q("Open file after creating"), &page);
  // Without a layout the check box has to be sized by hand before the arranger reads its height.
  option->adjustSize();
  auto* ok = new QPushButton(test::Q("OK"), &page);
  auto* cancel = new QPushButton(test::Q("Cancel"), &page);
  a.SetPosition(13, 13);
  a.PlaceControl(option);
  a.AddSpacing();
  a.PlaceButtonRow({ok, cancel});
  page.show();
  // The row sizes the buttons itself. Their exact widths depend on the application font, so only
  // the lower limit and the gap of 7 are checked.
  EXPECT_GE(ok->width(), 75);
  EXPECT_EQ(cancel->x(), ok->x() + ok->width() + 7);

  int handlerCalls = 0;
  QObject::connect(option, &QCheckBox::toggled, [&] { ++handlerCalls; });
  SetCheckedWithoutEvents(option, true);
  EXPECT_TRUE(option->isChecked());
  EXPECT_EQ(handlerCalls, 0);
  // Clicks near the left edge, on the check mark's square. The one handler call shows that the
  // silent change before it did not cut the connection.
  QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
  EXPECT_FALSE(option->isChecked());
  EXPECT_EQ(handlerCalls, 1);
  QSignalSpy clicked(ok, &QPushButton::clicked);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace qb
