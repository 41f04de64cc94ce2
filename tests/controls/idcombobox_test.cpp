// ID combo box, its variant with an edit, the text-ID combo box and the
// font style box: ids, sorting, deleting, and the events a user's choice
// raises (setters raise none).
#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "controls/idcombobox.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"
#include "tests/controls/open_list.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Builds small combo boxes, changes them through setters or through synthesized keys and list
// clicks, and compares index, ids, shown text and raised events after each step. Where a box has
// both signals, EventLog records them as a string; where only the change matters, a local counter
// does. The steps of a test build on each other, so the selection left by one is the starting
// point of the next. Boxes are shown and focused before keys are sent to them.
class IDComboBoxTest : public test::GuiTest {};

// Both signals of a user's choice, in order.
struct EventLog {
  // Takes a box type that has both signals with these arguments. The lambdas hold this, so the log
  // has to stay at its address while the box can still signal.
  template <class Box>
  explicit EventLog(Box* box) {
    QObject::connect(box, &Box::OnSelectionChange, [this](const QString& s, int i) {
      // One letter per signal lets a single comparison check both order and count: two choices
      // read "SCSC".
      order += "S";
      lastStr = s.toStdString();
      lastInt = i;
    });
    QObject::connect(box, &Box::OnChange, [this] { order += "C"; });
  }
  std::string order;
  std::string lastStr;
  int lastInt = -99;
};

TEST_F(IDComboBoxTest, FreshBoxHasNoSelectionAndTheEmptyStringIdIsSelectable) {
  TIDComboBox box;
  EventLog log(&box);
  box.AddItem("none", "", 0);
  box.AddItem("one", "one", 1);
  // A plain QComboBox would select the first item added to it; this box has to stay at -1.
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(box.SelectedIntId(), -1);
  // No selection needs its own string value, because "" is the real id of entry 0.
  EXPECT_TRUE(IsNoValue(box.SelectedStrId()));
  box.SetSelectedStrId("");
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(box.SelectedIntId(), 0);
  box.SetSelectedIntId(42);  // unknown: nothing changes
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(box.SelectedStrId(), "");
  box.SetSelectedIntId(1);
  EXPECT_EQ(box.SelectedStrId(), "one");
  // "one" is selected here, so selecting the first item and clearing both change the selection,
  // and the log must still be empty.
  box.SetSorted(true);
  box.SelectFirstItem();
  box.ClearItems();
  EXPECT_EQ(log.order, "");
}

TEST_F(IDComboBoxTest, SortsUpperCasedWithoutAccentsByBytes) {
  TIDComboBox box;
  // Count() is read before the item is added, so the integer ids 0 to 3 record the insertion
  // order; "apple" gets 1.
  for (const char* s : {"Éclair", "apple", "Zebra", "_x"}) box.AddItem(s, s, static_cast<int>(box.Count()));
  box.SetSelectedStrId("Zebra");
  box.SetSorted(true);
  std::vector<std::string> shown;
  for (int i = 0; i < box.count(); ++i) shown.push_back(box.itemText(i).toStdString());
  // The keys compare as APPLE, ECLAIR, ZEBRA, _X. The underscore is byte 0x5F, after Z at 0x5A,
  // but it would come before a lower-case a at 0x61.
  EXPECT_EQ(shown, (std::vector<std::string>{"apple", "Éclair", "Zebra", "_x"}));
  EXPECT_EQ(box.currentText(), QStringLiteral("Zebra"));
  EXPECT_EQ(box.IndexOfStrId("apple"), 0);
  EXPECT_EQ(box.GetItemIntId(0), 1);
  // Added later: stays at the end until Sorted is set again.
  box.AddItem("Banana", "b", 9);
  EXPECT_EQ(box.itemText(4), QStringLiteral("Banana"));
  // Setting the same value again is not skipped: it sorts anew and puts BANANA between APPLE and
  // ECLAIR.
  box.SetSorted(true);
  EXPECT_EQ(box.itemText(1), QStringLiteral("Banana"));
}

TEST_F(IDComboBoxTest, DeletingReselectsAndRaisesTheEvents) {
  TIDComboBox box;
  EventLog log(&box);
  box.AddItem("a", "a", 1);
  box.AddItem("b", "b", 2);
  box.AddItem("c", "c", 3);
  box.SetSelectedIntId(3);
  // The selected entry is the last one, so the selection falls back from index 2 to 1. This raises
  // both events although no user acted.
  EXPECT_TRUE(box.DeleteItem(2));
  EXPECT_EQ(log.order, "SC");
  EXPECT_EQ(box.currentIndex(), 1);
  EXPECT_EQ(box.SelectedIntId(), 2);
  EXPECT_EQ(log.lastStr, "b");
  EXPECT_FALSE(box.DeleteItem(5));
  // Both ids are given. Removing "a" shifts the selected "b" from index 1 to 0, so the
  // DeleteItem(0) below removes the selected entry.
  EXPECT_TRUE(box.DeleteItemByID("a", 1));
  EXPECT_EQ(box.SelectedStrId(), "b");
  log.order.clear();
  // With nothing left to reselect, the box returns to -1 and no event is raised.
  EXPECT_TRUE(box.DeleteItem(0));
  EXPECT_EQ(log.order, "");
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(box.SelectedIntId(), -1);
}

TEST_F(IDComboBoxTest, SetItemTextOnTheSelectedEntryChangesTheEdit) {
  TIDComboBox box;
  box.SetAllowEditing(true);
  box.AddItem("old", "k", 7);
  box.AddItemByTextID(12, "t", 8);
  EXPECT_EQ(box.itemText(1), QString());
  EXPECT_EQ(box.GetItemTextID(1), 12);
  // Only entries 0 and 1 exist; an index outside them gives -1.
  EXPECT_EQ(box.GetItemTextID(4), -1);
  box.SetSelectedIntId(7);
  box.SetItemText(0, "new");
  // In an editable box currentText() reads the line edit, so this shows that the edit followed the
  // entry.
  EXPECT_EQ(box.currentText(), QStringLiteral("new"));
  EXPECT_EQ(box.GetItemCaption(0), "new");
  EXPECT_EQ(box.SelectedStrId(), "k");
}

TEST_F(IDComboBoxTest, ArrowKeysAndAClickInTheListRaiseSelectionThenChange) {
  TIDComboBox box;
  EventLog log(&box);
  box.AddItem("first", "f", 1);
  box.AddItem("second", "s", 2);
  box.AddItem("third", "t", 3);
  box.show();
  box.setFocus();
  // From no selection, Down lands on the first entry, not the second.
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(log.order, "SC");
  EXPECT_EQ(box.SelectedIntId(), 1);
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(box.SelectedStrId(), "s");
  test::ClickInOpenList(&box, 2);
  EXPECT_EQ(log.order, "SCSCSC");
  EXPECT_EQ(box.SelectedIntId(), 3);
  EXPECT_EQ(log.lastStr, "t");
}

TEST_F(IDComboBoxTest, WithEditTypedValueJoinsTheStringId) {
  TIDComboBoxWithEdit box;
  int changes = 0;
  QObject::connect(&box, &TIDComboBoxWithEdit::OnChange, [&] { ++changes; });
  box.AddItem("Comma", "comma", 1, false);
  // The last argument lets the entry take a typed value; its string id is then the prefix for that
  // value.
  box.AddItem("Custom:", "customstr-", 2, true);
  box.show();
  EXPECT_EQ(box.List()->currentIndex(), -1);
  EXPECT_FALSE(box.Edit()->isVisible());
  test::ClickInOpenList(box.List(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(box.Edit()->isVisible());
  EXPECT_EQ(box.SelectedStrId(), "customstr-");
  // Each key typed is a change of its own: 1 + 2 = 3.
  QTest::keyClicks(box.Edit(), ";|");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(box.SelectedStrId(), "customstr-;|");
  // Another entry hides the edit; back again, the typed value returns.
  box.List()->setFocus();
  QTest::keyClick(box.List(), Qt::Key_Up);
  EXPECT_EQ(box.SelectedStrId(), "comma");
  EXPECT_FALSE(box.Edit()->isVisible());
  // Putting the kept text back into the edit adds no change beyond the choice itself, so two arrow
  // keys take the count from 3 to 5.
  QTest::keyClick(box.List(), Qt::Key_Down);
  EXPECT_EQ(box.Edit()->text(), QStringLiteral(";|"));
  EXPECT_EQ(box.SelectedStrId(), "customstr-;|");
  EXPECT_EQ(changes, 5);
  // Setters: case-insensitive prefix match, no events.
  box.SetSelectedStrId("comma");
  box.SetSelectedStrId("CUSTOMSTR-abc");
  EXPECT_EQ(box.List()->currentIndex(), 1);
  EXPECT_EQ(box.Edit()->text(), QStringLiteral("abc"));
  EXPECT_TRUE(box.Edit()->isVisible());
  // The setter fills only the edit; the value kept in the entry is still the one typed earlier.
  EXPECT_EQ(box.Item(1).CustomValue, ";|");
  box.SetCaseSensitiveStrIds(true);
  EXPECT_EQ(box.IndexOfStrId("CUSTOMSTR-x"), -1);
  EXPECT_EQ(changes, 5);
}

TEST_F(IDComboBoxTest, SprBoxShowsTextsByIdAndChecksTheTable) {
  // The text table is shared by the whole process, so it is emptied here and English is loaded
  // again at the end.
  SprTexts.clear();
  TComboBoxSpr box;
  EventLog log(&box);
  EXPECT_EQ(box.maxVisibleItems(), 12);
  box.AddItemProgText(80, "txt", 0);
  box.AddItem(-1, "Literal", "lit", 1);
  // An ID beyond the table has to show an empty text, before and after a language is loaded.
  box.AddItem(5000, "", "far", 2);
  box.AddItem(-1, "Twin", "twin", 1);
  EXPECT_EQ(box.itemText(0), QString());  // no language loaded yet
  EXPECT_EQ(box.currentIndex(), -1);
  InstallProgramTexts();
  LoadLanguage(kLangEN);
  box.UpdateLanguage();
  EXPECT_EQ(box.itemText(0), QString::fromStdString(SprText(988)));
  EXPECT_FALSE(box.itemText(0).isEmpty());
  EXPECT_EQ(box.itemText(1), QStringLiteral("Literal"));
  EXPECT_EQ(box.itemText(2), QString());
  LoadLanguage(kLangDE);
  box.UpdateLanguage();
  EXPECT_EQ(box.itemText(0), QString::fromStdString(SprText(988)));
  EXPECT_EQ(box.itemText(1), QStringLiteral("Literal"));
  // Setters: first match, nothing fired, current value skipped.
  box.SetSelectedIntId(1);
  EXPECT_EQ(box.currentIndex(), 1);
  // This moves the index behind the setter's back. The next call compares with the remembered id
  // 1, finds it equal and leaves the index at 0.
  box.setCurrentIndex(0);
  box.SetSelectedIntId(1);
  EXPECT_EQ(box.currentIndex(), 0);
  box.SetSelectedStrId("far");
  EXPECT_EQ(box.SelectedIntId(), 2);
  EXPECT_EQ(log.order, "");
  box.show();
  box.setFocus();
  // Down goes from index 2 to 3. "Twin" shares integer id 1 with "Literal", so the string id tells
  // which one was chosen.
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(log.order, "SC");
  EXPECT_EQ(log.lastStr, "twin");
  test::ClickInOpenList(&box, 0);
  EXPECT_EQ(log.order, "SCSC");
  EXPECT_EQ(box.SelectedStrId(), "txt");
  LoadLanguage(kLangEN);
}

TEST_F(IDComboBoxTest, FontStyleWords) {
  TFontStyleComboBox box;
  int changes = 0;
  QObject::connect(&box, &TFontStyleComboBox::OnChange, [&] { ++changes; });
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(box.count(), 4);
  struct Case {
    const char* word;
    int index;
  } words[] = {{"bold-italic", 3}, {"Bold", 0}, {"italic", 2}, {"", 0}, {"bold", 1}};
  // The unknown words "Bold" and "" follow index 3 and 2, so their fallback to 0 is a visible
  // change. Matching is case-sensitive.
  for (const auto& c : words) {
    box.SetFontStyleTypeAsString(c.word);
    EXPECT_EQ(box.currentIndex(), c.index) << c.word;
  }
  // The loop ends on index 1, so the fallback for a number outside 0 to 3 is visible too.
  box.SetFontStyleTypeAsInt(7);
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(box.FontStyleTypeAsString(), "regular");
  EXPECT_EQ(changes, 0);
  box.show();
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box.FontStyleType(), fstBold);
  EXPECT_EQ(box.FontStyleTypeAsInt(), 1);
  test::ClickInOpenList(&box, 3);
  EXPECT_EQ(box.FontStyleTypeAsString(), "bold-italic");
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace qb
