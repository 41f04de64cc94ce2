// The dialogs built in code, driven as a user would: the test acts on the
// modal dialog from a zero timer once its event loop runs.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "controls/advancedmemo.h"
#include "controls/dialogs.h"
#include "controls/types.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"

namespace qb {
namespace {

class DialogsTest : public test::GuiTest {};

// Runs act on the modal dialog once it is shown; act must close it.
void OnModal(std::function<void(QWidget*)> act) {
  test::GuardModal("the dialog");
  // The call that opens the dialog blocks in its own event loop, so the action has to be queued
  // before that call; the timer fires once that loop turns. act is copied because OnModal has
  // returned by then. What act itself captures by reference stays valid, since the test is still
  // waiting inside the dialog call.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    // A failed ASSERT leaves only this lambda: act is then skipped and the test body goes on.
    ASSERT_NE(w, nullptr);
    act(w);
  });
}

template <class T>
T* Child(QWidget* w, const char* name) {
  // Gives nullptr when w has no such descendant; several tests use that to check that a control is
  // absent.
  return w->findChild<T*>(QLatin1String(name));
}

void Click(QWidget* w, const char* name) {
  auto* b = Child<QPushButton>(w, name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(DialogsTest, ShowStringQuotesShortTextAndShowsLongTextInAMemo) {
  // The two lengths sit on either side of the switch: 399 characters still go into the label, 400
  // into the memo.
  for (std::size_t len : {399u, 400u}) {
    const std::string text(len, 'x');
    bool memo = false;
    QString label;
    OnModal([&](QWidget* w) {
      memo = Child<TAdvancedMemo>(w, "memo") != nullptr;
      // The text is copied out here so that it can be compared after the dialog has closed.
      if (auto* l = Child<QLabel>(w, "message")) label = l->text();
      if (memo) {
        EXPECT_EQ(Child<TAdvancedMemo>(w, "memo")->Text(), text);
      }
      EXPECT_EQ(w->windowTitle(), QStringLiteral("String"));
      QTest::keyClick(w, Qt::Key_Escape);
    });
    ShowString(text);
    EXPECT_EQ(memo, len == 400) << len;
    if (len == 399) {
      // The quotes are part of the label, so 399 characters give a text of 401.
      EXPECT_EQ(label, QStringLiteral("\"%1\"").arg(QString(399, u'x')));
    }
  }
}

TEST_F(DialogsTest, MessageFormWidthFollowsTheLongestLine) {
  const QFontMetrics fm(QApplication::font());
  const std::string longLine(60, 'W');
  const int longWidth = fm.horizontalAdvance(QString::fromStdString(longLine));
  // Guards the second case: if the long line plus 50 were no wider than the 330 minimum, that case
  // would not show that the form grows.
  ASSERT_GT(longWidth + 50, 330);
  struct Case {
    std::string text;
    // Expected form width: 330 at the least, otherwise the widest line plus 50. The long line
    // stands between two short ones, so measuring just the first or last line would fail.
    int width;
  } cases[] = {{"short\nlines", 330}, {"a\n" + longLine + "\nb", longWidth + 50}};
  for (const auto& c : cases) {
    int width = 0, okRight = 0, okHeight = 0;
    OnModal([&](QWidget* w) {
      width = w->width();
      auto* ok = Child<QPushButton>(w, "ok");
      // QRect::right() is the last pixel inside, so 1 is added to get the edge. In a form 330
      // wide, a button with right() at 315 ends at 316, which is 330 - 14.
      okRight = ok->geometry().right() + 1;
      okHeight = ok->height();
      QTest::keyClick(w, Qt::Key_Return);
    });
    ShowMessageForm("Title", c.text, "OK");
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(okRight, c.width - 14);
    EXPECT_EQ(okHeight, 27);
  }
}

TEST_F(DialogsTest, InputEditCancelAndEscLeaveTheMarkerOkGivesTheText) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    // Cancel and Escape expect the marker while OK on an empty edit expects "", so a caller can
    // tell the two apart.
    std::string want;
  } cases[] = {
      {"cancel button", [](QWidget* w) { Click(w, "cancel"); }, kNoValueMarker},
      {"escape", [](QWidget* w) { QTest::keyClick(Child<QLineEdit>(w, "edit"), Qt::Key_Escape); }, kNoValueMarker},
      {"ok on empty",
       [](QWidget* w) {
         auto* e = Child<QLineEdit>(w, "edit");
         QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(e, Qt::Key_Delete);
         Click(w, "ok");
       },
       ""},
      {"typed and enter",
       [](QWidget* w) {
         auto* e = Child<QLineEdit>(w, "edit");
         // End drops a selection and puts the cursor after "default"; without it the "!" could
         // replace the text instead of extending it.
         QTest::keyClick(e, Qt::Key_End);
         QTest::keyClicks(e, "!");
         QTest::keyClick(e, Qt::Key_Return);
       },
       "default!"},
  };
  for (const auto& c : cases) {
    // No case expects "stale", so a dialog that left value untouched would fail in each of them.
    std::string value = "stale";
    OnModal(c.act);
    InputDialogEdit("Name", "New name:", "OK", "Cancel", "default", false, value);
    EXPECT_EQ(value, c.want) << c.name;
  }
}

TEST_F(DialogsTest, PasswordEditHidesTheText) {
  std::string value;
  OnModal([](QWidget* w) {
    auto* e = Child<QLineEdit>(w, "edit");
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    QTest::keyClicks(e, "pw");
    // The keypad's Enter, where the other tests press Return.
    QTest::keyClick(e, Qt::Key_Enter);
  });
  InputDialogEdit("Login", "Password:", "OK", "Cancel", "", true, value);
  EXPECT_EQ(value, "pw");
}

TEST_F(DialogsTest, ComboPreselectsTheFirstItemWhateverTheDefault) {
  std::string value;
  // Neither an item's index nor Qt's -1 for no selection, so a lambda that did not run shows up.
  int first = -2;
  OnModal([&](QWidget* w) {
    auto* c = Child<QComboBox>(w, "combo");
    first = c->currentIndex();
    // One step down from "alpha" gives "beta". Had the default "gamma" been preselected, Down on
    // the last item would have stayed there.
    QTest::keyClick(c, Qt::Key_Down);
    Click(w, "ok");
  });
  InputDialogComboBox("Pick", "Item:", "OK", "Cancel", "gamma", {"alpha", "beta", "gamma"}, value);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(value, "beta");
}

TEST_F(DialogsTest, ButtonsAtLeast85WideAndASingleOkAtTheRightMargin) {
  std::string value;
  QRect ok, cancel;
  int width = 0;
  OnModal([&](QWidget* w) {
    width = w->width();
    ok = Child<QPushButton>(w, "ok")->geometry();
    cancel = Child<QPushButton>(w, "cancel")->geometry();
    Click(w, "ok");
  });
  // One-letter captions keep the text narrow, so the widths checked below come from the minimum of
  // 85.
  InputDialogEdit("T", "P", "A", "B", "", false, value);
  EXPECT_EQ(ok.width(), 85);
  EXPECT_EQ(cancel.width(), 85);
  EXPECT_EQ(cancel.right() + 1, width - 14);
  // Ten pixels lie between the buttons. With a width of 400, cancel spans 301 to 386 and ok ends
  // at 291.
  EXPECT_EQ(ok.right() + 1 + 10, cancel.left());

  bool hasCancel = true;
  OnModal([&](QWidget* w) {
    width = w->width();
    ok = Child<QPushButton>(w, "ok")->geometry();
    hasCancel = Child<QPushButton>(w, "cancel") != nullptr;
    QTest::keyClick(w, Qt::Key_Return);
  });
  // An empty cancel caption leaves that button out, and ok takes its place at the right margin.
  InputDialogEdit("T", "P", "OK", "", "x", false, value);
  EXPECT_FALSE(hasCancel);
  EXPECT_EQ(ok.right() + 1, width - 14);
  EXPECT_EQ(value, "x");
}

TEST_F(DialogsTest, MemoDialogTakesTypedLinesAndResizes) {
  std::string value;
  OnModal([](QWidget* w) {
    auto* memo = Child<TAdvancedMemo>(w, "memo");
    EXPECT_EQ(memo->height(), 140);
    const QSize before = w->size();
    w->resize(before + QSize(100, 60));
    // The whole 60 pixels of added height go to the memo: 140 + 60.
    EXPECT_EQ(memo->height(), 200);
    EXPECT_EQ(Child<QPushButton>(w, "cancel")->geometry().right() + 1, w->width() - 14);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    // Return starts a new line in the memo instead of accepting the dialog, so the result is
    // "a\nb".
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    Click(w, "ok");
  });
  InputDialogMemo("Notes", "Text:", "OK", "Cancel", "a", value);
  EXPECT_EQ(value, "a\nb");
}

TEST_F(DialogsTest, QuestionAnswers) {
  const std::string cancel = "Cancel";
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    bool withCancel;
    int want;
  } cases[] = {
      {"yes", [](QWidget* w) { Click(w, "yes"); }, true, 6},
      {"no", [](QWidget* w) { Click(w, "no"); }, true, 7},
      {"cancel", [](QWidget* w) { Click(w, "cancel"); }, true, 2},
      {"escape with cancel", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, true, 2},
      {"escape without cancel", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, false, 7},
      {"enter is yes", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, false, 6},
  };
  for (const auto& c : cases) {
    OnModal([&](QWidget* w) {
      EXPECT_NE(qobject_cast<QMessageBox*>(w), nullptr);
      EXPECT_EQ(Child<QPushButton>(w, "cancel") != nullptr, c.withCancel) << c.name;
      c.act(w);
    });
    // The two-button form returns a bool, mapped here to 6 and 7 so that both forms share the want
    // column. Escape means cancel (2) where there is such a button and no (7) where there is none.
    const int got = c.withCancel ? ShowYesNoCancelDialog("Q", "Save?", "Yes", "No", cancel)
                                 : (ShowYesNoDialog("Q", "Save?", "Yes", "No") ? 6 : 7);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace qb
