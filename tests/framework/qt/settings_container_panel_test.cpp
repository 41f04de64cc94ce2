/*
 * Drives a TSettingsContainer with simulated mouse, key, wheel and menu input and compares the
 * model's state, the Qt widgets and the reported changes. The fixture fills the global text table
 * and declares a two-tab panel; the model's callbacks append plain strings to one list, which a
 * test can clear just before the action it examines. Tabs and options are declared first, then
 * come BuildControls, UpdateLanguage where captions matter, and show() before visibility is
 * checked. What starts closed gets its widgets only on first opening, so much of the checking is
 * about what exists at which moment.
 */
#include "framework/qt/settings_container_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "controls/imagecheckbox.h"
#include "core/docini.h"
#include "tests/support/gui.h"
#include "texts/text_table.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Q;
using test::S;

constexpr std::int32_t kTabText = 700, kBoxText = 701, kEditText = 702;

class SettingsPanel : public test::GuiTest {
 protected:
  void SetUp() override { Load(0); }
  // The table is global and outlives the fixture, so it is emptied for whatever runs next.
  void TearDown() override { SprTexts.clear(); }
  static void Load(int language) {
    // The language goes in first so that the three entries below stand whatever it puts into the
    // table. Anything but language 0 gets the German words, Arabic too.
    LoadLanguage(language);
    SprTexts[kTabText] = language == 0 ? "Output" : "Ausgabe";
    SprTexts[kBoxText] = language == 0 ? "Open & show" : "Öffnen & zeigen";
    SprTexts[kEditText] = language == 0 ? "Name" : "Bezeichnung";
  }
  // Tab 0: label tab with a label, an edit, a check box and a radio group;
  // tab 1: check-box tab with an edit without caption; option 30 names tab 9.
  void Declare(TSettingsContainer& panel) {
    // Option ids follow from the order of the calls: label 0, edit 1, check box 2, radio group 3,
    // its buttons 4 and 5, the edit on tab 1 is 6, and the last box takes the id 30 it asks for.
    // The tests use these numbers directly, so a call inserted in between shifts them.
    auto& m = panel.Model();
    m.AddTab(kTabText, "general", -1, true, true, scTabTypeLabel, scTabContentDefault, 1);
    m.AddLabel(0, "Read the files");
    m.AddEdit(0, "name", "list", kEditText);
    m.AddCheckBox(0, "show", true, kBoxText);
    m.AddRadioGroup(0, "mode", 1);  // no caption: no control of its own
    // The third argument ties the button to group 3 and the fourth is the value it stands for; the
    // group's default 1 therefore selects "long", control 5, at the start.
    m.AddRadioButton(0, 3, 0, "short", "Short");
    m.AddRadioButton(0, 3, 1, "long", "Long");
    m.AddTab("Filter", "filter", -1, false, false, scTabTypeCheckBox, scTabContentDefault, 2);
    m.AddEditNoCaption(1, "ext", "txt", -1, true);
    m.AddCheckBox(9, "orphan", false, "Orphan", 30);
    events.clear();
    // The trailing double is dropped and the rest joined with spaces: typing 12 into edit 1 ends
    // as "1 12 12", that is id, text and number. The lambda holds the fixture's this, which
    // outlives the panel because each test keeps its panel as a local variable.
    m.OnCustomTabValueChange = [this](std::int32_t id, const std::string& v, std::int32_t n, double) {
      events.push_back(std::to_string(id) + " " + v + " " + std::to_string(n));
    };
    m.OnTabActivationChange = [this](std::int32_t tab, bool on) {
      events.push_back("tab " + std::to_string(tab) + " " + std::to_string(on));
    };
  }
  // Gives null both for an option without a widget and for a widget of another class. Callers use
  // the result unchecked, so the option's tab must have been built.
  template <class T>
  T* Widget(TSettingsContainer& panel, std::int32_t id) {
    return qobject_cast<T*>(panel.Model().Control(id).Control);
  }
  // A click on the indicator, as a user aims at it.
  static void ClickLeft(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
  std::vector<std::string> events;
};

TEST_F(SettingsPanel, BuildsOnceAndSkipsOptionsOfUnknownTabs) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  // Tab 1 starts closed: its edit is made when it is first opened.
  EXPECT_EQ(panel.findChildren<QLineEdit*>().size(), 1);
  EXPECT_FALSE(panel.TabOptionsBuilt(1));
  QTest::mouseClick(panel.findChild<QPushButton*>("bt_tab1"), Qt::LeftButton);
  const auto edits = panel.findChildren<QLineEdit*>().size();
  const auto boxes = panel.findChildren<QCheckBox*>().size();
  panel.BuildControls();
  QTest::mouseClick(panel.findChild<QPushButton*>("bt_tab1"), Qt::LeftButton);
  QTest::mouseClick(panel.findChild<QPushButton*>("bt_tab1"), Qt::LeftButton);
  EXPECT_EQ(panel.findChildren<QLineEdit*>().size(), edits);
  EXPECT_EQ(panel.findChildren<QCheckBox*>().size(), boxes);
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(boxes, 2);  // the option box and tab 1's caption
  // Tab 9 is never declared. The option stays in the model with a null Control, and a widget made
  // for it would have raised the box count to 3.
  EXPECT_EQ(panel.Model().Control(30).Control, nullptr);
  // Later passes skip it.
  panel.Model().ApplyValuesToControls();
  panel.UpdateLanguage(0);
  panel.Model().ResetToDefaults();
  EXPECT_NE(panel.findChild<QCheckBox*>("cb_tab1"), nullptr);
  EXPECT_NE(panel.findChild<QPushButton*>("bt_tab0"), nullptr);
  EXPECT_NE(panel.findChild<QPushButton*>("bt_tab1"), nullptr);
  EXPECT_EQ(panel.findChild<QCheckBox*>("cb_tab0"), nullptr);  // a label tab has no check box
}

TEST_F(SettingsPanel, ValuesAndCaptionsShowAfterBuildingAndTheLanguagePass) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  EXPECT_EQ(S(Widget<QLineEdit>(panel, 1)->text()), "list");
  EXPECT_TRUE(Widget<QCheckBox>(panel, 2)->isChecked());
  EXPECT_TRUE(Widget<QRadioButton>(panel, 5)->isChecked());
  EXPECT_EQ(S(Widget<QCheckBox>(panel, 2)->text()), "Open && show");  // shows "Open & show"
  EXPECT_EQ(S(qobject_cast<QLabel*>(panel.Model().Control(1).CaptionControl)->text()), "Name:");
  EXPECT_EQ(panel.Model().Control(3).Control, nullptr);
  EXPECT_EQ(S(Widget<QLabel>(panel, 0)->text()), "Read the files");
  EXPECT_EQ(S(panel.findChild<QPushButton*>("bt_tab0")->text()), "Options");
}

// A closed tab's controls are made when the user first opens it, with the
// values the model holds by then (loaded while it was closed) and the
// texts of the language chosen meanwhile; making them reports no change.
TEST_F(SettingsPanel, AClosedTabIsMadeWhenFirstOpenedWithCurrentValuesAndTexts) {
  TSettingsContainer panel;
  Declare(panel);
  const std::int32_t box = panel.Model().AddCheckBox(1, "deep", false, kBoxText);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  EXPECT_EQ(panel.Model().Control(6).Control, nullptr);
  EXPECT_EQ(panel.Model().Control(box).Control, nullptr);
  TDocINI ini;
  // A tab's second argument names the section and an option's the key, so this pair reaches edit 6
  // in place of its default "txt".
  ini.WriteString("filter", "ext", "csv");
  ini.WriteString("filter", "deep", "1");
  panel.Model().LoadSettings(ini, false);
  Load(1);
  panel.UpdateLanguage(1);
  // Cleared after the loading and the language switch, so the empty list at the end speaks only
  // for showing the panel and opening the tab.
  events.clear();
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  QTest::mouseClick(panel.findChild<QPushButton*>("bt_tab1"), Qt::LeftButton);
  ASSERT_TRUE(panel.TabOptionsBuilt(1));
  EXPECT_TRUE(panel.TabBody(1)->isVisible());
  EXPECT_EQ(S(Widget<QLineEdit>(panel, 6)->text()), "csv");
  EXPECT_TRUE(Widget<QCheckBox>(panel, box)->isChecked());
  EXPECT_EQ(S(Widget<QCheckBox>(panel, box)->text()), "Öffnen && zeigen");
  EXPECT_TRUE(Widget<QCheckBox>(panel, box)->isVisible());
  EXPECT_TRUE(events.empty()) << events.front();
}

// The tabs of a closed section are made when the user first opens it, in
// their order, with what the model decided meanwhile: the language's
// captions, the active state, visibility and an open tab's options.
TEST_F(SettingsPanel, TabsOfAClosedSectionAreMadeWhenItIsFirstOpened) {
  TSettingsContainer panel;
  auto& m = panel.Model();
  m.AddTab("Audio", "", -1, false, false, scTabTypeLabel, scTabContentSection, 2);
  m.AddTab(kTabText, "bitrate", -1, false, false, scTabTypeCheckBox);
  m.AddTab("Codec", "codec", -1, false, false, scTabTypeCheckBox);
  m.AddTab("Hidden", "hidden", -1, false, false, scTabTypeCheckBox);
  // Tabs 1 to 3 belong to section 0; EndSection puts tab 4 outside it, which is why that one is
  // made at once.
  m.EndSection();
  m.AddTab("Other", "other");
  const std::int32_t box = m.AddCheckBox(1, "deep", false, kBoxText);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  for (std::int32_t t : {0, 4}) EXPECT_TRUE(panel.TabMade(t)) << t;
  for (std::int32_t t : {1, 2, 3}) {
    EXPECT_FALSE(panel.TabMade(t)) << t;
    EXPECT_EQ(panel.TabBody(t), nullptr) << t;
  }
  // None of these tabs has a widget yet, so the calls change the model alone; the checks after the
  // click show that the widgets pick the states up when they are made.
  m.SetTabActive(1, true);
  m.SetTabOpen(1, true);
  m.SetTabVisible(3, false);
  Load(1);
  panel.UpdateLanguage(1);
  EXPECT_FALSE(panel.TabMade(1));
  EXPECT_EQ(m.Control(box).Control, nullptr);
  auto* arrow = panel.findChild<TImageCheckBox*>("bt_tab0");
  ASSERT_NE(arrow, nullptr);
  QTest::mouseClick(arrow, Qt::LeftButton);
  QApplication::processEvents();  // the wrapping buttons' layout requests
  for (std::int32_t t : {1, 2, 3}) EXPECT_TRUE(panel.TabMade(t)) << t;
  auto* bitrate = panel.findChild<QCheckBox*>("cb_tab1");
  auto* codec = panel.findChild<QCheckBox*>("cb_tab2");
  auto* hidden = panel.findChild<QCheckBox*>("cb_tab3");
  ASSERT_TRUE(bitrate && codec && hidden);
  EXPECT_EQ(S(bitrate->text()), "Ausgabe");
  EXPECT_TRUE(bitrate->isChecked());
  EXPECT_FALSE(codec->isChecked());
  EXPECT_TRUE(bitrate->isVisible());
  EXPECT_TRUE(codec->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  // Both positions are mapped into the panel, because y values within different parents can't be
  // compared. The smaller y is higher up, so the tabs stand in the order of declaration.
  EXPECT_LT(bitrate->mapTo(&panel, QPoint()).y(), codec->mapTo(&panel, QPoint()).y());
  EXPECT_TRUE(panel.TabBody(1)->isVisible());
  EXPECT_FALSE(panel.TabBody(2)->isVisible());
  ASSERT_TRUE(panel.TabOptionsBuilt(1));
  EXPECT_EQ(S(Widget<QCheckBox>(panel, box)->text()), "Öffnen && zeigen");
  EXPECT_TRUE(Widget<QCheckBox>(panel, box)->isVisible());
  // Closed and opened again, nothing is made twice.
  const auto boxes = panel.findChildren<QCheckBox*>().size();
  QTest::mouseClick(arrow, Qt::LeftButton);
  EXPECT_FALSE(bitrate->isVisible());
  QTest::mouseClick(arrow, Qt::LeftButton);
  EXPECT_TRUE(bitrate->isVisible());
  EXPECT_EQ(panel.findChildren<QCheckBox*>().size(), boxes);
}

TEST_F(SettingsPanel, UserActionsFireTheModelsEvents) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  QApplication::processEvents();  // the wrapping buttons' layout requests
  // ClickLeft aims 6 pixels from the left edge: the default centre of a stretched check box can
  // lie beyond its text, where a click does nothing. The box starts ticked, so the click reports
  // "0".
  ClickLeft(Widget<QCheckBox>(panel, 2));
  EXPECT_EQ(events, (std::vector<std::string>{"2 0 0"}));
  events.clear();
  auto* edit = Widget<QLineEdit>(panel, 1);
  edit->selectAll();
  QTest::keyClicks(edit, "12");
  EXPECT_EQ(events, (std::vector<std::string>{"1 1 1", "1 12 12"}));
  events.clear();
  ClickLeft(Widget<QRadioButton>(panel, 4));
  EXPECT_EQ(events, (std::vector<std::string>{"3 short 0"}));  // once, with the group
  EXPECT_FALSE(Widget<QRadioButton>(panel, 5)->isChecked());
  events.clear();
  // Tab 1 is inactive: its edit reports nothing until its check box is ticked,
  // which also opens it.
  QTest::mouseClick(panel.findChild<QPushButton*>("bt_tab1"), Qt::LeftButton);
  EXPECT_TRUE(panel.TabBody(1)->isVisible());
  QTest::keyClicks(Widget<QLineEdit>(panel, 6), "x");
  EXPECT_TRUE(events.empty());
  // Closed again so that the next click has something to open: ticking the box must activate the
  // tab and show its body.
  QTest::mouseClick(panel.findChild<QPushButton*>("bt_tab1"), Qt::LeftButton);
  EXPECT_FALSE(panel.TabBody(1)->isVisible());
  ClickLeft(panel.findChild<QCheckBox*>("cb_tab1"));
  EXPECT_EQ(events, (std::vector<std::string>{"tab 1 1"}));
  EXPECT_TRUE(panel.TabBody(1)->isVisible());
  QTest::keyClicks(Widget<QLineEdit>(panel, 6), "y");
  // The x typed while the tab was inactive went unreported but stayed in the field, so the text is
  // txt, x, y. It is no number and is reported with 0.
  EXPECT_EQ(events.back(), "6 txtxy 0");
  // A press on a label tab's caption toggles it.
  auto* caption = panel.findChildren<QLabel*>().front();
  ASSERT_EQ(S(caption->text()), "Output");
  QTest::mousePress(caption, Qt::LeftButton);
  EXPECT_FALSE(panel.TabBody(0)->isVisible());
}

TEST_F(SettingsPanel, ALanguageSwitchReCaptionsAndKeepsValues) {
  TSettingsContainer panel;
  Declare(panel);
  panel.BuildControls();
  panel.UpdateLanguage(0);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  QApplication::processEvents();  // the wrapping buttons' layout requests
  // Both clicks move away from the defaults (long, ticked), so a switch that reset the values
  // would show.
  ClickLeft(Widget<QRadioButton>(panel, 4));
  ClickLeft(Widget<QCheckBox>(panel, 2));
  events.clear();
  Load(1);
  panel.UpdateLanguage(1);
  EXPECT_EQ(S(panel.findChildren<QLabel*>().front()->text()), "Ausgabe");
  EXPECT_EQ(S(Widget<QCheckBox>(panel, 2)->text()), "Öffnen && zeigen");
  // Load does not set entry 26 itself, so the expected word is read from the table instead of
  // being written out.
  EXPECT_EQ(S(panel.findChild<QPushButton*>("bt_tab0")->text()), SprTexts[26]);
  EXPECT_TRUE(Widget<QRadioButton>(panel, 4)->isChecked());
  EXPECT_FALSE(Widget<QCheckBox>(panel, 2)->isChecked());
  EXPECT_EQ(panel.Model().GetSettingStr(3, ""), "short");
  EXPECT_TRUE(events.empty());
  // Load gives Arabic the German captions, so only the layout direction is checked.
  Load(kLangAR);
  panel.UpdateLanguage(kLangAR);
  EXPECT_EQ(panel.layoutDirection(), Qt::RightToLeft);
}

TEST_F(SettingsPanel, SectionMenuActivatesAllTabsOfItsSection) {
  TSettingsContainer panel;
  auto& m = panel.Model();
  m.AddTab("Files", "", -1, false, true, scTabTypeLabel, scTabContentSection, 1);
  m.AddTab("Size", "size");
  m.AddTab("Date", "date");
  m.EndSection();
  m.AddTab("Other", "other");
  m.OnTabActivationChange = [this](std::int32_t tab, bool on) {
    events.push_back("tab " + std::to_string(tab) + " " + std::to_string(on));
  };
  panel.BuildControls();
  panel.UpdateLanguage(0);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  QApplication::processEvents();  // the wrapping buttons' layout requests
  auto* caption = panel.findChildren<QLabel*>().front();
  ASSERT_EQ(S(caption->text()), "Files");
  // The event is on the stack and delivered with sendEvent, which does not take ownership, so the
  // same object can be sent twice. The handler must return with the menu still open; a blocking
  // exec would hold the test here.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), caption->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(caption, &menuEvent);
  QMenu* menu = panel.SectionMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  // These QAction pointers are used again after the second opening, so the menu has to keep its
  // actions and update only their enabled state.
  const auto actions = menu->actions();
  EXPECT_EQ(S(actions[0]->text()), "Activate All");
  EXPECT_TRUE(actions[0]->isEnabled());
  EXPECT_FALSE(actions[1]->isEnabled());
  actions[0]->trigger();
  EXPECT_EQ(events, (std::vector<std::string>{"tab 0 1"}));
  EXPECT_TRUE(panel.findChild<QCheckBox*>("cb_tab1")->isChecked());
  EXPECT_TRUE(panel.findChild<QCheckBox*>("cb_tab2")->isChecked());
  EXPECT_FALSE(panel.findChild<QCheckBox*>("cb_tab3")->isChecked());
  EXPECT_EQ(S(caption->text()), "Files (2)");
  menu->hide();
  QApplication::sendEvent(caption, &menuEvent);
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_TRUE(actions[1]->isEnabled());
  menu->hide();
}

TEST_F(SettingsPanel, SpacingIndentAndWheel) {
  TSettingsContainer panel;
  Declare(panel);
  // The 30 extra labels make the content far taller than the 150 pixels the panel gets, so there
  // is something to scroll.
  for (int i = 0; i < 30; ++i) panel.Model().AddLabel(0, "Line " + std::to_string(i));
  panel.BuildControls();
  panel.Model().SetTabOpen(1, true);
  EXPECT_EQ(panel.Indent(), panel.fontMetrics().horizontalAdvance("ww") - 2);
  const std::int32_t last = panel.Model().ControlCount() - 1;
  EXPECT_EQ(panel.OptionSpacing(last).bottom(), 6);  // last of tab 0
  EXPECT_EQ(panel.OptionSpacing(6).bottom(), 6);     // last of tab 1
  EXPECT_EQ(panel.OptionSpacing(6).top(), 11);       // declared with a gap
  EXPECT_EQ(panel.OptionSpacing(1).top(), 3);
  EXPECT_EQ(panel.OptionSpacing(1).bottom(), 3);
  EXPECT_EQ(panel.OptionSpacing(1).left(), panel.Indent());
  EXPECT_EQ(panel.OptionSpacing(1).right(), 8);
  panel.resize(200, 150);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  QApplication::processEvents();  // the wrapping buttons' layout requests
  QScrollBar* bar = panel.ScrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 30);
  test::SendWheel(Widget<QLabel>(panel, last - 20), -240);
  EXPECT_EQ(bar->value(), 24);
  test::SendWheel(Widget<QLineEdit>(panel, 1), 120);
  EXPECT_EQ(bar->value(), 12);
}

// The caption and the arrow sit on the header, which toggles on a click of
// its own: one click anywhere there must toggle exactly once.
TEST_F(SettingsPanel, OneClickOnASectionCaptionOrArrowTogglesOnce) {
  TSettingsContainer panel;
  auto& m = panel.Model();
  m.AddTab("Audio", "", -1, false, false, scTabTypeLabel, scTabContentSection, 1);
  m.AddTab("Bitrate", "bitrate");
  m.EndSection();
  panel.BuildControls();
  panel.UpdateLanguage(0);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, test::BudgetMs(10)));
  QApplication::processEvents();
  QLabel* caption = nullptr;
  for (auto* label : panel.findChildren<QLabel*>())
    if (label->text() == "Audio") caption = label;
  ASSERT_NE(caption, nullptr);
  auto* arrow = panel.findChild<TImageCheckBox*>("bt_tab0");
  ASSERT_NE(arrow, nullptr);
  QWidget* body = panel.TabBody(0);
  struct Case {
    QWidget* target;
    QPoint at;
  };
  const Case cases[] = {{caption, QPoint(3, caption->height() / 2)},
                        {arrow, arrow->rect().center()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target == caption ? "caption" : "arrow");
    for (int click = 0; click < 2; ++click) {
      // Taken before the click. A toggle that ran twice would leave TabOpen as it was and differ
      // from this value.
      const bool open = !m.Tab(0).TabOpen;
      QTest::mouseClick(c.target, Qt::LeftButton, {}, c.at);
      EXPECT_EQ(m.Tab(0).TabOpen, open);
      EXPECT_EQ(body->isVisible(), open);
      EXPECT_EQ(arrow->Checked(), open);
    }
  }
}

}  // namespace
}  // namespace qb
