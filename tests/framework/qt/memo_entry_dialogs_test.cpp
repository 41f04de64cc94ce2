/*
 * Exercises a memo window that reports its text through a callback, and an entry dialog that is
 * built from control descriptions and hands all values back as strings. Neither blocks the test:
 * the window is open when the call returns, the test works its child widgets by object name, and
 * the result arrives in the callback. Both windows free themselves by deferred deletion after
 * closing, which the tests send by hand before they check that the window is gone.
 */
#include "framework/qt/memo_entry_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "tests/support/gui.h"
#include "texts/text_table.h"

namespace qb {
namespace {

class MemoEntryDialogs : public test::GuiTest {
 protected:
  // The tests compare English captions such as "Edit" and "Options".
  void SetUp() override { LoadLanguage(0); }
};

// Typing "er" gives one report per key, "olde" and "older". Discard then sends the starting text
// as a third report, so the receiver gets the old value back without having kept it.
TEST_F(MemoEntryDialogs, MemoReportsLiveAndDiscardRestoresAndFrees) {
  std::vector<std::string> changes;
  QPointer<QWidget> w = ShowSettingsContainerMemoDialog(
      4, "", "old", "", 0, [&](std::int32_t id, const std::string& t) {
        EXPECT_EQ(id, 4);
        changes.push_back(t);
      });
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Edit");
  auto* memo = w->findChild<TAdvancedMemo*>("memo");
  EXPECT_EQ(memo->font().pointSize(), QApplication::font().pointSize());  // size 0 keeps it
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, "er");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes.back(), "older");
  QTest::mouseClick(w->findChild<QPushButton*>("discard"), Qt::LeftButton);
  EXPECT_EQ(changes.back(), "old");
  EXPECT_EQ(changes.size(), 3u);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);  // freed, not hidden
}

TEST_F(MemoEntryDialogs, MemoOkAndFont) {
  std::string last;
  QPointer<QWidget> w = ShowSettingsContainerMemoDialog(
      1, "Title", "a", "Monospace", 15, [&](std::int32_t, const std::string& t) { last = t; });
  EXPECT_EQ(w->windowTitle(), "Title");
  auto* memo = w->findChild<TAdvancedMemo*>("memo");
  EXPECT_EQ(memo->font().pointSize(), 15);
  // Only the text held after "ok" is checked, so it makes no difference how many reports led to
  // it.
  memo->SetText("b");
  QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
  EXPECT_EQ(last, "b");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

// Entries are named by their position from 0, so "entry2" is "Sub". The two check boxes of kind 2
// share one "Options" label, and the values come back in the order in which they were described.
TEST_F(MemoEntryDialogs, EntryDialogBuildsAndReadsBack) {
  auto d = std::make_unique<TSettingsContainerVirtualListViewDialog>();
  d->StrCaption = "Entry";
  d->AddControlDescription(0, "Notes", "n");
  d->AddControlDescription(1, "Name", "x");
  d->AddControlDescription(2, "Sub", "true");
  d->AddControlDescription(2, "Deep", "1");
  bool accepted = false;
  TStrArray got;
  int calls = 0;
  d->OnClose = [&](bool ok, const TStrArray& v) {
    accepted = ok;
    got = v;
    ++calls;
  };
  ASSERT_TRUE(d->Execute());
  QPointer<QWidget> w = d->Window();
  EXPECT_EQ(w->windowTitle(), "Entry");
  int optionLabels = 0;
  for (auto* l : w->findChildren<QLabel*>()) optionLabels += l->text() == "Options";
  EXPECT_EQ(optionLabels, 1);
  auto boxes = w->findChildren<TCheckBoxML*>();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_FALSE(w->findChild<QCheckBox*>("entry2")->isChecked());  // "true" is not "1"
  EXPECT_TRUE(w->findChild<QCheckBox*>("entry3")->isChecked());
  auto* edit = w->findChild<TAdvancedEdit*>("entry1");
  edit->setFocus();
  // Moves the cursor without selecting, so the typed "yz" follows the "x" instead of replacing it.
  edit->end(false);
  QTest::keyClicks(edit, "yz");
  QTest::mouseClick(w->findChild<QCheckBox*>("entry2"), Qt::LeftButton);
  QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(got, (TStrArray{"n", "xyz", "1", "1"}));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

// The cancel button and the title bar must both report exactly once, and as not accepted.
TEST_F(MemoEntryDialogs, EntryDialogCancelAndTitleBarClose) {
  for (bool byButton : {true, false}) {
    TSettingsContainerVirtualListViewDialog d;
    d.AddControlDescription(1, "Name", "x");
    // Starts as true, so that only the callback can make it false.
    bool accepted = true;
    int calls = 0;
    d.OnClose = [&](bool ok, const TStrArray&) {
      accepted = ok;
      ++calls;
    };
    d.Execute();
    if (byButton) {
      QTest::mouseClick(d.Window()->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    } else {
      d.Window()->close();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(accepted);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dialog object outlives its window here and must no longer point to it.
    EXPECT_EQ(d.Window(), nullptr);
  }
}

}  // namespace
}  // namespace qb
