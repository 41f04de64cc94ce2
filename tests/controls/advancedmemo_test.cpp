// The memo typed into, selected, copied and cut through QTest keys, its
// context menu, Ctrl + wheel zoom, and its caret and scroll reports.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "controls/advancedmemo.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "texts/languages.h"
#include "texts/qt/flip_control.h"

namespace qb {
namespace {

// Checks the memo by what a user would notice: the text, the system clipboard, the font size and
// the signals raised. Each test runs on a fresh fixture whose SetUp shows and focuses a small
// memo, then sends keys, clicks or wheel events straight to it. Signals are caught by a
// QSignalSpy, and copy handlers are plain callbacks assigned to the memo before the keys are sent.
// The system clipboard outlives a single memo, so it is the one state the tests share.
class AdvancedMemoTest : public test::GuiTest {
 protected:
  TAdvancedMemo memo;
  void SetUp() override {
    memo.resize(240, 120);
    memo.show();
    memo.setFocus();
    // A known text, so that a test can tell a clipboard left alone from one that was written.
    QGuiApplication::clipboard()->setText(test::Q("before"));
  }
  static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
  void SelectAll() { QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier); }
};

TEST_F(AdvancedMemoTest, TypingReportsTheCaretAsLineAndCharacter) {
  QSignalSpy caret(&memo, &TAdvancedMemo::OnCaretChange);
  QTest::keyClicks(&memo, "abc");
  ASSERT_FALSE(caret.isEmpty());
  EXPECT_EQ(caret.last(), (QList<QVariant>{0, 3}));
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClick(&memo, Qt::Key_End);
  QTest::keyClicks(&memo, "x");
  EXPECT_EQ(memo.Text(), "a\nbcx");
  EXPECT_EQ(caret.last(), (QList<QVariant>{1, 3}));

  // Characters, not UTF-16 units: an emoji is one.
  memo.SetText("\xF0\x9F\x98\x80y\r\nz");
  QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_End);
  // The emoji is two UTF-16 units, so a count of units would give 3 here instead of 2.
  EXPECT_EQ(caret.last(), (QList<QVariant>{0, 2}));
  QTest::keyClick(&memo, Qt::Key_Down);
  // The second line holds only "z", so the caret coming down from the longer line stops at its
  // end. The CR LF counts as a single line break.
  EXPECT_EQ(caret.last(), (QList<QVariant>{1, 1}));
}

TEST_F(AdvancedMemoTest, AClickReportsWhereTheCaretWentTo) {
  memo.SetText("first\nsecond");
  QSignalSpy caret(&memo, &TAdvancedMemo::OnCaretChange);
  // This cursor is never set on the memo. It only finds the pixel of a text position, so the click
  // alone moves the caret.
  QTextCursor target(memo.document());
  // "first" takes positions 0 to 4 and its line break 5, so "second" starts at 6.
  target.setPosition(6 + 2);  // "se|cond"
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, memo.cursorRect(target).center());
  ASSERT_FALSE(caret.isEmpty());
  EXPECT_EQ(caret.last(), (QList<QVariant>{1, 2}));
}

TEST_F(AdvancedMemoTest, CopyAndCutWithoutAHandlerUseTheSelection) {
  QTest::keyClicks(&memo, "hello");
  SelectAll();
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "hello");
  // Left drops the selection and goes to its start. Shift + End then marks "hello", and Shift +
  // Left takes the "o" out again.
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "hell");
  EXPECT_EQ(memo.Text(), "o");
}

// The clipboard holds exactly the handler's text: the normal copy must not
// put the selection over it, and a cut still deletes the selection.
TEST_F(AdvancedMemoTest, AHandlerTextReplacesTheSelectionOnTheClipboard) {
  int asked = 0;
  memo.OnCopyToClipboard = [&](std::string& text, bool& canCopy) {
    ++asked;
    // The handler gets an empty text, not the selection, and a canCopy that is already true.
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(canCopy);
    text = "from the handler";
  };
  QTest::keyClicks(&memo, "selected text");
  SelectAll();
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "from the handler");
  EXPECT_EQ(memo.Text(), "selected text");
  // Reset between the two steps, or the text left by the copy would let the cut pass without
  // having written anything.
  QGuiApplication::clipboard()->setText(test::Q("before"));
  QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "from the handler");
  EXPECT_EQ(memo.Text(), "");
  EXPECT_EQ(asked, 2);
}

TEST_F(AdvancedMemoTest, AVetoMakesCopyAndCutDoNothing) {
  // The veto must also keep the selected text in the document, since a cut that only skipped the
  // clipboard would lose it.
  memo.OnCopyToClipboard = [](std::string&, bool& canCopy) { canCopy = false; };
  QTest::keyClicks(&memo, "keep me");
  SelectAll();
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "before");
  EXPECT_EQ(memo.Text(), "keep me");
}

TEST_F(AdvancedMemoTest, TheContextMenuCopyGoesThroughTheHandler) {
  memo.OnCopyToClipboard = [](std::string& text, bool&) { text = "menu copy"; };
  QTest::keyClicks(&memo, "abc");
  SelectAll();
  bool triggered = false;
  test::GuardModal("the context menu");
  // The menu holds up sendEvent below while it is open, so the timer is set beforehand and fires
  // once the menu is the active popup.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String("edit-copy")) {
        a->trigger();
        triggered = true;
      }
    // Triggering an action from code does not close the menu, and sendEvent returns only after it
    // closes.
    menu->close();
  });
  QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10), memo.viewport()->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(memo.viewport(), &ev);
  // An ASSERT inside the lambda leaves only the lambda, so this flag tells the test whether the
  // copy action was reached.
  EXPECT_TRUE(triggered);
  EXPECT_EQ(Clipboard(), "menu copy");
}

TEST_F(AdvancedMemoTest, CtrlWheelZoomsByOnePointDownToOne) {
  QSignalSpy zoom(&memo, &TAdvancedMemo::OnZoom);
  QFont f = memo.font();
  f.setPointSize(10);
  memo.setFont(f);
  test::SendWheel(memo.viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(memo.font().pointSize(), 11);
  ASSERT_EQ(zoom.count(), 1);
  // The signal carries the new size, not the step.
  EXPECT_EQ(zoom.last().at(0).toInt(), 11);
  test::SendWheel(memo.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(memo.font().pointSize(), 10);

  // One step down from 1 would be 0, which is no valid point size, so the font stays and no signal
  // is raised.
  f.setPointSize(1);
  memo.setFont(f);
  zoom.clear();
  test::SendWheel(memo.viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(memo.font().pointSize(), 1);
  EXPECT_EQ(zoom.count(), 0);

  // Zooming off: not even a read-only edit's own Ctrl + wheel zoom happens.
  memo.AllowFontSizeChangeWithMouseWheel = false;
  // Qt's text edit zooms by itself only while its text cannot be edited, so this case needs the
  // read-only state.
  memo.setReadOnly(true);
  f.setPointSize(10);
  memo.setFont(f);
  test::SendWheel(memo.viewport(), 120, Qt::ControlModifier);
  EXPECT_EQ(memo.font().pointSize(), 10);
  EXPECT_EQ(zoom.count(), 0);
}

TEST_F(AdvancedMemoTest, AScrollingKeyReportsTheFirstVisibleLineOnce) {
  std::string text;
  // A hundred lines are far more than 120 pixels can show, which leaves Page Down room to scroll.
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  memo.SetText(text);
  QSignalSpy first(&memo, &TAdvancedMemo::OnFirstVisibleLineChange);
  QTest::keyClick(&memo, Qt::Key_PageDown);
  ASSERT_EQ(first.count(), 1);
  EXPECT_GT(first.last().at(0).toInt(), 0);
  EXPECT_EQ(first.last().at(0).toInt(), memo.FirstVisibleLine());
  // The caret moves within the visible lines, so the first visible line stays and nothing is
  // reported.
  QTest::keyClick(&memo, Qt::Key_Right);
  EXPECT_EQ(first.count(), 1);
  memo.DoFirstVisibleLineChangeNotificationOnKeyUp = false;
  QTest::keyClick(&memo, Qt::Key_PageDown);
  EXPECT_EQ(first.count(), 1);
}

// Mirrored, the lines start at the right edge and read right to left.
TEST_F(AdvancedMemoTest, ArabicLinesStartAtTheRightEdge) {
  memo.SetText("\xD9\x81\xD8\xAA\xD8\xAD\nabc");
  ASSERT_TRUE(FlipControlForLanguage(&memo, kLangAR));
  const QTextOption option = memo.document()->defaultTextOption();
  EXPECT_EQ(option.textDirection(), Qt::RightToLeft);
  EXPECT_EQ(option.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
  // The caret stands behind the Latin "abc", whose letters still run left to right, so it is in
  // the right half only if the whole line moved there.
  EXPECT_GT(memo.cursorRect().x(), memo.viewport()->width() / 2);
  ASSERT_TRUE(FlipControlForLanguage(&memo, kLangEN));
  EXPECT_EQ(memo.document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

}  // namespace
}  // namespace qb
