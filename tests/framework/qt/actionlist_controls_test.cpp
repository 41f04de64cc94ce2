/*
 * Drives the action configuration panel and the type chooser with real clicks and key presses,
 * then compares what they show and hand back. The fixture registers a small set of action types in
 * a model and binds one shared panel to it. A test usually sets or types an action, reads it back
 * as separate fields, a table row or a text line, and in the round-trip tests parses that line
 * into a second model. The error callback counts reports, so tests can also tell silent checks
 * from reported ones.
 */
#include "framework/qt/actionlist_controls.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "controls/idcombobox.h"
#include "controls/virtuallistview.h"
#include "tests/framework/actionlist_fixture.h"
#include "tests/support/gui.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Shared setup for the panel tests: the panel is a child of the host, which owns and deletes it.
// The host is shown because focus and simulated input are meant for visible widgets.
class ActionControls : public test::GuiTest {
 protected:
  // Declared before the host so that it is destroyed after it: members go in reverse order, and
  // the panel deleted with the host holds a pointer to this model.
  TActionListRec model;
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  TActionConfig* config = nullptr;
  int errors = 0;
  void SetUp() override {
    LoadLanguage(0);
    test::RegisterActionFixture(model, false);
    config = new TActionConfig(host.get());
    // Replaces the error display with a check and a counter. A report with another title or text
    // fails the running test, whichever test that is.
    config->ShowError = [this](const std::string& title, const std::string& text) {
      EXPECT_EQ(title, "Error");
      EXPECT_EQ(text, "Please fill out all required fields.");
      ++errors;
    };
    config->SetModel(&model, 0, test::atReplace);
    host->resize(400, 600);
    host->show();
  }
  // Asks for the widget's own hidden flag, not isVisible(), so the answer does not depend on
  // whether the parents are on screen.
  static bool Shown(QWidget* w) { return !w->isHidden(); }
};

// The second SetModel argument filters the types: 0 offers all three in a combo box and puts the
// category before the name of move, while 1 offers two and drops that prefix. Filter 2 switches to
// radio buttons, which is mode 2.
TEST_F(ActionControls, ChooserFilterAndPrefixes) {
  TActionTypeChooser all(host.get());
  all.SetModel(&model, 0);
  ASSERT_EQ(all.Mode(), 1);
  ASSERT_EQ(all.Combo()->count(), 3);
  EXPECT_EQ(all.Combo()->GetItemCaption(0), "Replace (replace)");
  EXPECT_EQ(all.Combo()->GetItemCaption(1), "Category - Name (move)");
  EXPECT_EQ(all.SelectedAction(), test::atReplace);

  TActionTypeChooser cat1(host.get());
  cat1.SetModel(&model, 1);
  ASSERT_EQ(cat1.Combo()->count(), 2);
  EXPECT_EQ(cat1.Combo()->GetItemCaption(1), "Name (move)");

  TActionTypeChooser cat2(host.get());
  cat2.SetModel(&model, 2);
  ASSERT_EQ(cat2.Mode(), 2);
  auto radios = cat2.RadioButtons();
  ASSERT_EQ(radios.size(), 2u);
  EXPECT_EQ(radios[1]->Caption(), "Uppercase (case)");
  // -1 marks that no event has come. It is set again before the programmatic selection, so a late
  // or unwanted event would show.
  int changed = -1;
  cat2.OnChange = [&](int t) { changed = t; };
  cat2.show();
  QTest::mouseClick(radios[1], Qt::LeftButton);
  EXPECT_EQ(changed, test::atCase);
  EXPECT_EQ(cat2.SelectedAction(), test::atCase);
  changed = -1;
  cat2.SetSelectedAction(test::atReplace);  // no event
  EXPECT_EQ(changed, -1);
  EXPECT_TRUE(radios[0]->isChecked());
}

// The move type offers only All in its first scope and only Selected in its second, so each panel
// must hide the other box.
TEST_F(ActionControls, TwoScopePanelsWithOneBoxEachAndExclusion) {
  config->SetActionType(test::atMove);
  EXPECT_TRUE(Shown(config->Scope(1).Panel) && Shown(config->Scope(2).Panel));
  EXPECT_TRUE(Shown(config->Scope(1).All));
  EXPECT_FALSE(Shown(config->Scope(1).Selected));
  EXPECT_FALSE(Shown(config->Scope(2).All));
  EXPECT_TRUE(Shown(config->Scope(2).Selected));
  EXPECT_FALSE(Shown(config->OptionsPanel()));
  // Layout order 1: scopes above parameters.
  EXPECT_LT(config->layout()->indexOf(config->ScopesGroup()), config->layout()->indexOf(config->ParamsGroup()));

  config->SetActionType(test::atReplace);
  auto s1 = config->Scope(1);
  // Both boxes of one panel exclude each other: Selected is ticked first, and ticking All must
  // clear it.
  QTest::mouseClick(s1.Selected, Qt::LeftButton);
  QTest::mouseClick(s1.All, Qt::LeftButton);
  EXPECT_TRUE(s1.All->isChecked());
  EXPECT_FALSE(s1.Selected->isChecked());
  // Here the boxes are set by code, not by a click, and the exclusion must hold as well. The click
  // in panel 1 that follows must leave panel 2 alone.
  config->Scope(2).Selected->setChecked(true);
  config->Scope(2).All->setChecked(true);
  QTest::mouseClick(s1.Selected, Qt::LeftButton);
  EXPECT_FALSE(s1.All->isChecked());
  EXPECT_TRUE(config->Scope(2).All->isChecked());
  EXPECT_FALSE(config->Scope(2).Selected->isChecked());
}

// Two scopes are joined with a colon when read: All in the first and Selected in the second give
// "ALL:SELECTED". A lone "ALL" set for a type with two scopes comes back as "ALL", with no second
// half added.
TEST_F(ActionControls, ReadingTwoScopes) {
  config->SetActionType(test::atMove);
  config->Param(1).Edit->setFocus();
  QTest::keyClicks(config->Param(1).Edit, "1-3");
  QTest::mouseClick(config->Scope(1).All, Qt::LeftButton);
  QTest::mouseClick(config->Scope(2).Selected, Qt::LeftButton);
  int type;
  std::string scope, p1, p2, options;
  ASSERT_TRUE(config->GetAction(true, type, scope, p1, p2, options));
  EXPECT_EQ(scope, "ALL:SELECTED");
  EXPECT_EQ(p1, "1-3");
  config->SetAction(test::atMove, "ALL", "2", "", "");
  ASSERT_TRUE(config->GetAction(true, type, scope, p1, p2, options));
  EXPECT_EQ(scope, "ALL");
  // The scope is split at the colon and the leading blank stays in the edit, giving " 2". The text
  // line drops it, so the result is "move 2:5 2" and not a line with a doubled blank.
  config->SetAction(test::atMove, " 2:5", "2", "", "");
  EXPECT_EQ(config->Scope(1).Edit->Text(), " 2");
  std::string line;
  ASSERT_TRUE(config->GetActionText(line));
  EXPECT_EQ(line, "move 2:5 2");
  EXPECT_EQ(errors, 0);
}

TEST_F(ActionControls, Validation) {
  TActionListRec m;
  // Registers a type from the few properties that matter here and returns its index. The key is
  // built from the current type count, so each one differs: t0, t1 and so on.
  auto reg = [&](TActionListScopeKind scope, int p1, int p2, TActionListOptionSet opts) {
    TActionListActionTypeRecord t;
    t.Key = "t" + std::to_string(m.GetTypeCount());
    t.ScopeKind = scope;
    t.Param1Kind = p1;
    t.Param2Kind = p2;
    t.Options = opts;
    // Apart from key and caption, the choices differ only in the fifth value. With 1 ("one") the
    // action is complete without a second parameter; with 2 ("two") an empty one is refused.
    if (p1 == 6) t.Choices = {{1, "one", "One", -1, 1, -1}, {1, "two", "Two", -1, 2, -1}};
    return m.RegisterType(t);
  };
  struct Case {
    const char* name;
    int type;
    std::string scope, p1, p2;
    bool valid;
  };
  const int noScope = reg(0, 1, 1, 0);
  const int oneScope = reg(1, 1, 0, 0);
  const int twoScopes = reg(3, 0, 0, 0);
  const int canBeEmpty = reg(0, 1, 1, AlOpt(alOptTypeParam1CanBeEmptyString) | AlOpt(alOptTypeParam2CanBeEmptyString));
  const int choice = reg(0, 6, 1, 0);
  const int comment = reg(5, 1, 0, 0);
  // Each case fills a type and says whether the action is complete. For example ":2" leaves the
  // first of two scopes empty and fails, "1:2" fills both, and "ALL" alone counts for both.
  const Case cases[] = {
      {"no scope filled", noScope, "", "a", "b", true},
      {"no scope empty p2", noScope, "", "a", "", false},
      {"no scope empty p1", noScope, "", "", "b", false},
      {"one scope empty", oneScope, "", "a", "", false},
      {"one scope list", oneScope, "1", "a", "", true},
      {"two scopes one empty", twoScopes, ":2", "", "", false},
      {"two scopes", twoScopes, "1:2", "", "", true},
      {"two scopes all", twoScopes, "ALL", "", "", true},
      {"both may be empty", canBeEmpty, "", "", "", true},
      {"choice without param 2", choice, "", "one", "", true},
      {"choice with param 2 empty", choice, "", "two", "", false},
      {"choice with param 2", choice, "", "two", "x", true},
      {"comment", comment, "", "text", "", true},
  };
  config->SetModel(&m, 0, -1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors = 0;
    config->SetAction(c.type, c.scope, c.p1, c.p2, "");
    int type;
    std::string scope, p1, p2, options;
    EXPECT_EQ(config->GetAction(true, type, scope, p1, p2, options), c.valid);
    EXPECT_EQ(errors, c.valid ? 0 : 1);
    // The same action is read again with false as first argument. The verdict must be the same,
    // but the error count must stay where the first call left it, since this form reports nothing.
    EXPECT_EQ(config->GetAction(false, type, scope, p1, p2, options), c.valid);
    EXPECT_EQ(errors, c.valid ? 0 : 1);
    // A type without a scope to fill in still yields a scope text, "All", and the comment kind
    // yields "Comment".
    if (c.type == noScope && c.valid) {
      EXPECT_EQ(scope, "All");
    }
    if (c.type == comment) {
      EXPECT_EQ(scope, "Comment");
    }
  }
}

// The chosen value decides what else is shown. Stepping down from "upper" to "title" brings up the
// second parameter as a memo, and one more step brings up the options.
TEST_F(ActionControls, ChoiceRuleAndParam2ChoiceList) {
  config->SetActionType(test::atCase);
  auto p2 = config->Param(2);
  EXPECT_TRUE(Shown(config->Param(1).Choice));
  EXPECT_FALSE(Shown(p2.Panel));  // "upper" shows parameter 1 only
  auto* combo = config->Param(1).Choice;
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->SelectedStrId(), "title");
  EXPECT_TRUE(Shown(p2.Panel));
  EXPECT_TRUE(Shown(p2.Memo));
  EXPECT_FALSE(Shown(config->OptionsPanel()));
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_TRUE(Shown(config->OptionsPanel()));

  TActionListRec m;
  TActionListActionTypeRecord t;
  t.Key = "pick";
  t.Param1Kind = 1;
  t.Param2Kind = 6;
  // The first value of a choice names the parameter it belongs to. Only "a" and "b" carry a 2, so
  // the second combo box holds two entries and one step down from "a" gives "b".
  t.Choices = {{1, "p1", "P1", -1, 0, -1}, {2, "a", "A", -1, 0, -1}, {2, "b", "B", -1, 0, -1}};
  m.RegisterType(t);
  config->SetModel(&m, 0, 0);
  ASSERT_EQ(config->Param(2).Choice->count(), 2);
  config->Param(1).Edit->SetText("x");
  config->Param(2).Choice->setFocus();
  QTest::keyClick(config->Param(2).Choice, Qt::Key_Down);
  int type;
  std::string scope, p1, p2s, options;
  ASSERT_TRUE(config->GetAction(true, type, scope, p1, p2s, options));
  EXPECT_EQ(p2s, "b");
}

TEST_F(ActionControls, MultiLineRowCellIsEscapedAndRoundTrips) {
  config->SetAction(test::atCase, "", "title", "", "");
  auto* memo = config->Param(2).Memo;
  memo->setFocus();
  QTest::keyClicks(memo, "one");
  QTest::keyClick(memo, Qt::Key_Return);
  // The text ends in a single backslash, so escaping has to keep a typed backslash apart from the
  // one that stands for the line break.
  QTest::keyClicks(memo, "tw\\");
  int type;
  TStrArray cells;
  ASSERT_TRUE(config->GetActionRow(type, cells));
  const std::string expected = ActionListEscapeField(memo->Text());
  EXPECT_EQ(cells, (TStrArray{"case", "All", "title", expected, ""}));
  // The expected cell above comes from the escape function itself. This looks for a literal
  // backslash and n, so an unescaped line break could not pass unnoticed.
  EXPECT_NE(cells[3].find("\\n"), std::string::npos);
  // The row goes into a list view and back into the configuration.
  TVirtualListView view;
  AddActionListColumns(&view, {});
  TActionListViewRows rows(&view);
  AppendActionRow(*config, rows);
  AppendActionRow(*config, rows);
  ASSERT_EQ(view.GetItemCount(), 2);
  // Row IDs count from 1, so the second row, at index 1, has ID 2.
  EXPECT_EQ(view.Data().Item(1).ID, 2);
  EXPECT_EQ(view.Data().Item(1).Data, test::atCase);
  const std::string typed = memo->Text();
  // Another action is loaded in between, so the memo text compared below must come from the stored
  // cell and cannot be left over from typing.
  config->SetAction(test::atReplace, "ALL", "a", "b", "");
  config->SetAction(test::atCase, "", "title", view.Data().Item(0).StrCells[3], "");
  EXPECT_EQ(memo->Text(), typed);
  std::string line;
  ASSERT_TRUE(config->GetActionText(line));
  TActionListRec parsed;
  test::RegisterActionFixture(parsed, false);
  ASSERT_TRUE(parsed.ParseText(line, true));
  EXPECT_EQ(parsed.Actions[0].Param2, typed);
}

// The text line is read with its escapes decoded: whatever the user types,
// a backslash in the scope or a second parameter that names a choice, the
// line gives the action back as configured.
TEST_F(ActionControls, TextLineReadsBackAsTyped) {
  struct Case {
    int type;
    const char *scope, *p1, *p2;
    std::int32_t optionBits;
  };
  // The doubled backslashes are C++ notation: the first scope is typed as 1, backslash, n, 2 and
  // holds no line break. The last number is a bit mask of options, so 2 is option 1 and 8 is
  // option 3.
  const Case cases[] = {
      {test::atReplace, "1\\n2", "a\\b", "c\\r", 2},
      {test::atReplace, "2\\", "\\", "", 1},
      {test::atCase, "", "upper", "title", 0},  // the first choice is kept then
      {test::atCase, "", "upper", "title", 8},
      {test::atCase, "", "upper", "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope) + " " + c.p1 + " " + c.p2);
    // Starts each case from empty fields and cleared options, because the typing and the clicks
    // below add to what is there. The choice of the case type is set here, as it is not typed.
    config->SetAction(c.type, "", c.type == test::atCase ? c.p1 : "", "", "");
    if (c.type == test::atReplace) {
      config->Scope(1).Edit->setFocus();
      QTest::keyClicks(config->Scope(1).Edit, c.scope);
      config->Param(1).Edit->setFocus();
      QTest::keyClicks(config->Param(1).Edit, c.p1);
      config->Param(2).Edit->setFocus();
      QTest::keyClicks(config->Param(2).Edit, c.p2);
    } else {
      config->Param(2).Memo->setFocus();
      QTest::keyClicks(config->Param(2).Memo, c.p2);
    }
    for (int option = 0; option < 4; ++option) {
      if ((c.optionBits & (1 << option)) != 0) QTest::mouseClick(config->OptionBox(option), Qt::LeftButton);
    }
    std::string line;
    ASSERT_TRUE(config->GetActionText(line));
    TActionListRec parsed;
    test::RegisterActionFixture(parsed, false);
    ASSERT_TRUE(parsed.ParseText(line, true)) << line;
    const TActionListActionRecord& a = parsed.Actions[0];
    EXPECT_EQ(a.TypeIndex, c.type) << line;
    // The scope is compared only for replace, the one type here for which a scope was typed.
    if (c.type == test::atReplace) {
      EXPECT_EQ(a.Scope, c.scope) << line;
    }
    EXPECT_EQ(a.Param1, c.p1) << line;
    EXPECT_EQ(a.Param2, c.p2) << line;
    EXPECT_EQ(a.OptionBits, c.optionBits) << line;
  }
  EXPECT_EQ(errors, 0);
}

TEST_F(ActionControls, OptionsAndTextLine) {
  config->SetAction(test::atReplace, "SELECTED", "a b", "", "-rw");
  EXPECT_TRUE(config->Scope(1).Selected->isChecked());
  EXPECT_TRUE(config->OptionBox(alOptTypeRegex)->isChecked());
  // Case is ticked last, yet the line reads "-crw": the letters follow a fixed order, not the
  // order of ticking. The empty second parameter is written as "" ahead of them.
  QTest::mouseClick(config->OptionBox(alOptTypeCase), Qt::LeftButton);
  std::string line;
  ASSERT_TRUE(config->GetActionText(line));
  EXPECT_EQ(line, "replace SELECTED \"a b\" \"\" -crw");
  TAdvancedMemo memo;
  // The memo starts with text that has no line end. The append must put the action on a line of
  // its own and close it, giving x, the action and a final line feed.
  memo.SetText("x");
  AppendActionTextLine(*config, &memo);
  EXPECT_EQ(memo.Text(), "x\n" + line + "\n");  // the memo keeps LF
  EXPECT_EQ(config->Param(2).Label->text(), "Replace with:");
  EXPECT_EQ(config->OptionBox(alOptTypeCase)->Caption(), "Match Case (-c)");
}

}  // namespace
}  // namespace qb
