// The font list box driven by keys, clicks and the wheel, and the font
// select dialog driven as a user would: type a name, filter, tick classes,
// "Advanced...", OK or Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/coloredit.h"
#include "controls/fontlistbox.h"
#include "controls/fontselectdialog.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Drives the font list box and the font dialog with real key, click and wheel events, then reads
// the result back through getters, signals or painted pixels. The list asks the fixture's callback
// for its row texts, and row heights stay 0 until a paint measures them, so tests grab the list
// before they rely on a height. Dialog tests queue their actions before the modal call, because
// that call returns only after those actions have closed the dialog.
class FontListBoxTest : public test::GuiTest {
 protected:
  TFontListBox list;
  std::string sample = "Sample";
  // Names end in the row's index, so no two rows share one: row 0 is "DejaVu Serif 0", row 1 is
  // "DejaVu Sans 1". The callback reads sample at the time of the call, so a test can change the
  // text after filling.
  void Fill(int count) {
    // Owner data must be on before the count is set, or the count stays 0.
    list.SetOwnerData(true);
    list.SetOnData([this](int i, std::string& name, std::string& text, std::string& sub) {
      name = i % 2 ? "DejaVu Sans" : "DejaVu Serif";
      name += " " + std::to_string(i);
      text = sample;
      sub = name;
    });
    list.SetCount(count);
  }
};

TEST_F(FontListBoxTest, CountNeedsOwnerDataAndSelectionColourFollowsTheBackground) {
  list.SetCount(5);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SelectionColor(), 0xFFEBD7);
  list.SetBackgroundColor(RGBToColor(128, 128, 128));
  // Without a highlight colour the selection is derived from the background, here 50 darker per
  // channel: 128 - 50 = 78.
  EXPECT_EQ(list.SelectionColor(), RGBToColor(78, 78, 78));
  list.SetBackgroundColor(clWhite);
  list.SetHighlightColor(RGBToColor(1, 2, 3));
  // A highlight colour set by the caller wins over the derived one.
  EXPECT_EQ(list.SelectionColor(), RGBToColor(1, 2, 3));
}

TEST_F(FontListBoxTest, SecondSampleLineAddsOneLineToTheRow) {
  Fill(3);
  list.resize(300, 300);
  list.show();
  QTest::qWait(1);
  list.grab();
  const int one = list.ItemHeight(0);
  EXPECT_GT(one, 16);
  // The carriage return and line feed together count as one break, so the row grows by one line,
  // not two.
  sample = "Line one\r\nLine two";
  list.SetSpacingBetweenItems(9);
  // Ending on the spacing of the first measurement keeps it out of the height difference below.
  list.SetSpacingBetweenItems(8);  // clears the heights
  list.grab();
  // Measured with the row's own name as the family, so any font substitution matches that of the
  // painted sample.
  const int line = QFontMetrics(QFont("DejaVu Serif 0")).boundingRect("Wg").height();
  EXPECT_EQ(list.ItemHeight(0) - one, line);
}

TEST_F(FontListBoxTest, KeyboardNavigationSelectsAndReportsNewNamesOnce) {
  Fill(40);
  list.resize(250, 200);
  list.show();
  list.grab();
  QSignalSpy selected(&list, &TFontListBox::OnSelectFont);
  struct Step {
    Qt::Key key;
    int index;
  };
  // The second Up is already at row 0: the index stays and no report may follow.
  const Step steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0},
                        {Qt::Key_End, 39}, {Qt::Key_Home, 0}};
  int reports = 0;
  for (const Step& s : steps) {
    const int before = list.ItemIndex();
    QTest::keyClick(&list, s.key);
    EXPECT_EQ(list.ItemIndex(), s.index) << s.key;
    if (s.index != before) ++reports;
    EXPECT_EQ(selected.count(), reports) << s.key;
    EXPECT_EQ(list.SelectedCount(), 1);
  }
  QTest::keyClick(&list, Qt::Key_PageDown);
  EXPECT_GT(list.ItemIndex(), 0);
  QTest::keyClick(&list, Qt::Key_End);
  // The view follows the selection: from the top row to row 39 there are at most ten rows.
  EXPECT_GE(list.TopIndex(), 30);
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list.SelectedCount(), 40);
}

TEST_F(FontListBoxTest, ClickSelectsAndCtrlWheelChangesTheSampleSize) {
  Fill(10);
  list.SetFontSize(12);
  list.resize(250, 300);
  list.show();
  list.grab();
  QSignalSpy selected(&list, &TFontListBox::OnSelectFont);
  // Three pixels below the first row's height falls inside row 1; with an unmeasured height of 0
  // it would hit row 0.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, list.ItemHeight(0) + 3));
  EXPECT_EQ(list.ItemIndex(), 1);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected[0][0].toString(), "DejaVu Sans 1");
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(20, 20), list.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &e);
  };
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(list.FontSize(), 13);
  wheel(60, Qt::ControlModifier);
  EXPECT_EQ(list.FontSize(), 13);  // half a notch waits
  wheel(60, Qt::ControlModifier);
  EXPECT_EQ(list.FontSize(), 14);
  // A full notch is 120, so -240 takes two steps back, from 14 to 12.
  wheel(-240, Qt::ControlModifier);
  EXPECT_EQ(list.FontSize(), 12);
}

// The sample and subtitle colours, the subtitle's family and size as the
// painted list shows them.
TEST_F(FontListBoxTest, SampleAndSubTitleTakeTheirColoursFamilyAndSize) {
  Fill(3);
  list.SetShowSubTitle(true);
  list.resize(300, 300);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, test::BudgetMs(10)));
  list.SetFontColor(RGBToColor(220, 0, 0));
  list.SetSubTitleFontColor(RGBToColor(0, 0, 220));
  EXPECT_EQ(list.FontColor(), RGBToColor(220, 0, 0));
  // The rightmost column in item 0 where a pixel leans to red (or blue);
  // -1 when none does.
  auto rightmostInk = [&](bool red) {
    // The grab has to come first, since it also measures the row whose height bounds the loop
    // below.
    const QImage img = list.viewport()->grab().toImage();
    int right = -1;
    for (int y = 0; y < list.ItemHeight(0); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        // Lean is how far one channel exceeds the other two: white and grey give 0, full red text
        // gives 220. The limit of 60 also drops faint edge pixels.
        const int lean = red ? c.red() - std::max(c.green(), c.blue()) : c.blue() - std::max(c.red(), c.green());
        if (lean > 60) right = std::max(right, x);
      }
    return right;
  };
  const QString sub = QStringLiteral("DejaVu Serif 0");
  const int defaultWidth = QFontMetrics(list.font()).horizontalAdvance(sub);
  EXPECT_GE(rightmostInk(true), 8);
  // The subtitle starts 8 pixels in; the tolerance covers the gap between a text's advance and its
  // last inked pixel.
  EXPECT_NEAR(rightmostInk(false), 8 + defaultWidth, 3);

  QFont mono = list.font();
  mono.setFamily(QStringLiteral("Liberation Mono"));
  const int monoWidth = QFontMetrics(mono).horizontalAdvance(sub);
  // The widths must differ by more than both tolerances of 3 together, or the old family could
  // pass for the new one.
  ASSERT_GT(std::abs(monoWidth - defaultWidth), 8);
  list.SetSubTitleFont("Liberation Mono");
  EXPECT_EQ(list.SubTitleFont(), "Liberation Mono");
  EXPECT_NEAR(rightmostInk(false), 8 + monoWidth, 3);

  const int before = list.ItemHeight(0);
  QFont big = mono;
  big.setPointSize(20);
  list.SetSubTitleFontSize(20);
  EXPECT_EQ(list.ItemHeight(0), 0);  // measured again
  list.viewport()->grab();
  // Sample and spacing are the same in both heights, so only the growth of the subtitle line
  // remains.
  EXPECT_EQ(list.ItemHeight(0) - before,
            QFontMetrics(big).boundingRect("Wg").height() - QFontMetrics(mono).boundingRect("Wg").height());
  EXPECT_NEAR(rightmostInk(false), 8 + QFontMetrics(big).horizontalAdvance(sub), 4);
}

class FontSelectDialogTest : public test::GuiTest {};

// Runs fn on the modal dialog once it is up.
void OnDialog(const std::function<void(QDialog*)>& fn) {
  test::GuardModal("the font dialog");
  // The zero timer fires inside the dialog's own event loop, so this must be called before the
  // dialog opens. The function has to close the dialog, and whatever it captures by reference must
  // live until then.
  QTimer::singleShot(0, [fn] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    fn(d);
  });
}

TEST_F(FontSelectDialogTest, TypedNameIsReturnedEvenWhenNotInstalled) {
  TFontSelectDialog dialog(true);
  EXPECT_EQ(dialog.InitialFont, "Arial");
  OnDialog([](QDialog* d) {
    auto* name = d->findChild<QLineEdit*>("FontName");
    // Selecting the old name first makes the typed text replace it.
    name->selectAll();
    QTest::keyClicks(name, "No Such Font");
    QTest::mouseClick(d->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.InitialFont, "No Such Font");
}

TEST_F(FontSelectDialogTest, AdvancedFilterAndClassesDriveTheListNotTheFocusedEdit) {
  TFontSelectDialog dialog(true);
  dialog.InitialFont = "DejaVu Sans";
  int all = 0, filtered = 0, fixedOff = 0;
  // False until the queued function has run, so a dialog that never came up fails the check.
  bool optionsShown = false;
  OnDialog([&](QDialog* d) {
    auto* list = d->findChild<TFontListBox*>("FontList");
    all = list->Count();
    const int width = d->width();
    QTest::mouseClick(d->findChild<QPushButton*>("Advanced"), Qt::LeftButton);
    optionsShown = d->findChild<QWidget*>("Options")->isVisible() && d->width() == width + 200;
    auto* filter = d->findChild<QLineEdit*>("Filter");
    QTest::keyClicks(filter, "dejavu");
    filtered = list->Count();
    const auto boxes = d->findChildren<QCheckBox*>();
    QCheckBox* fixed = nullptr;
    for (QCheckBox* b : boxes)
      if (b->text() == "Fixed Width") fixed = b;
    QTest::mouseClick(fixed, Qt::LeftButton);
    fixedOff = list->Count();
    // The name edit keeps its text while the list is browsed from it.
    auto* name = d->findChild<QLineEdit*>("FontName");
    name->setFocus();
    // The key goes to the list while the name edit holds the focus, so browsing must not depend on
    // the list being focused.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 0);
    QTest::mouseClick(d->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(optionsShown);
  // The two are equal where no other fonts are installed.
  EXPECT_GE(all, filtered);
  // Two matches leave at least one row for the Down key once the fixed width font is gone.
  EXPECT_GE(filtered, 2);
  EXPECT_EQ(fixedOff, filtered - 1);  // DejaVu Sans Mono
  // Browsing moved the list's selection, yet Cancel leaves the caller's font as it was.
  EXPECT_EQ(dialog.InitialFont, "DejaVu Sans");
}

TEST_F(FontSelectDialogTest, WithoutAdvancedTheOptionsCannotBeReached) {
  TFontSelectDialog dialog(false);
  bool hidden = false;
  OnDialog([&](QDialog* d) {
    hidden = !d->findChild<QPushButton*>("Advanced")->isVisible() && !d->findChild<QWidget*>("Options")->isVisible();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(hidden);
}

TEST_F(FontSelectDialogTest, FontNameEditOpensTheDialogAndCancelKeepsTheName) {
  TFontNameEditSpr edit;
  edit.SetFontName("DejaVu Serif");
  edit.show();
  bool opened = false;
  OnDialog([&](QDialog* d) {
    opened = d->findChild<QLineEdit*>("FontName")->text() == "DejaVu Serif";
    // This differs from the original name, so a Cancel that still copied the text back would show
    // up below.
    d->findChild<QLineEdit*>("FontName")->setText("Other");
    QTest::mouseClick(d->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
  });
  // The click blocks until the dialog closes, so the results can be checked right after it.
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(edit.FontName(), "DejaVu Serif");
}

}  // namespace
}  // namespace qb
