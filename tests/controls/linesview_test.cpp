// The line view driven as a user reads a long preview: lines split as the
// memo splits them, only the lines in view laid out, selection by mouse and
// keys, copy through the owner's handler, caret and scroll reports, zoom.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "controls/linesview.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "texts/languages.h"
#include "texts/qt/flip_control.h"

namespace qb {
namespace {

// Drives one small view with synthetic keys, clicks and wheel turns, and reads the outcome from
// the clipboard, the caret and scroll signals, and the scroll bars. The fixture shows and focuses
// the view in a fixed font and size, and puts a marker text on the clipboard, so a test that still
// finds the marker knows the view wrote nothing. Mouse positions are computed from the view's
// current font and first visible line, so they stay right after a vertical scroll. Most expected
// texts follow from where the previous step left caret and selection, so the order of the steps
// matters.
class LinesViewTest : public test::GuiTest {
 protected:
  TLinesView view;
  void SetUp() override {
    QFont f("DejaVu Sans Mono");
    f.setPointSize(9);
    view.setFont(f);
    view.resize(240, 120);
    view.show();
    view.setFocus();
    QGuiApplication::clipboard()->setText(test::Q("before"));
  }
  static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
  // The middle of the gap before character col of a shown line.
  QPoint At(int shownLine, int col) {
    // Reads the font at each call, because the zoom test changes it. The prefix is cut in UTF-16
    // units, so col equals the character number only on lines without characters such as emoji.
    const QFontMetrics fm(view.font());
    const std::string_view line = view.Line(view.FirstVisibleLine() + shownLine);
    const QString prefix = test::Q(line).left(col);
    // Assumes a 4 px margin on both axes and a view scrolled fully to the left, since the
    // horizontal scroll position is not subtracted. Half a line height aims at the middle of the
    // row, away from its neighbours.
    return QPoint(4 + fm.horizontalAdvance(prefix), 4 + shownLine * view.LineHeight() + view.LineHeight() / 2);
  }
  static std::string Numbered(int n) {
    std::string text;
    // The break after the last line opens one more, empty line: Numbered(3) gives 4 lines.
    for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
};

TEST_F(LinesViewTest, LinesEndAtLfCrLfOrALoneCr) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A CR directly before an LF counts with it as one break, any other CR ends a line by itself.
  // "a\r\r\nb\n\n" is thus "a", an empty line, "b" and two empty lines, while LF followed by CR in
  // "x\n\ry" makes two breaks. Empty text still has one line.
  const Case cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n", {"a", ""}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\r\nb\n\n", {"a", "", "b", "", ""}},
      {"a\r", {"a", ""}},
      {"\n\r\n", {"", "", ""}},
      {"\r\r", {"", "", ""}},
      {"x\n\ry", {"x", "", "y"}},
      {"\xF0\x9F\x98\x80\tx", {"\xF0\x9F\x98\x80\tx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    view.SetText(c.text);
    // Asserted, so that a wrong count stops the case before the lines are compared one by one.
    ASSERT_EQ(view.LineCount(), static_cast<std::int64_t>(c.lines.size()));
    std::string joined;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(view.Line(static_cast<std::int64_t>(i)), c.lines[i]);
      joined += (i ? "\n" : "") + c.lines[i];
    }
    // Text() gives the lines back joined by LF alone, whatever break stood in the input: "a\r\nb"
    // returns as "a\nb".
    EXPECT_EQ(view.Text(), joined);
    // Indexes just outside the range on either side read as an empty line.
    EXPECT_EQ(view.Line(-1), "");
    EXPECT_EQ(view.Line(view.LineCount()), "");
  }
}

// A million lines: a paint lays out the lines in view and no more, at the
// top and after Ctrl + End, which shows the last line.
TEST_F(LinesViewTest, AMillionLinesPaintOnlyWhatIsInView) {
  view.SetText(Numbered(1000000));
  ASSERT_EQ(view.LineCount(), 1000001);
  // The division drops a partly shown line; the 2 leaves room for one cut off at the top and one
  // at the bottom.
  const int inView = view.viewport()->height() / view.LineHeight() + 2;
  test::Render(view);
  // Without this lower bound a view that painted nothing would pass the next check.
  EXPECT_GT(view.LinesPaintedLastTime(), 0);
  EXPECT_LE(view.LinesPaintedLastTime(), inView);
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_GT(view.FirstVisibleLine(), 999990);
  // The vertical bar counts in lines, and its maximum is the first visible line when the text is
  // scrolled to its end.
  EXPECT_EQ(view.verticalScrollBar()->maximum(), view.FirstVisibleLine());
  test::Render(view);
  EXPECT_LE(view.LinesPaintedLastTime(), inView);
  QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line 999999\n");
}

// A source that makes its lines when asked: the view asks only for those
// it draws or moves through; Select All and Copy leaves the whole text to
// the source, a smaller selection is copied from the lines.
TEST_F(LinesViewTest, ASourcesLinesAreAskedForOnlyAsTheyAreShown) {
  struct Source : TLineSource {
    std::int64_t count = 1000000, asked = 0, copies = 0;
    std::string line;
    std::int64_t LineCount() const override { return count; }
    // The returned view points into the one buffer that the next call overwrites, so a caller must
    // be done with a line, or have copied it, before asking for another.
    std::string_view Line(std::int64_t i) override {
      ++asked;
      line = i >= 0 && i < count ? "row " + std::to_string(i) : std::string();
      return line;
    }
    // The last row has the highest number, so no other row is longer.
    std::int64_t LongestLine() const override { return count - 1; }
    // Returns true without touching the clipboard; the marker text found there later proves that
    // the view did not write the text itself.
    bool CopyAll() override {
      ++copies;
      return true;
    }
  };
  auto owned = std::make_unique<Source>();
  // Taken before the move: the object stays at its address when ownership passes to the view, so
  // the counters can still be read.
  Source& source = *owned;
  view.SetSource(std::move(owned));
  const int inView = view.viewport()->height() / view.LineHeight() + 2;
  view.viewport()->repaint();
  EXPECT_EQ(view.LineCount(), source.count);
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  view.viewport()->repaint();
  int line = -1, pos = -1;
  view.CaretPosition(line, pos);
  EXPECT_EQ(line, source.count - 1);
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  // Two repaints and a jump to the end may ask for some lines repeatedly, but the number must
  // depend on the height of the view and not on the million rows.
  EXPECT_LT(source.asked, 20 * inView);

  // Starts the count again, so that the limit below covers Select All and Copy alone.
  source.asked = 0;
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(source.copies, 1);
  EXPECT_EQ(Clipboard(), "before");
  EXPECT_LT(source.asked, 20);

  // Drops the full selection and puts the caret behind "row 999999". Shift + Up and Shift + Home
  // then reach the start of the row before, so two whole rows are selected and CopyAll is not
  // called again.
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(source.copies, 1);
  EXPECT_EQ(Clipboard(), "row 999998\nrow 999999");
}

TEST_F(LinesViewTest, MouseAndKeysSelectWhatIsCopied) {
  view.SetText("first line\r\nsecond line\r\nthird");
  // Column 6 is the gap before "line" in the first line and the gap after "second" in the next, so
  // the drag selects "line", the break and "second".
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 6));
  QTest::mouseMove(view.viewport(), At(1, 6));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 6));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line\nsecond");

  // Shift + click extends from the caret; Shift + arrows go on from there.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(2, 2));
  // The anchor is still before "line" in the first row. The click ended after "th", and this key
  // adds the "i".
  QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line\nsecond line\nthi");

  // Column 8 lies inside the second word, which starts at column 7; the double click replaces the
  // old selection with that word.
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 8));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line");

  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), view.Text());

  // A click without Shift drops the selection: nothing more is copied.
  QGuiApplication::clipboard()->setText(test::Q("before"));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 1));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "before");
}

TEST_F(LinesViewTest, TheOwnersHandlerReplacesOrVetoesTheCopy) {
  view.SetText("selected text");
  int asked = 0;
  // The handler is asked before any text is filled in: it gets an empty string and permission to
  // copy, and what it stores goes to the clipboard instead of the selection.
  view.OnCopyToClipboard = [&](std::string& text, bool& canCopy) {
    ++asked;
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(canCopy);
    text = "from the handler";
  };
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "from the handler");

  view.OnCopyToClipboard = [&](std::string&, bool& canCopy) { canCopy = false; };
  QGuiApplication::clipboard()->setText(test::Q("before"));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "before");

  // The context menu's Copy takes the same way.
  view.OnCopyToClipboard = [](std::string& text, bool&) { text = "menu copy"; };
  bool triggered = false;
  test::GuardModal("the context menu");
  // Queued before the event is sent, because the menu holds up sendEvent until it closes; the
  // lambda runs while the menu is open.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A failure here leaves only the lambda; the check of triggered below then fails as well.
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String("edit-copy")) {
        a->trigger();
        triggered = true;
      }
    // Triggering the action by code does not close the menu, and sendEvent returns only when it is
    // gone.
    menu->close();
  });
  QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10), view.viewport()->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(view.viewport(), &ev);
  EXPECT_TRUE(triggered);
  EXPECT_EQ(Clipboard(), "menu copy");
  // Only the first handler counts, so one Ctrl + C asked it exactly once.
  EXPECT_EQ(asked, 1);
}

TEST_F(LinesViewTest, TheCaretIsReportedInLinesAndCharacters) {
  view.SetText("abc\r\n\xF0\x9F\x98\x80y\r\nz");
  QSignalSpy caret(&view, &TLinesView::OnCaretChange);
  QTest::keyClick(&view, Qt::Key_End);
  ASSERT_FALSE(caret.isEmpty());
  EXPECT_EQ(caret.last(), (QList<QVariant>{0, 3}));
  // An emoji is one character, not two UTF-16 units.
  QTest::keyClick(&view, Qt::Key_Down);
  // The caret comes from column 3, but this line has only two characters, so it stops at the end.
  // Counted in UTF-16 units the column would be 3.
  EXPECT_EQ(caret.last(), (QList<QVariant>{1, 2}));
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_EQ(caret.last(), (QList<QVariant>{1, 1}));
  // The first step passes the "y" and reaches the end of the line, the second crosses the break to
  // the start of the next.
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(caret.last(), (QList<QVariant>{2, 0}));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 2));
  EXPECT_EQ(caret.last(), (QList<QVariant>{0, 2}));
}

TEST_F(LinesViewTest, AScrollingKeyReportsTheFirstVisibleLineOnce) {
  view.SetText(Numbered(100));
  QSignalSpy first(&view, &TLinesView::OnFirstVisibleLineChange);
  QTest::keyClick(&view, Qt::Key_PageDown);
  ASSERT_EQ(first.count(), 1);
  EXPECT_GT(first.last().at(0).toInt(), 0);
  EXPECT_EQ(first.last().at(0).toInt(), view.FirstVisibleLine());
  // The caret moves but the view does not scroll, so nothing is reported.
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(first.count(), 1);
  // With the flag off, Page Down adds no report.
  view.DoFirstVisibleLineChangeNotificationOnKeyUp = false;
  QTest::keyClick(&view, Qt::Key_PageDown);
  EXPECT_EQ(first.count(), 1);
  // The wheel scrolls without Ctrl.
  const int before = view.FirstVisibleLine();
  // A negative delta turns the wheel towards the user; 120 is one notch in Qt's units.
  test::SendWheel(view.viewport(), -120);
  EXPECT_GT(view.FirstVisibleLine(), before);
}

TEST_F(LinesViewTest, CtrlWheelZoomsByOnePointDownToOne) {
  view.SetText(Numbered(3));
  QSignalSpy zoom(&view, &TLinesView::OnZoom);
  // A copy: changing f has no effect on the view until setFont hands it over.
  QFont f = view.font();
  f.setPointSize(10);
  view.setFont(f);
  const int height10 = view.LineHeight();
  test::SendWheel(view.viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(view.font().pointSize(), 11);
  EXPECT_GT(view.LineHeight(), height10);
  ASSERT_EQ(zoom.count(), 1);
  EXPECT_EQ(zoom.last().at(0).toInt(), 11);
  f.setPointSize(1);
  view.setFont(f);
  // Drops earlier reports, so the zero below speaks for the wheel turn at the smallest size.
  zoom.clear();
  test::SendWheel(view.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(view.font().pointSize(), 1);
  EXPECT_EQ(zoom.count(), 0);
  view.AllowFontSizeChangeWithMouseWheel = false;
  f.setPointSize(10);
  view.setFont(f);
  test::SendWheel(view.viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(view.font().pointSize(), 10);
  EXPECT_EQ(zoom.count(), 0);
}

// Long lines scroll sideways: the end of the longest line comes into view.
TEST_F(LinesViewTest, TheLongestLineCanBeScrolledTo) {
  // The long line stands between two short ones, so the scroll range cannot come from the first or
  // last line.
  view.SetText("short\n" + std::string(200, 'w') + "\nshort");
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 0));
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_GT(view.horizontalScrollBar()->value(), 0);
  // The caret rectangle is in viewport coordinates: a value between 0 and the width means the
  // caret was scrolled into view.
  const QRect caret = view.CursorRect();
  EXPECT_GE(caret.x(), 0);
  EXPECT_LE(caret.x(), view.viewport()->width());
}

// Mirrored, the lines end at the right edge; the ink is on that side.
TEST_F(LinesViewTest, RightToLeftLinesStartAtTheRightEdge) {
  // Both lines are far narrower than half the view, so their ink fits into one half.
  view.SetText("ab\nabc");
  ASSERT_TRUE(FlipControlForLanguage(&view, kLangAR));
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_GT(view.CursorRect().x(), view.viewport()->width() / 2);
  // Grabs the viewport alone, which keeps the scroll bars out of the count of dark pixels.
  const QImage img = view.viewport()->grab().toImage();
  int leftInk = 0, rightInk = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) (x < img.width() / 2 ? leftInk : rightInk)++;
  EXPECT_GT(rightInk, 0);
  EXPECT_EQ(leftInk, 0);
  ASSERT_TRUE(FlipControlForLanguage(&view, kLangEN));
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_LT(view.CursorRect().x(), view.viewport()->width() / 2);
}

}  // namespace
}  // namespace qb
