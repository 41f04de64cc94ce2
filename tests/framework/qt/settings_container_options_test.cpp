// The option controls of the settings panel, driven as a user drives them:
// one tree with every option type, clicks and keys on the built controls,
// the values in the records and in the saved INI text, the language pass
// and the hooks of the types that open dialogs.
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "controls/choiceboxes.h"
#include "controls/collapsiblepanel.h"
#include "controls/columnlabel.h"
#include "controls/expandablepanel.h"
#include "controls/htmlpanel.h"
#include "controls/idcombobox.h"
#include "controls/multilabel.h"
#include "controls/virtuallistbox.h"
#include "controls/virtuallistview.h"
#include "core/docini.h"
#include "framework/qt/settings_container_panel.h"
#include "tests/support/gui.h"
#include "texts/text_table.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Q;
using test::S;

// Control IDs of the tree (tab 0 holds everything, tab 1 a gap test).
enum : std::int32_t {
  // The numbers are written out because the tests compare them inside event strings such as "19
  // date 3". The entries of a group or order list get no ID of their own when declared; the tests
  // expect them to follow the owner, so group 16 has buttons 17 and 18, and order list 39 has
  // entries 40 to 42. Inserting an ID between an owner and its entries would break this.
  idText = 0, idColumns = 1, idHtml = 2, idCheckPanel = 3, idInPanel = 4, idCollapsible = 5,
  idInCollapsible = 6, idEdit = 7, idEditRow = 8, idEditTwo = 9, idButtonA = 10, idButtonB = 11,
  idMemoNoCaption = 12, idMemo = 13, idCheck = 14, idRadio = 15, idGroup = 16, idGroupA = 17,
  idGroupB = 18, idCombo = 19, idComboNoCaption = 20, idPlain = 21, idNumberNoCaption = 22,
  idNumber = 23, idFormatNoCaption = 24, idFormat = 25, idAlign = 26, idSize = 27, idCodePage = 28,
  idLineBreak = 29, idAdvLineBreak = 30, idCSV = 31, idDateNoCaption = 32, idDate = 33,
  idFolder = 34, idListView = 35, idColumnA = 36, idColumnB = 37, idListButtons = 38,
  idOrder = 39, idOrderA = 40, idOrderB = 41, idOrderC = 42, idActionList = 43,
  idGapNumber = 50, idLast = 51,
};

// Keys under which Load stores captions of its own in the text table. An option declared with one
// of these numbers can be re-captioned on a language switch, while one declared with a literal
// string cannot.
constexpr std::int32_t kCaptionText = 720, kCheckText = 721, kComboText = 722, kMemoText = 723,
                       kAlignText = 724;

// Shared base of the option tests. A test creates a panel, lets Declare fill its model, installs
// hooks if it needs them, and then builds the controls. User changes and button clicks are
// collected as strings in the events member, which the tests compare literally.
class SettingsOptions : public test::GuiTest {
 protected:
  void SetUp() override { Load(0); }
  // The text table is global to the process, so it is emptied here to keep the added captions from
  // reaching other tests.
  void TearDown() override { SprTexts.clear(); }
  // The test captions are written after LoadLanguage so that they are in place whatever that call
  // puts into the table. There are two sets: language 0 gets the English one and any other number,
  // kLangAR included, the German one.
  static void Load(int language) {
    LoadLanguage(language);
    const bool en = language == 0;
    SprTexts[kCaptionText] = en ? "Folder" : "Ordner";
    SprTexts[kCheckText] = en ? "Read & write" : "Lesen & schreiben";
    SprTexts[kComboText] = en ? "Sort" : "Sortierung";
    SprTexts[kMemoText] = en ? "Notes" : "Notizen";
    SprTexts[kAlignText] = en ? "Alignment" : "Ausrichtung";
  }

  // A record of a type without a declaring operation.
  static std::int32_t Add(TSettingsContainerModel& m, std::int32_t type, std::int32_t id,
                          const std::string& key, std::int32_t valueInt, const std::string& text,
                          const TCaptionRef& caption = {}, TIntArray list = {}, bool gap = false) {
    // An empty key passes false for the flag before it, so purely visual records such as the plain
    // text or the buttons are declared without a setting name.
    m.AddControl(type, 0, caption, !key.empty(), key, id, valueInt, text, gap);
    // The value list is no argument of AddControl, so it is set on the record afterwards, which
    // therefore has to exist under this ID already.
    m.MutableControl(id).ValueList = std::move(list);
    return id;
  }

  // Fills the model with the tree that the tests share; it must run before BuildControls. The
  // order of the calls matters, because nested options refer to the panel declared before them and
  // the last record of a tab gets a special bottom spacing. The callbacks capture the fixture,
  // which outlives the panel local to each test body.
  void Declare(TSettingsContainer& panel) {
    auto& m = panel.Model();
    // The key "all" is the INI section that the loading test writes as [all], and the caption
    // "All" returns in the memo window's title, "All - Notes".
    m.AddTab("All", "all", -1, true, true, scTabTypeLabel, scTabContentDefault, 1);
    Add(m, sccText, idText, "", 0, "", "Plain text");
    Add(m, sccColumnLabel, idColumns, "", 0, "", "a\tb");
    Add(m, sccHTML, idHtml, "", 0, "", "<b>bold</b>");
    Add(m, sccCheckPanel, idCheckPanel, "panel", 0, "0", "Check panel");
    m.AddCheckBox(0, "inpanel", false, "In the panel", idInPanel);
    // Nesting 1 puts the option into the page of the check panel just declared; the collapsible
    // panel further down uses 2 for the same purpose.
    m.MutableControl(idInPanel).Nesting = 1;
    Add(m, sccCollapsiblePanel, idCollapsible, "", 0, "", "More");
    m.AddCheckBox(0, "incollapsible", false, "In the collapsible panel", idInCollapsible);
    m.MutableControl(idInCollapsible).Nesting = 2;
    m.AddEdit(0, "edit", "abc", "Edit", idEdit);
    Add(m, sccEditRow, idEditRow, "row", 5, "5", "pixels");
    // The list holds the text numbers of the two caption halves, left first. In English they are
    // expected as "Folder:" and "Sort", so just the left half gets a colon.
    Add(m, sccEditTwoPartCaption, idEditTwo, "two", 0, "", kCaptionText, {kCaptionText, kComboText});
    Add(m, sccButton, idButtonA, "", 0, "", "Run");
    // This is the mode with which the literal caption "Run" is expected to show as "Run...".
    m.MutableControl(idButtonA).SortMode = 1;
    Add(m, sccButton, idButtonB, "", 0, "", "Stop");
    Add(m, sccMemoNoCaption, idMemoNoCaption, "memo0", 0, "", {}, {80});
    // The list entry is the height of the memo's frame: the hook test expects the built panel to
    // be 60 high.
    Add(m, sccMemo, idMemo, "memo", 0, "first", kMemoText, {60});
    m.AddCheckBox(0, "check", false, kCheckText, idCheck);
    Add(m, sccRadioButton, idRadio, "radio", 0, "0", "Alone");
    // The 1 is the default value of the group, so the button added with value 1, "safe", starts
    // checked. The buttons get the IDs 17 and 18.
    m.AddRadioGroup(0, "group", 1, idGroup, "Mode");
    m.AddRadioButton(0, idGroup, 0, "fast", "Fast");
    m.AddRadioButton(0, idGroup, 1, "safe", "Safe");
    // Default number and default string name the same entry, 2 and "size". It sits in the middle
    // of the three, so a test can move one step up to "name" or one step down to "date".
    m.AddIDComboBox(0, "combo", 2, "size", kComboText, idCombo);
    m.AddIDComboBoxItem(idCombo, 1, "name", "Name");
    m.AddIDComboBoxItem(idCombo, 2, "size", "Size");
    m.AddIDComboBoxItem(idCombo, 3, "date", "Date");
    m.AddIDComboBoxNoCaption(0, "combo0", 0, "a", idComboNoCaption);
    m.AddIDComboBoxItem(idComboNoCaption, 0, "a", "A");
    m.AddIDComboBoxItem(idComboNoCaption, 1, "b", "B");
    m.AddComboBox(0, "plain", {"x", "y"}, "x", "Plain", idPlain);
    m.AddNumberComboBoxNoCaption(0, "num0", 4, 0, 10, 2, idNumberNoCaption);
    // Default 12, range 6 to 20, step 1. The range matters when loading: 15 is taken over, while
    // 99 falls back to 12 and is not clamped to 20.
    m.AddNumberComboBox(0, "num", 12, 6, 20, 1, "Size", idNumber);
    Add(m, sccFileFormatNoLabel, idFormatNoCaption, "fmt0", 0, "png");
    Add(m, sccFileFormat, idFormat, "fmt", 0, "png", "Format");
    // Both format boxes get the same profile, which travels in SortMode. It has to be set before
    // BuildControls creates the boxes from these records.
    m.MutableControl(idFormatNoCaption).SortMode = m.MutableControl(idFormat).SortMode = ffpImgAllNew;
    m.AddAlignmentComboBox(0, "align", 2, kAlignText, idAlign);
    m.AddSizeTypeComboBox(0, "unit", sizeTypeKB, "Unit", idSize);
    Add(m, sccCodePage, idCodePage, "cp", 65001, "utf8", "Encoding", {0, 0});
    Add(m, sccLineBreak, idLineBreak, "lb", 1310, "crlf", "Line break", {0, 0, 0, 1});
    Add(m, sccAdvancedLineBreak, idAdvLineBreak, "alb", 0, "crlf", "Line break 2");
    Add(m, sccCSVParam, idCSV, "csv", 0, "semicolon", "Separator");
    Add(m, sccDateTimeNoLabel, idDateNoCaption, "date0", 0, "20240131120000");
    // Dates are kept as 14 digits without separators: 20240229235900 is 29 February 2024,
    // 23:59:00. The leap day shows that the value survives the edit control unchanged, and the
    // seconds of 00 are used by the typing test.
    Add(m, sccDateTime, idDate, "date", 0, "20240229235900", "Date");
    Add(m, sccFolderEdit, idFolder, "folder", 0, "/tmp", kCaptionText);
    Add(m, sccListView, idListView, "", 0, "");
    Add(m, sccListViewColumn, idColumnA, "", 0, "", "Key");
    Add(m, sccListViewColumn, idColumnB, "", 0, "", "Value");
    // The columns are records of their own but get no control. The list view finds them through
    // Children, in this order, so column 0 is "Key" and column 1 is "Value".
    m.MutableControl(idListView).Children = {idColumnA, idColumnB};
    // The integer value of the button row is the ID of the list view it works on, which is why the
    // entry hook is later called with 35 and not with 38.
    Add(m, sccListViewButtons, idListButtons, "", idListView, "");
    m.AddOrderListBox(0, "order", false, idOrder);
    m.AddOrderListBoxItem(0, idOrder, 1, "name", "Name");
    m.AddOrderListBoxItem(0, idOrder, 2, "ext", "Extension");
    m.AddOrderListBoxItem(0, idOrder, 3, "size", "Size");
    // The value pair 2 and "default" matches the first entry that the hook test adds to the
    // chooser, so that entry is the selected one at the start.
    Add(m, sccActionList, idActionList, "actions", 2, "default");
    m.AddTab("Gap", "gap", -1, true, true, scTabTypeCheckBox, scTabContentDefault, 1);
    // Being the sole option of its tab, the box is first and last at once; the final argument
    // declares the gap whose effect on the spacing is checked.
    m.AddNumberComboBoxNoCaption(1, "gapnum", 1, 0, 5, 1, idGapNumber, false, true);
    // Whatever the declarations reported is dropped, so a test starts with an empty list and can
    // also check that nothing was fired.
    events.clear();
    // An event reads "id text number", with " d" added when the floating-point value is not zero.
    // A date gives "33 20240229235901 0 d". An order list reports an empty text, which leaves two
    // blanks in a row: "39  0".
    m.OnCustomTabValueChange = [this](std::int32_t id, const std::string& v, std::int32_t n, double d) {
      events.push_back(std::to_string(id) + " " + v + " " + std::to_string(n) + (d != 0 ? " d" : ""));
    };
    m.OnButtonClick = [this](std::int32_t id) { events.push_back("button " + std::to_string(id)); };
  }
  // Looks up the built control of a record as the wanted class. The result is null before
  // BuildControls or when the control is of an unrelated class; most callers dereference it at
  // once, so a wrong type ends the test run with a crash instead of a failed check.
  template <class T>
  static T* W(TSettingsContainer& panel, std::int32_t id) {
    return qobject_cast<T*>(panel.Model().Control(id).Control);
  }
  static QLabel* CaptionOf(TSettingsContainer& panel, std::int32_t id) {
    return qobject_cast<QLabel*>(panel.Model().Control(id).CaptionControl);
  }
  // Key events and focus need an active window, hence the wait for activation. A timeout records a
  // fatal failure but returns from this helper alone; the test body goes on. A smaller height
  // makes the content overflow, which the wheel test relies on.
  void Show(TSettingsContainer& panel, int height = 600) {
    panel.resize(320, height);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, test::BudgetMs(10)));
  }
  // Brings the widget into view and gives it the focus, as a Tab key would.
  static void Focus(TSettingsContainer& panel, QWidget* w) {
    panel.ScrollArea()->ensureWidgetVisible(w);
    w->setFocus(Qt::TabFocusReason);
  }
  // Writes into a fresh INI document, so the text holds nothing but what this save produced.
  static std::string Saved(const TSettingsContainer& panel, bool onlyChanged) {
    TDocINI ini;
    panel.Model().SaveSettings(ini, onlyChanged);
    return ini.GetText();
  }
  std::vector<std::string> events;
};

TEST_F(SettingsOptions, EveryTypeGetsItsControlAndCaptionLabel) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  struct Case {
    std::int32_t id;
    const char* className;
    bool captionLabel;
  };
  // The names carry the namespace because they are compared with the exact class name of the meta
  // object. A derived class would therefore fail here, although the casts elsewhere would accept
  // it.
  const Case cases[] = {
      {idText, "QLabel", false},
      {idColumns, "qb::TColumnLabel", false},
      {idHtml, "qb::THTMLPanel", false},
      {idCheckPanel, "qb::TCheckPanel", false},
      {idCollapsible, "qb::TCollapsiblePanel", false},
      {idEdit, "QLineEdit", true},
      {idEditRow, "QLineEdit", true},
      {idButtonA, "qb::TPaddingButton", false},
      {idMemoNoCaption, "qb::TAdvancedMemo", false},
      {idMemo, "qb::TAdvancedMemo", true},
      {idCheck, "qb::TCheckBoxML", false},
      {idRadio, "qb::TRadioButtonML", false},
      {idGroup, "QLabel", false},
      {idGroup + 1, "qb::TRadioButtonML", false},
      {idCombo, "qb::TIDComboBox", true},
      {idComboNoCaption, "qb::TIDComboBox", true},  // an empty label all the same
      {idPlain, "qb::TAdvancedComboBox", true},
      {idNumberNoCaption, "qb::TNumberComboBox", false},
      {idNumber, "qb::TNumberComboBox", true},
      {idFormatNoCaption, "qb::TFileFormatComboBox", false},
      {idFormat, "qb::TFileFormatComboBox", true},
      {idAlign, "qb::TAlignmentComboBox", true},
      {idSize, "qb::TSizeTypeComboBox", true},
      {idCodePage, "qb::TCodePageComboBox", true},
      {idLineBreak, "qb::TLineBreakComboBox", true},
      {idAdvLineBreak, "qb::TAdvancedLineBreakComboBox", true},
      {idCSV, "qb::TCSVParamComboBox", true},
      {idDateNoCaption, "qb::TDateTimeEdit", false},
      {idDate, "qb::TDateTimeEdit", true},
      {idFolder, "qb::TEditWithButton", true},
      {idListView, "qb::TVirtualListView", false},
      {idOrder, "qb::TVirtualListBox", false},
      {idActionList, "qb::TIDComboBox", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto& r = panel.Model().Control(c.id);
    // The control is asserted before its meta object is read; the trace line above adds the
    // option's ID to a failure message.
    ASSERT_NE(r.Control, nullptr);
    EXPECT_STREQ(r.Control->metaObject()->className(), c.className);
    EXPECT_EQ(r.CaptionControl != nullptr, c.captionLabel);
  }
  // Entries, columns and the group's buttons' group have no control.
  EXPECT_EQ(panel.Model().Control(idColumnA).Control, nullptr);
  EXPECT_EQ(panel.Model().Control(idOrderA).Control, nullptr);
  // The table merely asks whether a caption label exists, so the special two-part label is checked
  // by its class here.
  EXPECT_TRUE(qobject_cast<TMultiLabel*>(panel.Model().Control(idEditTwo).CaptionControl));
  // Nested options sit in the page of the panel before them.
  EXPECT_EQ(W<QWidget>(panel, idInPanel)->parentWidget(), W<TCheckPanel>(panel, idCheckPanel)->GetTab());
  EXPECT_EQ(W<QWidget>(panel, idInCollapsible)->parentWidget(),
            W<TCollapsiblePanel>(panel, idCollapsible)->GetTab());
  // Consecutive buttons share one row; the four list-view buttons are named.
  EXPECT_EQ(W<QWidget>(panel, idButtonA)->parentWidget(), W<QWidget>(panel, idButtonB)->parentWidget());
  EXPECT_NE(W<QWidget>(panel, idListButtons)->findChild<QPushButton*>("Button4"), nullptr);
  // A number box without caption declared with a gap gets none; the last
  // option of a tab ends with 6, a memo's panel with 4.
  EXPECT_EQ(panel.OptionSpacing(idGapNumber).top(), 3);
  EXPECT_EQ(panel.OptionSpacing(idGapNumber).bottom(), 6);
  EXPECT_EQ(panel.OptionSpacing(idActionList).bottom(), 6);
  EXPECT_EQ(panel.OptionSpacing(idActionList).top(), 9);
}

TEST_F(SettingsOptions, ValuesShowInTheControlsAfterBuildingAndLoading) {
  TSettingsContainer panel;
  // No language pass follows the build in this test, so the declared defaults have to be in the
  // controls as soon as BuildControls returns.
  Declare(panel);
  panel.BuildControls();
  EXPECT_EQ(S(W<QLineEdit>(panel, idEdit)->text()), "abc");
  EXPECT_EQ(S(W<QLineEdit>(panel, idEditRow)->text()), "5");
  EXPECT_EQ(W<TAdvancedMemo>(panel, idMemo)->Text(), "first");
  EXPECT_TRUE(W<QAbstractButton>(panel, idGroupB)->isChecked());
  EXPECT_EQ(W<TIDComboBox>(panel, idCombo)->SelectedStrId(), "size");
  EXPECT_EQ(W<TNumberComboBox>(panel, idNumber)->Value(), 12);
  EXPECT_EQ(W<TFileFormatComboBox>(panel, idFormat)->Extension(), "PNG");
  EXPECT_EQ(W<TAlignmentComboBox>(panel, idAlign)->Alignment(), taCenter);
  EXPECT_EQ(W<TSizeTypeComboBox>(panel, idSize)->SizeType(), sizeTypeKB);
  EXPECT_EQ(W<TCodePageComboBox>(panel, idCodePage)->CodePage(), 65001);
  EXPECT_EQ(W<TDateTimeEdit>(panel, idDate)->DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(),
            "20240229235900");
  EXPECT_EQ(W<TEditWithButton>(panel, idFolder)->Value(), "/tmp");
  EXPECT_EQ(W<TVirtualListBox>(panel, idOrder)->GetItemIDs(), (TIntArray{idOrderA, idOrderB, idOrderC}));

  TDocINI ini;
  // The text is chosen to differ from the declared defaults. In the memo line the INI holds a
  // backslash and an n, which loading turns into a real line break. The order line names just size
  // and name; the entry left out, ext, is appended, so the IDs come out as 42, 40, 41.
  ini.LoadFromText(
      "[all]\r\nopen=1\r\nedit=xyz\r\nrow=9\r\ncheck=1\r\ngroup=fast\r\ncombo=date\r\nnum=15\r\n"
      "align=right\r\nunit=MB\r\ncp=win1252\r\nmemo=a\\nb\r\ndate=20200101000000\r\nfolder=/var\r\n"
      "order=size|name\r\npanel=1\r\n");
  panel.Model().LoadSettings(ini, false);
  EXPECT_TRUE(events.empty());  // loading is no user change
  EXPECT_EQ(S(W<QLineEdit>(panel, idEdit)->text()), "xyz");
  EXPECT_EQ(S(W<QLineEdit>(panel, idEditRow)->text()), "9");
  EXPECT_TRUE(W<TCheckBoxML>(panel, idCheck)->isChecked());
  EXPECT_TRUE(W<QAbstractButton>(panel, idGroupA)->isChecked());
  EXPECT_EQ(W<TIDComboBox>(panel, idCombo)->SelectedStrId(), "date");
  EXPECT_EQ(S(W<TIDComboBox>(panel, idCombo)->currentText()), "Date");
  EXPECT_EQ(W<TNumberComboBox>(panel, idNumber)->Value(), 15);
  EXPECT_EQ(W<TAlignmentComboBox>(panel, idAlign)->Alignment(), taRightJustify);
  EXPECT_EQ(W<TSizeTypeComboBox>(panel, idSize)->SizeType(), sizeTypeMB);
  EXPECT_EQ(W<TCodePageComboBox>(panel, idCodePage)->CodePage(), 1252);
  EXPECT_EQ(W<TAdvancedMemo>(panel, idMemo)->Text(), "a\nb");
  EXPECT_EQ(W<TDateTimeEdit>(panel, idDate)->DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(),
            "20200101000000");
  EXPECT_EQ(W<TEditWithButton>(panel, idFolder)->Value(), "/var");
  EXPECT_EQ(W<TVirtualListBox>(panel, idOrder)->GetItemIDs(), (TIntArray{idOrderC, idOrderA, idOrderB}));
  EXPECT_TRUE(W<TCheckPanel>(panel, idCheckPanel)->Checked());

  // Bad values come back as defaults, in the record and in the control.
  ini.LoadFromText("[all]\r\ncombo=bogus\r\nnum=99\r\nalign=7\r\ngroup=Fast\r\ncp=nonsense\r\n");
  panel.Model().LoadSettings(ini, false);
  EXPECT_EQ(W<TIDComboBox>(panel, idCombo)->SelectedStrId(), "size");
  // The fallback of -1 is no value of the combo box, so a missing setting could not pass for the
  // default.
  EXPECT_EQ(panel.Model().GetSettingInt(idCombo, -1), 2);
  EXPECT_EQ(W<TNumberComboBox>(panel, idNumber)->Value(), 12);
  EXPECT_EQ(W<TAlignmentComboBox>(panel, idAlign)->Alignment(), taCenter);
  EXPECT_TRUE(W<QAbstractButton>(panel, idGroupB)->isChecked());
  EXPECT_EQ(W<TCodePageComboBox>(panel, idCodePage)->CodePage(), 65001);
}

TEST_F(SettingsOptions, KeysAndClicksStoreValuesAndFireEvents) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  Show(panel);

  auto* combo = W<TIDComboBox>(panel, idCombo);
  Focus(panel, combo);
  // From "size" one step down leads to "date" with number 3. The event is compared right after the
  // key, so the change has to be reported synchronously.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(events.back(), "19 date 3");

  auto* number = W<TNumberComboBox>(panel, idNumber);
  Focus(panel, number);
  // The list runs upwards from 6, so the Up key goes to the entry before 12, which is 11, and does
  // not increase the value.
  QTest::keyClick(number, Qt::Key_Up);
  EXPECT_EQ(events.back(), "23 11 11");

  auto* align = W<TAlignmentComboBox>(panel, idAlign);
  Focus(panel, align);
  QTest::keyClick(align, Qt::Key_Home);
  EXPECT_EQ(events.back(), "26 left 0");

  auto* unit = W<TSizeTypeComboBox>(panel, idSize);
  Focus(panel, unit);
  QTest::keyClick(unit, Qt::Key_Down);
  EXPECT_EQ(events.back(), "27 MB 3");

  auto* lineBreak = W<TLineBreakComboBox>(panel, idLineBreak);
  Focus(panel, lineBreak);
  QTest::keyClick(lineBreak, Qt::Key_End);
  // The last entry of the list is not fixed by the test. It is first made sure that the key
  // changed something, and then the number and the string in the record are compared with what the
  // control itself reports.
  ASSERT_NE(lineBreak->LineBreak(), 1310);
  EXPECT_EQ(panel.Model().GetSettingInt(idLineBreak, -1), lineBreak->LineBreak());
  EXPECT_EQ(panel.Model().GetSettingStr(idLineBreak, ""), lineBreak->LineBreakAsIsoString());

  auto* cp = W<TCodePageComboBox>(panel, idCodePage);
  Focus(panel, cp);
  QTest::keyClick(cp, Qt::Key_End);
  ASSERT_NE(cp->CodePage(), 65001);
  EXPECT_EQ(panel.Model().GetSettingInt(idCodePage, -1), cp->CodePage());

  auto* plain = W<TAdvancedComboBox>(panel, idPlain);
  Focus(panel, plain);
  // The selected "x" is replaced by the typed letter; without the selection the value would keep
  // the old character as well.
  plain->lineEdit()->selectAll();
  QTest::keyClicks(plain->lineEdit(), "z");
  EXPECT_EQ(events.back(), "21 z 0");

  auto* row = W<QLineEdit>(panel, idEditRow);
  Focus(panel, row);
  // Focus given as by a Tab key can select the whole text, so End places the cursor behind the 5.
  // The typed 0 then makes 50, reported both as text and as number.
  QTest::keyClick(row, Qt::Key_End);
  QTest::keyClicks(row, "0");
  EXPECT_EQ(events.back(), "8 50 50");

  auto* memo = W<TAdvancedMemo>(panel, idMemo);
  Focus(panel, memo);
  QTest::keyClick(memo, Qt::Key_End);
  QTest::keyClicks(memo, "!");
  EXPECT_EQ(events.back(), "13 first! 0");

  auto* check = W<TCheckBoxML>(panel, idCheck);
  panel.ScrollArea()->ensureWidgetVisible(check);
  // Six pixels from the left edge is meant to hit the check mark; the next click hits the caption
  // instead and has to switch the box back.
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  EXPECT_EQ(events.back(), "14 1 1");
  // A click on the wrapped caption toggles it too.
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(check->width() - 4, check->height() / 2));
  EXPECT_EQ(events.back(), "14 0 0");

  auto* radio = W<TRadioButtonML>(panel, idRadio);
  panel.ScrollArea()->ensureWidgetVisible(radio);
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
  EXPECT_EQ(events.back(), "15 1 1");
  // Standing alone, it is not exclusive with the group's buttons.
  EXPECT_TRUE(W<QAbstractButton>(panel, idGroupB)->isChecked());

  auto* checkPanel = W<TCheckPanel>(panel, idCheckPanel);
  panel.ScrollArea()->ensureWidgetVisible(checkPanel);
  // The click goes to the check box in the panel's header, since the panel itself also contains
  // the page that the check opens.
  QTest::mouseClick(checkPanel->CaptionCheckBox(), Qt::LeftButton, {},
                    QPoint(6, checkPanel->CaptionCheckBox()->height() / 2));
  EXPECT_EQ(events.back(), "3 1 1");
  EXPECT_TRUE(checkPanel->GetTab()->isVisible());

  auto* date = W<TDateTimeEdit>(panel, idDate);
  Focus(panel, date);
  // The same date one second later, typed over the mask from the start.
  QString digits;
  // The digits are taken from the displayed text, so the test does not depend on the separators or
  // on the order of day, month and year. The assertion makes sure the last digit is the 0 of the
  // seconds, which is replaced by 1: 23:59:00 becomes 23:59:01.
  for (QChar c : date->text())
    if (c.isDigit()) digits += c;
  ASSERT_TRUE(digits.endsWith(QLatin1Char('0')));
  digits.back() = QLatin1Char('1');
  QTest::keyClick(date, Qt::Key_Home);
  QTest::keyClicks(date, digits);
  // Return finishes the input before the last event is compared.
  QTest::keyClick(date, Qt::Key_Return);
  EXPECT_EQ(events.back(), "33 20240229235901 0 d");

  QTest::mouseClick(W<QPushButton>(panel, idButtonB), Qt::LeftButton);
  EXPECT_EQ(events.back(), "button 11");

  // Dragging the third entry of the order list to the top.
  auto* list = W<TVirtualListBox>(panel, idOrder);
  panel.ScrollArea()->ensureWidgetVisible(list);
  const QPoint top = list->visualRect(list->model()->index(0, 0)).center();
  // The click selects the third row, because the drag data is built from the current selection.
  // The target point was taken beforehand, in the coordinates of the viewport that also receives
  // the events.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  // The caller owns the object returned by mimeData. The three events keep plain pointers to it,
  // so it has to live until the drop has been handled.
  std::unique_ptr<QMimeData> mime(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
  // The events are sent by hand because a real drag would run an event loop of its own. Enter,
  // move and drop must come in this order: the view accepts the drag and works out the drop
  // position before it inserts. Dropped on the first row, size goes in front: name, ext, size
  // becomes size, name, ext.
  QDragEnterEvent enter(top, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &enter);
  QDragMoveEvent move(top, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  QDropEvent drop(top, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &drop);
  EXPECT_EQ(events.back(), "39  0");
  EXPECT_EQ(panel.Model().OrderToText(idOrder), "size|name|ext");

  const std::string saved = Saved(panel, true);
  for (const char* line : {"combo=date", "num=11", "align=left", "unit=MB", "plain=z", "row=50",
                           "memo=first!", "radio=1", "panel=1", "order=size|name|ext"}) {
    // The line end is part of the search, so "num=11" cannot match a longer number such as 110.
    EXPECT_NE(saved.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << saved;
  }
  EXPECT_EQ(saved.find("edit="), std::string::npos);  // untouched
}

TEST_F(SettingsOptions, TheWheelScrollsPastUnfocusedChoiceBoxes) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  // At a height of 200 the options do not fit, so the scroll bar has a range in which the wheel
  // can move it.
  Show(panel, 200);
  QScrollBar* bar = panel.ScrollArea()->verticalScrollBar();
  auto* combo = W<TIDComboBox>(panel, idCombo);
  panel.ScrollArea()->ensureWidgetVisible(combo);
  // Read after the combo box was brought into view, as that may scroll the area itself.
  const int before = bar->value();
  // One wheel step towards the user, sent to a box without focus, must pass through to the scroll
  // area: the bar moves by 12 and the selection stays "size".
  test::SendWheel(combo, -120);
  EXPECT_EQ(bar->value(), before + 12);
  EXPECT_EQ(combo->SelectedStrId(), "size");
  EXPECT_TRUE(events.empty());
  combo->setFocus();
  // With the focus the same step belongs to the box: "size" becomes "date", an event is fired, and
  // the bar stays where the first step left it.
  test::SendWheel(combo, -120);
  EXPECT_EQ(bar->value(), before + 12);
  EXPECT_EQ(combo->SelectedStrId(), "date");
  EXPECT_EQ(events.back(), "19 date 3");
}

TEST_F(SettingsOptions, ALanguageSwitchReCaptionsAndKeepsEverySelection) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  Show(panel);
  EXPECT_EQ(S(CaptionOf(panel, idCombo)->text()), "Sort:");
  EXPECT_EQ(S(CaptionOf(panel, idFolder)->text()), "Folder:");
  EXPECT_EQ(S(CaptionOf(panel, idMemo)->text()), "Notes:");
  // The label exists but has no text, and the colon added to other captions must not appear on its
  // own.
  EXPECT_EQ(S(CaptionOf(panel, idComboNoCaption)->text()), "");
  auto* check = W<TCheckBoxML>(panel, idCheck);
  // Qt takes a single ampersand in a button text as the mark of a shortcut key, so it is doubled
  // to be shown. ShownButtonCaption gives back the text as the user sees it.
  EXPECT_EQ(S(check->text()), "Read && write");
  EXPECT_EQ(ShownButtonCaption(check->text()), "Read & write");
  auto* two = qobject_cast<TMultiLabel*>(panel.Model().Control(idEditTwo).CaptionControl);
  EXPECT_EQ(two->CaptionLeft(), "Folder:");
  EXPECT_EQ(two->CaptionRight(), "Sort");
  EXPECT_EQ(S(W<QPushButton>(panel, idButtonA)->text()), "Run...");  // literal caption stays
  auto* buttons = W<QWidget>(panel, idListButtons);
  EXPECT_EQ(S(buttons->findChild<QPushButton*>("Button1")->text()), SprTexts[512] + "...");

  auto* combo = W<TIDComboBox>(panel, idCombo);
  Focus(panel, combo);
  // Selections are moved off their defaults first, from "size" to "name" and then from centre to
  // left; otherwise a language pass that reset the boxes would go unnoticed.
  QTest::keyClick(combo, Qt::Key_Up);
  auto* align = W<TAlignmentComboBox>(panel, idAlign);
  Focus(panel, align);
  QTest::keyClick(align, Qt::Key_Home);
  events.clear();
  // The table is loaded before the panel is told to update. The widget pointers taken earlier are
  // used again afterwards, so the pass has to change the existing controls and must not rebuild
  // them.
  Load(1);
  panel.UpdateLanguage(1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(S(CaptionOf(panel, idCombo)->text()), "Sortierung:");
  EXPECT_EQ(S(check->text()), "Lesen && schreiben");
  EXPECT_EQ(two->CaptionLeft(), "Ordner:");
  EXPECT_EQ(combo->SelectedStrId(), "name");
  EXPECT_EQ(align->Alignment(), taLeftJustify);
  EXPECT_EQ(S(align->currentText()), SprTexts[603]);
  EXPECT_EQ(W<TNumberComboBox>(panel, idNumber)->Value(), 12);
  EXPECT_EQ(W<TSizeTypeComboBox>(panel, idSize)->SizeType(), sizeTypeKB);
  EXPECT_EQ(W<TCodePageComboBox>(panel, idCodePage)->CodePage(), 65001);
  EXPECT_EQ(W<TLineBreakComboBox>(panel, idLineBreak)->LineBreak(), 1310);
  EXPECT_EQ(W<TIDComboBoxWithEdit>(panel, idCSV)->SelectedStrId(), "semicolon");
  EXPECT_EQ(W<TVirtualListBox>(panel, idOrder)->GetItemIDs(), (TIntArray{idOrderA, idOrderB, idOrderC}));
  Load(kLangAR);
  panel.UpdateLanguage(kLangAR);
  // Arabic is read from right to left, so the pass has to mirror the layout too, again without
  // touching the selection.
  EXPECT_EQ(combo->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(combo->SelectedStrId(), "name");
}

// Without hooks of the owner's, the memo's plus button edits the option in
// the larger memo window, and the list's Add button appends the row the
// entry window's OK hands back.
TEST_F(SettingsOptions, MemoPlusAndListAddOpenTheirOwnDialogs) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  Show(panel);
  // Finds an open window by its object name, and returns null when there is none. Hidden windows
  // are skipped, so one that has been closed but not yet deleted is not taken for an open one.
  const auto window = [](const char* name) -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  };

  auto* memoPanel = qobject_cast<TExpandablePanel*>(panel.OptionFrame(idMemo));
  ASSERT_NE(memoPanel, nullptr);
  panel.ScrollArea()->ensureWidgetVisible(memoPanel);
  const int s = 12;  // the plus button in the bottom corner
  QTest::mouseClick(memoPanel, Qt::LeftButton, {},
                    QPoint(memoPanel->width() - s / 2 - 1, memoPanel->height() - s / 2 - 1));
  // The guarded pointer becomes null when the window is destroyed, which is what the check after
  // closing looks at; a plain pointer would dangle. The click returns while the window is still
  // open, so the test can go on typing into it.
  QPointer<QWidget> memoDialog = window("memoDialog");
  ASSERT_TRUE(memoDialog);
  EXPECT_EQ(S(memoDialog->windowTitle()), "All - Notes");
  auto* big = memoDialog->findChild<TAdvancedMemo*>("memo");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Text(), "first");
  big->setFocus();
  big->moveCursor(QTextCursor::End);
  QTest::keyClicks(big, " line");
  // The option follows while the user types, before OK is pressed.
  EXPECT_EQ(W<TAdvancedMemo>(panel, idMemo)->Text(), "first line");
  EXPECT_EQ(events.back(), "13 first line 0");
  QTest::mouseClick(memoDialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  // No event loop runs between the steps of the test, so a deletion that the window has merely
  // scheduled must be carried out explicitly before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(memoDialog);

  auto* buttons = W<QWidget>(panel, idListButtons);
  auto* view = W<TVirtualListView>(panel, idListView);
  panel.ScrollArea()->ensureWidgetVisible(buttons);
  QTest::mouseClick(buttons->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  QPointer<QWidget> entry = window("entryDialog");
  ASSERT_TRUE(entry);
  // The entry window has one edit field per column, numbered from 0 in the order of the list
  // view's columns.
  auto* key = entry->findChild<QLineEdit*>("entry0");
  auto* value = entry->findChild<QLineEdit*>("entry1");
  ASSERT_TRUE(key && value);
  key->setFocus();
  QTest::keyClicks(key, "k");
  value->setFocus();
  QTest::keyClicks(value, "v");
  QTest::mouseClick(entry->findChild<QPushButton*>("ok"), Qt::LeftButton);
  // The count is asserted because the cell texts of row 0 are read next.
  ASSERT_EQ(view->GetItemCount(), 1);
  EXPECT_EQ(view->GetCellText(0, 0), "k");
  EXPECT_EQ(view->GetCellText(0, 1), "v");
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(entry);
}

TEST_F(SettingsOptions, DialogHooksOfFolderMemoListViewAndActionList) {
  TSettingsContainer panel;
  Declare(panel);
  std::vector<std::string> calls;
  panel.SelectFolder = [&](const std::string& start, std::string& chosen) {
    calls.push_back("folder " + start);
    chosen = "/home/me";
    return true;
  };
  // Keeps the setter that the memo hook receives. The test calls it after the hook has returned,
  // as a window that stays open would do.
  std::function<void(const std::string&)> setMemo;
  panel.MultiLineTextDialog = [&](std::int32_t id, const std::string& title, const std::string& font,
                                  int size, const std::string& text,
                                  std::function<void(const std::string&)> setText) {
    calls.push_back("memo " + std::to_string(id) + " " + title + " " + text);
    EXPECT_FALSE(font.empty());
    EXPECT_GT(size, 0);
    setMemo = std::move(setText);
  };
  // The hook replaces the entry window and adds a row to the view it is given, so each click on
  // the Add button gives one more row.
  panel.ListViewEntryDialog = [&](std::int32_t id, TVirtualListView* view) {
    calls.push_back("entry " + std::to_string(id));
    view->AddItemTexts(false, 1, {"k", "v"});
  };
  // Called while the controls are being built, so it must be installed before BuildControls. The
  // chooser already exists by then, in the given parent, but its entries come from the owner.
  panel.BuildActionList = [&](std::int32_t id, QWidget* parent, QVBoxLayout*) {
    calls.push_back("build " + std::to_string(id));
    auto* chooser = qobject_cast<TIDComboBox*>(panel.Model().Control(id).Control);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget(), parent);
    chooser->AddItem("Default List", "default", 2);
    chooser->AddItem("mine", "mine", 3);
  };
  auto& m = panel.Model();
  // Reads the setting back from the model, so the calls also show that the record holds the new
  // value before the hook runs.
  m.ActionListHooks.Select = [&](std::int32_t id) {
    calls.push_back("select " + std::to_string(id) + " " + m.GetSettingStr(id, ""));
  };
  // The owner adds a line of its own to the section of the option; the load hook reads the same
  // key again, which makes the round trip visible as "load 43 200".
  m.ActionListHooks.Save = [&](std::int32_t id, TDocINI& ini, const std::string& section, bool) {
    ini.WriteString(section, "height", "200");
    calls.push_back("save " + std::to_string(id));
  };
  m.ActionListHooks.Load = [&](std::int32_t id, const TDocINI& ini, const std::string& section, bool) {
    calls.push_back("load " + std::to_string(id) + " " + ini.ReadString(section, "height", ""));
  };
  panel.BuildControls();
  panel.UpdateLanguage(0);
  Show(panel);
  // Building, the language pass and showing together must give exactly one build and one
  // selection, in this order.
  EXPECT_EQ(calls, (std::vector<std::string>{"build 43", "select 43 default"}));
  calls.clear();

  auto* folder = W<TEditWithButton>(panel, idFolder);
  panel.ScrollArea()->ensureWidgetVisible(folder);
  QTest::mouseClick(folder->Button(), Qt::LeftButton);
  // The dialog starts from the option's current value, and as the hook returns true, the chosen
  // folder replaces it in the control and is reported as a user change.
  EXPECT_EQ(calls.back(), "folder /tmp");
  EXPECT_EQ(folder->Value(), "/home/me");
  EXPECT_EQ(events.back(), "34 /home/me 0");

  auto* memoPanel = qobject_cast<TExpandablePanel*>(panel.OptionFrame(idMemo));
  ASSERT_NE(memoPanel, nullptr);
  EXPECT_EQ(memoPanel->height(), 60);
  EXPECT_EQ(memoPanel->HintButtonPlus(), SprTexts[97]);
  panel.ScrollArea()->ensureWidgetVisible(memoPanel);
  const int s = 12;  // the plus button in the bottom corner
  QTest::mouseClick(memoPanel, Qt::LeftButton, {}, QPoint(memoPanel->width() - s / 2 - 1, memoPanel->height() - s / 2 - 1));
  ASSERT_EQ(calls.back(), "memo 13 All - Notes first");
  setMemo("line 1\nline 2");
  EXPECT_EQ(W<TAdvancedMemo>(panel, idMemo)->Text(), "line 1\nline 2");
  EXPECT_EQ(events.back(), "13 line 1\nline 2 0");

  auto* buttons = W<QWidget>(panel, idListButtons);
  auto* view = W<TVirtualListView>(panel, idListView);
  panel.ScrollArea()->ensureWidgetVisible(buttons);
  QTest::mouseClick(buttons->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  QTest::mouseClick(buttons->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  EXPECT_EQ(calls.back(), "entry 35");
  EXPECT_EQ(view->GetItemCount(), 2);
  QTest::mouseClick(buttons->findChild<QPushButton*>("Button2"), Qt::LeftButton);  // no command
  EXPECT_EQ(view->GetItemCount(), 2);
  // The third button works on the selected row, so one is selected first and two rows become one;
  // the fourth then empties the list.
  view->SelectRow(0);
  QTest::mouseClick(buttons->findChild<QPushButton*>("Button3"), Qt::LeftButton);
  EXPECT_EQ(view->GetItemCount(), 1);
  QTest::mouseClick(buttons->findChild<QPushButton*>("Button4"), Qt::LeftButton);
  EXPECT_EQ(view->GetItemCount(), 0);

  calls.clear();
  auto* chooser = W<TIDComboBox>(panel, idActionList);
  Focus(panel, chooser);
  QTest::keyClick(chooser, Qt::Key_Down);
  EXPECT_EQ(calls, (std::vector<std::string>{"select 43 mine"}));
  EXPECT_EQ(events.back(), "43 mine 3");
  calls.clear();
  const std::string saved = Saved(panel, true);
  // The two lines are searched as one string, so the hook's line has to follow directly after the
  // option's own.
  EXPECT_NE(saved.find("actions=mine\r\nheight=200\r\n"), std::string::npos) << saved;
  TDocINI ini;
  ini.LoadFromText(saved);
  m.LoadSettings(ini, true);
  // The list was cleared before saving, so it shows the full order: the owner's data is loaded
  // before the selection is announced, and the select hook can already rely on it.
  EXPECT_EQ(calls, (std::vector<std::string>{"save 43", "load 43 200", "select 43 mine"}));
}

}  // namespace
}  // namespace qb
