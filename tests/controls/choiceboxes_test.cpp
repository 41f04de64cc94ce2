// The choice boxes over fixed value sets: their entries, their setters
// (which raise nothing) and the user's choice by keys and by a click in the
// open list (one OnSelectionChange, then one OnChange).
#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <climits>

#include "controls/choiceboxes.h"
#include "core/codepages.h"
#include "core/textfile.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"
#include "tests/controls/open_list.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Exercises each choice box through its setters and then through typed keys or clicks in the open
// list, checking the value, the shown entry and the signals. Log turns the signals into letters,
// so one string comparison covers their number and order, and an empty log proves that the setters
// before it were silent. The loaded language is state shared by the whole program: some tests
// switch it, and SetUp returns it to English before each one. Entries do not follow a new language
// or caption function by themselves in these tests; RefreshItems is called after each such change.
class ChoiceBoxesTest : public test::GuiTest {
 protected:
  void SetUp() override { LoadLanguage(kLangEN); }
};

// Collects the entries in list order, so that a whole list can be compared at once.
std::vector<std::string> Texts(const QComboBox& box) {
  std::vector<std::string> out;
  for (int i = 0; i < box.count(); ++i) out.push_back(box.itemText(i).toStdString());
  return out;
}

// "SC" per user choice; setters must add nothing.
template <class Box>
std::string* Log(Box* box) {
  // The string belongs to the box and is deleted when the box is destroyed, so the pointer may be
  // read only while the box lives.
  auto* log = new std::string;
  QObject::connect(box, &Box::destroyed, [log] { delete log; });
  // A box type without this signal still compiles here and logs only "C".
  if constexpr (requires { &Box::OnSelectionChange; })
    QObject::connect(box, &Box::OnSelectionChange, [log] { *log += "S"; });
  QObject::connect(box, &Box::OnChange, [log] { *log += "C"; });
  return log;
}

TEST_F(ChoiceBoxesTest, CodePageBoxEntriesAndSetters) {
  TCodePageComboBox box;
  auto* log = Log(&box);
  EXPECT_EQ(box.count(), 14);
  EXPECT_EQ(box.currentText(), QStringLiteral("UTF-8"));
  EXPECT_EQ(box.CodePage(), 65001);
  // The two switches put two entries, ids 2 and 3, in front of the others. UTF-8 moves down by two
  // places and must still be the chosen one.
  box.SetShowItems(true, true);
  EXPECT_EQ(box.count(), 16);
  EXPECT_EQ(box.IdAt(0), 2);
  EXPECT_EQ(box.IdAt(1), 3);
  EXPECT_EQ(box.currentText(), QStringLiteral("UTF-8"));
  // A code page that the box does not take leaves the value and the shown entry as they were, and
  // reports nothing.
  box.SetCodePage(54936);
  EXPECT_EQ(box.CodePage(), 65001);
  EXPECT_EQ(box.currentText(), QStringLiteral("UTF-8"));
  box.SetCodePageAsString("win1252");
  EXPECT_EQ(box.CodePage(), 1252);
  EXPECT_EQ(box.CodePageAsStrId(), "win1252");
  box.SetCaptionFunction(GetCodePageCaptionSpr);
  box.RefreshItems();
  EXPECT_EQ(box.currentText(), QStringLiteral("WIN-1252 (Western European)"));
  EXPECT_EQ(box.itemText(0).toStdString(), SprText(292));
  LoadLanguage(kLangDE);
  // The captions change with the language, so the position is what shows that the choice was kept.
  const int index = box.currentIndex();
  box.RefreshItems();
  EXPECT_EQ(box.currentIndex(), index);
  EXPECT_EQ(box.itemText(0).toStdString(), SprText(292));
  // Covers every setter and refresh so far, as none of them may raise a signal.
  EXPECT_EQ(*log, "");
  box.show();
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(*log, "SC");
  EXPECT_EQ(box.CodePage(), box.IdAt(index + 1));
  // The last of the 16 entries, counted from 0.
  test::ClickInOpenList(&box, 15);
  EXPECT_EQ(*log, "SCSC");
  EXPECT_EQ(box.CodePage(), 12001);
}

TEST_F(ChoiceBoxesTest, EveryListedCodePageWritesAText) {
  test::TempDir dir;
  for (std::int32_t cp : GetCodePageList()) {
    // Each code page has a file of its own, so a failed save cannot be hidden by a file left from
    // the page before.
    const std::string file = dir.path() + "/cp" + std::to_string(cp) + ".txt";
    EXPECT_TRUE(SaveTextFile("abc", file, cp, false, false)) << cp;
    // The code page is given again for reading, so the result does not rest on detecting it from
    // the file.
    EXPECT_EQ(LoadTextFileWithCodePage(file, cp), "abc") << cp;
  }
}

TEST_F(ChoiceBoxesTest, LineBreakBoxEntriesAndStringViews) {
  TLineBreakComboBox box;
  auto* log = Log(&box);
  EXPECT_EQ(box.count(), 9);
  EXPECT_EQ(box.currentIndex(), 0);
  box.SetShowExtendedItems(false);
  EXPECT_EQ(box.count(), 3);
  box.SetLineBreak(21);
  EXPECT_EQ(box.LineBreak(), 1310);
  // The value and the list position are separate here. "lf" sets the value to 10 while the index
  // stays 0, and the two string views below follow the value.
  box.SetLineBreakAsIsoString("lf");
  EXPECT_EQ(box.LineBreak(), 10);
  EXPECT_EQ(box.currentIndex(), 0);  // the shown entry stays CRLF
  EXPECT_EQ(box.LineBreakAsIsoString(), "lf");
  EXPECT_EQ(box.LineBreakAsString(), "LF - Unix, Linux, macOS, Mac OS X, AmigaOS, BSD (U+000A)");
  // The name is given in small letters and comes back in capitals.
  box.SetLineBreakAsString("system");
  EXPECT_EQ(box.LineBreakAsString(), "SYSTEM");
  box.SetShowItems(true, true, true, true);
  EXPECT_EQ(box.count(), 12);
  box.SetCaptionFunction(GetLineBreakCaptionSpr);
  box.RefreshItems();
  EXPECT_EQ(box.itemText(2).toStdString(), SprText(136));
  EXPECT_EQ(*log, "");
  box.show();
  // Entry 4 is LF, with the same value 10 that was set as "lf" above, but chosen by the user and
  // therefore logged.
  test::ClickInOpenList(&box, 4);
  EXPECT_EQ(*log, "SC");
  EXPECT_EQ(box.LineBreak(), 10);
  // The long form of 130 is put together from two texts of the loaded language, while that of 2028
  // is a fixed English text.
  struct Case {
    int id;
    bool longForm;
    std::string want;
  } captions[] = {{130, true, SprText(137) + " (" + SprText(140) + ")"},
                  {2028, true, "LS - Unicode Line Separator (U+2028)"},
                  {999, true, "Unknown"},
                  {999, false, "UNKOWN"},
                  {7, false, "NO"}};
  for (const auto& c : captions) EXPECT_EQ(GetLineBreakCaptionSpr(c.id, c.longForm), c.want) << c.id;
}

TEST_F(ChoiceBoxesTest, AdvancedLineBreakAndCSVBoxes) {
  TAdvancedLineBreakComboBox lb;
  EXPECT_EQ(lb.Count(), 9);
  EXPECT_EQ(lb.List()->currentIndex(), 0);
  EXPECT_EQ(lb.SelectedStrId(), "crlf");
  AdvancedLineBreakSwitches s;
  s.customStr = true;
  lb.SetShowItems(s);
  // Found by id, because the position depends on which switches are on.
  const int custom = lb.IndexOfIntId(110);
  ASSERT_GE(custom, 0);
  EXPECT_TRUE(lb.List()->itemText(custom).endsWith(u':'));

  TCSVParamComboBox csv;
  int changes = 0;
  QObject::connect(&csv, &TCSVParamComboBox::OnChange, [&] { ++changes; });
  EXPECT_EQ(csv.Count(), 6);
  EXPECT_EQ(csv.SelectedStrId(), "comma");
  csv.SetCaptionFunction(GetCSVParamCaptionSpr);
  csv.RefreshItems();
  EXPECT_EQ(Texts(*csv.List()),
            (std::vector<std::string>{"Comma ,", "Semicolon ;", "Vertical Bar |", "Hyphen -", "Space", "Tab"}));
  CSVParamSwitches cs;
  cs.customStr = true;
  csv.SetShowItems(cs);
  // Names only id 11 and returns an empty string for the rest. The box still adds the sign itself,
  // so "Komma" becomes "Komma ,".
  csv.SetCaptionFunction([](int id) { return id == 11 ? std::string("Komma") : std::string(); });
  csv.RefreshItems();
  EXPECT_EQ(csv.List()->itemText(0), QStringLiteral("Komma ,"));
  EXPECT_EQ(csv.List()->itemText(1), QStringLiteral("Semicolon ;"));  // empty result: table caption
  const int ci = csv.IndexOfIntId(30);
  EXPECT_TRUE(csv.List()->itemText(ci).endsWith(u':'));
  csv.show();
  test::ClickInOpenList(csv.List(), ci);
  QTest::keyClicks(csv.Edit(), ";");
  // The id is the prefix "customstr-" followed by whatever was typed.
  EXPECT_EQ(csv.SelectedStrId(), "customstr-;");
  // One change for choosing the custom entry and one for the typed semicolon. The setters and
  // refreshes before them add none.
  EXPECT_EQ(changes, 2);
  csv.SetCaptionFunction(GetCSVParamCaptionSpr);
  csv.RefreshItems();
  EXPECT_EQ(csv.List()->itemText(0).toStdString(), SprText(423) + " ,");
}

// A language change rebuilds the entries of the custom-value boxes; the
// choice and every typed value stay, as the settings store them.
template <class Box>
void CheckRefreshKeepsTheChoice(Box& box, int customId, int otherId) {
  // The same checks run for two box types, so a failure has to name the class.
  SCOPED_TRACE(box.metaObject()->className());
  // The language comes before the refresh, which builds the entries from the texts loaded at that
  // moment.
  LoadLanguage(kLangEN);
  box.RefreshItems();
  box.show();
  const int custom = box.IndexOfIntId(customId);
  const int other = box.IndexOfIntId(otherId);
  ASSERT_GE(custom, 0);
  ASSERT_GE(other, 0);
  test::ClickInOpenList(box.List(), custom);
  QTest::keyClicks(box.Edit(), ";");
  ASSERT_EQ(box.SelectedStrId(), "customstr-;");
  // The other entry must have different texts in English and German, or the check that the texts
  // changed fails. This matters when choosing otherId.
  const QString english = box.List()->itemText(other);
  // Counting starts only after the click and the typing, so any change counted up to the check
  // below comes from the refresh.
  int changes = 0;
  QObject::connect(&box, &Box::OnChange, [&] { ++changes; });

  LoadLanguage(kLangDE);
  box.RefreshItems();
  EXPECT_NE(box.List()->itemText(other), english);  // the texts did change
  EXPECT_EQ(box.SelectedStrId(), "customstr-;");
  EXPECT_EQ(box.SelectedIntId(), customId);
  EXPECT_EQ(box.List()->currentIndex(), custom);
  // The edit is visible only while the custom entry is chosen, so a rebuild that lost the choice
  // for a moment could leave it hidden.
  EXPECT_TRUE(box.Edit()->isVisible());
  EXPECT_EQ(box.Edit()->text(), ";");
  EXPECT_EQ(changes, 0);
  // Another entry, then the custom one again: the typed value is back.
  test::ClickInOpenList(box.List(), other);
  EXPECT_FALSE(box.Edit()->isVisible());
  // Choosing the other entry hides the edit but must not empty it.
  test::ClickInOpenList(box.List(), custom);
  EXPECT_EQ(box.Edit()->text(), ";");
  EXPECT_EQ(box.SelectedStrId(), "customstr-;");
  // An entry without a custom value stays chosen too.
  test::ClickInOpenList(box.List(), other);
  // This time the refresh goes from German to English, with an entry that has no typed value.
  const std::string plain = box.SelectedStrId();
  LoadLanguage(kLangEN);
  box.RefreshItems();
  EXPECT_EQ(box.SelectedStrId(), plain);
  EXPECT_EQ(box.List()->currentIndex(), other);
  EXPECT_FALSE(box.Edit()->isVisible());
}

TEST_F(ChoiceBoxesTest, LanguageRefreshKeepsTheChoiceAndTypedValues) {
  TCSVParamComboBox csv;
  CSVParamSwitches cs;
  // The custom entry is in the list only with this switch, and the helper stops if it cannot find
  // the entry.
  cs.customStr = true;
  csv.SetShowItems(cs);
  csv.SetCaptionFunction(GetCSVParamCaptionSpr);
  CheckRefreshKeepsTheChoice(csv, 30, 12);

  TAdvancedLineBreakComboBox lb;
  AdvancedLineBreakSwitches ls;
  ls.customStr = true;
  // Puts id 7 into the list, which the helper uses as its other entry.
  ls.noChar = true;
  lb.SetShowItems(ls);
  lb.SetCaptionFunction(GetLineBreakCaptionSpr);
  CheckRefreshKeepsTheChoice(lb, 110, 7);
}

TEST_F(ChoiceBoxesTest, FileFormatBox) {
  TFileFormatComboBox box;
  // The box has no entries until a profile is set.
  EXPECT_EQ(box.count(), 0);
  box.SetProfile(ffpImgAllNew);
  EXPECT_EQ(box.count(), 29);
  // Fewer rows than the 29 entries, so the open list scrolls.
  EXPECT_EQ(box.maxVisibleItems(), 25);
  EXPECT_EQ(box.Extension(), "JPG");
  // Image extensions match in either case, and TIF and TIFF stay apart although their descriptions
  // are equal. An unknown one falls back to JPG in an image profile, but in a text profile it is
  // kept as given: "csv" stays small, while "log" finds the entry LOG.
  struct Case {
    TFileFormatComboBoxProfile profile;
    const char* set;
    const char* shown;
    const char* ext;
  } cases[] = {
      {ffpImgAllNew, "png", "PNG - Portable Network Graphics", "PNG"},
      {ffpImgAllNew, "TIF", "TIF - Tagged Image File Format", "TIF"},
      {ffpImgAllNew, "tiff", "TIFF - Tagged Image File Format", "TIFF"},
      {ffpImgDefNew, "xyz", "JPG - JPEG-Image", "JPG"},
      {ffpTextDefNew, "csv", "csv", "csv"},
      {ffpTextDefNew, "log", "LOG", "LOG"},
  };
  for (const auto& c : cases) {
    box.SetProfileAsInt(c.profile);
    box.SetExtension(c.set);
    EXPECT_EQ(box.currentText().toStdString(), c.shown) << c.set;
    EXPECT_EQ(box.Extension(), c.ext) << c.set;
  }
  // Russian expects the same text that the image profile showed above before any language was set.
  struct Lang {
    int language;
    const char* first;
  } langs[] = {{kLangDE, "JPG - JPEG-Bild"}, {kLangES, "JPG - Imagen JPEG"}, {kLangFR, "JPG - Image JPEG"},
               {kLangRU, "JPG - JPEG-Image"}};
  box.SetProfile(ffpImgDefNew);
  for (const auto& l : langs) {
    box.SetExtension("bmp");
    box.UpdateLanguage(l.language);
    // UpdateLanguage ends on the first entry even though bmp was asked for just before. A caller
    // who wants to keep an extension has to set it again.
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText().toStdString(), l.first);
  }
  // A typed extension in a text profile.
  box.SetProfile(ffpTextDefNew);
  auto* log = Log(&box);
  box.show();
  // Selects the shown text so that the typed letters replace it.
  box.lineEdit()->selectAll();
  QTest::keyClicks(box.lineEdit(), "md");
  EXPECT_EQ(box.Extension(), "md");
  // One "C" for each letter and no "S", as typing is not a choice from the list.
  EXPECT_EQ(*log, "CC");
}

TEST_F(ChoiceBoxesTest, SizeTypeAndAlignmentBoxes) {
  TSizeTypeComboBox size;
  auto* sizeLog = Log(&size);
  EXPECT_EQ(size.currentIndex(), 0);
  size.SetSizeTypeAsString("MB");
  EXPECT_EQ(size.currentText(), QStringLiteral("MB"));
  // The entry is called "Byte", so "Bytes" is unknown. It does not leave MB in place but goes back
  // to the first entry.
  size.SetSizeTypeAsString("Bytes");
  EXPECT_EQ(size.currentText(), QStringLiteral("Best Unit"));
  // Replaces the text of entry 0 and leaves it chosen.
  size.SetStrBestUnit("Beste Einheit");
  EXPECT_EQ(size.itemText(0), QStringLiteral("Beste Einheit"));
  EXPECT_EQ(*sizeLog, "");
  size.show();
  size.setFocus();
  // One step down from entry 0 reaches "Byte".
  QTest::keyClick(&size, Qt::Key_Down);
  EXPECT_EQ(*sizeLog, "SC");
  EXPECT_EQ(size.SizeTypeAsString(), "Byte");

  TAlignmentComboBox align;
  auto* alignLog = Log(&align);
  // The text must match exactly: a capital letter, a leading blank or another spelling is ignored
  // and the alignment stays left.
  for (const char* ignored : {"Right", " left", "centre"}) {
    align.SetAlignmentAsText(ignored);
    EXPECT_EQ(align.Alignment(), taLeftJustify) << ignored;
  }
  align.SetAlignmentAsText("right");
  EXPECT_EQ(align.currentText(), QStringLiteral("Right"));
  align.SetAlignmentAsText("center");
  EXPECT_EQ(align.AlignmentAsText(), "center");
  EXPECT_EQ(*alignLog, "");

  TAlignmentVerticalComboBox vert;
  auto* vertLog = Log(&vert);
  EXPECT_EQ(Texts(vert), (std::vector<std::string>{"Top", "Bottom", "Center"}));
  vert.show();
  test::ClickInOpenList(&vert, 1);
  EXPECT_EQ(*vertLog, "SC");
  EXPECT_EQ(vert.Alignment(), tavBottom);
  EXPECT_EQ(vert.AlignmentAsText(), "bottom");
  vert.SetAlignmentAsText("center");
  EXPECT_EQ(vert.currentIndex(), 2);
  // The second argument is the result for a text that is not known, and "Center" with a capital is
  // not.
  EXPECT_EQ(TextToAlignmentVertical("Center", tavBottom), tavBottom);
  // This number is not a list position: 1 means center here, while entry 1 of the list is Bottom.
  EXPECT_EQ(VerticalAlignmentToAlignmentVertical(1), tavCenter);
  EXPECT_EQ(*vertLog, "SC");
}

TEST_F(ChoiceBoxesTest, NumberBoxRangeStepAndTyping) {
  TNumberComboBox box;
  auto* log = Log(&box);
  auto texts = [&] { return Texts(box); };
  EXPECT_EQ(box.count(), 11);
  EXPECT_EQ(box.currentIndex(), 0);
  box.SetValueMin(-7);
  box.SetValueMax(7);
  // From -7 to 7 with both ends and the 0 makes 15 entries.
  EXPECT_EQ(box.count(), 15);
  EXPECT_EQ(box.itemText(0), QStringLiteral("-7"));
  box.SetValueMax(10);
  box.SetValueMin(20);  // above the maximum: refused
  EXPECT_EQ(box.ValueMin(), -7);
  box.SetValueMin(0);
  box.SetValueInterval(3);
  EXPECT_EQ(texts(), (std::vector<std::string>{"0", "3", "6", "9"}));
  // After the rebuild no entry is chosen, and Value reads 0 in that state. A 0 therefore does not
  // prove that the entry "0" is selected.
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(box.Value(), 0);
  // 10 lies within the range, but steps of 3 from 0 end at 9, so it is no entry and is not taken.
  box.SetValue(10);
  EXPECT_EQ(box.Value(), 0);
  box.SetValue(6);
  EXPECT_EQ(box.currentText(), QStringLiteral("6"));
  // A step of 0 or less would never reach the maximum, so the old step stays.
  for (int bad : {0, -1}) {
    box.SetValueInterval(bad);
    EXPECT_EQ(box.ValueInterval(), 3) << bad;
  }
  EXPECT_EQ(*log, "");

  // Near the top of the range the list ends.
  TNumberComboBox top;
  // The entries are 0 and 2^30 = 1073741824. The next sum, 2147483648, is one above INT_MAX, so
  // adding before comparing would overflow an int.
  top.SetValueInterval(1 << 30);
  top.SetValueMax(INT_MAX);
  EXPECT_EQ(Texts(top), (std::vector<std::string>{"0", "1073741824"}));
  // The list now starts 5 below INT_MAX, so already the first step goes past the end and a single
  // entry is left.
  top.SetValueMin(INT_MAX - 5);
  EXPECT_EQ(Texts(top), (std::vector<std::string>{"2147483642"}));
  top.SetValueInterval(2);
  // The last entry is 1 below INT_MAX, and another step of 2 would pass it.
  EXPECT_EQ(Texts(top), (std::vector<std::string>{"2147483642", "2147483644", "2147483646"}));
  top.SetValueInterval(INT_MAX);
  EXPECT_EQ(top.count(), 1);

  TNumberComboBox edit;
  auto* editLog = Log(&edit);
  // Without editing a combo box has no line edit, and the calls on lineEdit() below would get a
  // null pointer.
  edit.SetAllowEditing(true);
  edit.show();
  edit.lineEdit()->selectAll();
  QTest::keyClicks(edit.lineEdit(), "12");
  EXPECT_EQ(edit.Value(), 12);
  edit.lineEdit()->selectAll();
  QTest::keyClicks(edit.lineEdit(), "abc");
  // Letters give no number, so the last valid value stays.
  EXPECT_EQ(edit.Value(), 12);
  // Two letters for "12" and three for "abc": each key reports a change, even where the value
  // stays the same.
  EXPECT_EQ(*editLog, "CCCCC");
  test::ClickInOpenList(&edit, 3);
  EXPECT_EQ(edit.Value(), 3);
}

TEST_F(ChoiceBoxesTest, TextBoxTypingAndLanguage) {
  TTextComboBox box;
  box.addItems({QStringLiteral("<space>"), QStringLiteral("a b")});
  std::vector<std::pair<std::string, std::string>> got;
  int changes = 0;
  // The signal carries the text twice: as it stands in the box, and with names such as <tab>
  // replaced by their characters.
  QObject::connect(&box, &TTextComboBox::OnSelectionChange,
                   [&](const QString& raw, const QString& rep) { got.emplace_back(raw.toStdString(), rep.toStdString()); });
  QObject::connect(&box, &TTextComboBox::OnChange, [&] { ++changes; });
  box.SetTextRaw("");
  box.SetLanguage(kLangDE);
  EXPECT_EQ(box.TextRaw(), "");
  // Only the name in angle brackets is translated. Ordinary text such as "a b" stays.
  EXPECT_EQ(Texts(box), (std::vector<std::string>{"<leerzeichen>", "a b"}));
  EXPECT_EQ(changes, 0);
  box.show();
  // The name is typed as six ordinary characters, "x" and the five of "<tab>", not with the Tab
  // key. Each gives one signal, and the last completes the name, which then becomes a real tab.
  QTest::keyClicks(box.lineEdit(), "x<tab>");
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got.back(), (std::pair<std::string, std::string>{"x<tab>", "x\t"}));
  EXPECT_EQ(changes, 6);
  test::ClickInOpenList(&box, 0);
  EXPECT_EQ(got.back(), (std::pair<std::string, std::string>{"<leerzeichen>", " "}));
  EXPECT_EQ(changes, 7);
}

TEST_F(ChoiceBoxesTest, AdvancedComboBox) {
  TAdvancedComboBox box;
  auto* log = Log(&box);
  EXPECT_EQ(box.maxVisibleItems(), 15);
  box.SetItems({"*.txt", "*.jpg"});
  // The text need not be one of the items, and setting it does not add it to them.
  box.SetText("*.png");
  EXPECT_EQ(box.Text(), "*.png");
  EXPECT_EQ(box.Items(), (TStrArray{"*.txt", "*.jpg"}));
  EXPECT_EQ(*log, "");
  box.show();
  QTest::keyClicks(box.lineEdit(), ";");
  EXPECT_EQ(box.Text(), "*.png;");
  test::ClickInOpenList(&box, 1);
  EXPECT_EQ(box.Text(), "*.jpg");
  // One "C" for the typed semicolon and one for the click in the list.
  EXPECT_EQ(*log, "CC");
}

}  // namespace
}  // namespace qb
