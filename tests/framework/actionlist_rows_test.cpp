/*
 * Drives the table of action rows that stands between action list text and an editor. Text is
 * parsed through the model into rows, the rows are changed or selected, and they are written back
 * to text. The model supplies the registered types and is used as scratch space for parsing, while
 * the rows hold the result. Several functions work on the selected rows, or on the whole table
 * when nothing is selected, and the tests cover both.
 */
#include "framework/actionlist_rows.h"

#include <gtest/gtest.h>

#include "tests/framework/actionlist_fixture.h"

namespace qb {
namespace {

// Gives each test an empty table and a model with the three fixture types. The comment type is
// left out, so a line with an unknown key yields no row.
struct RowsFixture : ::testing::Test {
  TActionListRec model;
  TActionRowTable rows;
  void SetUp() override { test::RegisterActionFixture(model, false); }
  std::vector<std::int32_t> IDs() const {
    std::vector<std::int32_t> ids;
    for (const auto& r : rows.Rows) ids.push_back(r.ID);
    return ids;
  }
};

TEST_F(RowsFixture, IDsContinueOrRenumber) {
  // Cells stand in the order caption, scope, parameter 1, parameter 2, options.
  rows.AppendRow(7, test::atReplace, {"replace", "ALL", "a", "b", ""});
  ActionListTextToListView(rows, &model, "replace 1 a\r\nnope x\r\nreplace 2 b", false);
  // New rows count on from the highest ID present, 7, and the unknown line uses up no ID. With the
  // last argument true the old rows go and numbering restarts at 1.
  EXPECT_EQ(IDs(), (std::vector<std::int32_t>{7, 8, 9}));
  EXPECT_EQ(rows.Rows[2].Cells[1], "2");
  EXPECT_EQ(model.GetActionCount(), 0);  // cleared after use
  ActionListTextToListView(rows, &model, "replace 1 a\r\nreplace 2 b", true);
  EXPECT_EQ(IDs(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(RowsFixture, ScopeKindZeroShowsCaptionAndWritesNoScope) {
  ActionListTextToListView(rows, &model, "case title x", true);
  ASSERT_EQ(rows.RowCount(), 1);
  // The type has no scope field, so "All" is for display only and must not reach the written line.
  EXPECT_EQ(rows.Rows[0].Cells, (TStrArray{"case", "All", "title", "x", ""}));
  std::string text;
  ActionListViewToText(rows, &model, false, text);
  EXPECT_EQ(text, "case title x\r\n");
}

TEST_F(RowsFixture, OnlySelectedAndMissingModel) {
  ActionListTextToListView(rows, &model, "replace 1 a\r\nreplace 2 b", true);
  // The output string is replaced, not appended to, even when there is nothing to write.
  std::string text = "junk";
  ActionListViewToText(rows, &model, true, text);
  EXPECT_EQ(text, "");
  rows.Rows[1].Selected = true;
  ActionListViewToText(rows, &model, true, text);
  EXPECT_EQ(text, "replace 2 b\r\n");
  ActionListViewToText(rows, nullptr, false, text);
  EXPECT_EQ(text, "");
  rows.Rows[0].Data = -1;  // no type: skipped
  ActionListViewToText(rows, &model, false, text);
  EXPECT_EQ(text, "replace 2 b\r\n");
}

TEST_F(RowsFixture, OptionLetters) {
  struct Case {
    std::string before;
    bool add;
    int option;
    std::string after;
  };
  // The dash comes with the first letter and goes with the last one. Adding a letter twice changes
  // nothing, and an option without a letter, such as the scope one, leaves the cell alone.
  const Case cases[] = {
      {"-c", true, alOptTypeRegex, "-cr"},  {"", true, alOptTypeRegex, "-r"},
      {"-c", false, alOptTypeCase, ""},     {"-cr", false, alOptTypeCase, "-r"},
      {"-c", true, alOptTypeCase, "-c"},    {"-c", true, alOptTypeScopeAll1, "-c"},
  };
  for (const auto& c : cases) {
    rows.ClearRows();
    rows.AppendRow(1, test::atReplace, {"replace", "ALL", "a", "b", c.before});
    if (c.add) {
      AddActionRowOption(rows, &model, c.option);
    } else {
      RemoveActionRowOption(rows, &model, c.option);
    }
    EXPECT_EQ(rows.Rows[0].Cells[4], c.after) << c.before << " " << c.option;
  }
  // A type that lacks the option keeps its cell.
  rows.ClearRows();
  rows.AppendRow(1, test::atMove, {"move", "1", "2", "", ""});
  AddActionRowOption(rows, &model, alOptTypeCase);
  EXPECT_EQ(rows.Rows[0].Cells[4], "");
}

TEST_F(RowsFixture, SelectionScope) {
  ActionListTextToListView(rows, &model, "replace 1 a b\r\nreplace 2 c d\r\nmove 1 2", true);
  struct Case {
    std::vector<bool> selected;
    int swapped;
    std::string firstP1;
  };
  // No selection means the whole table, so both replace rows swap. A selected move row swaps
  // nothing, as its type is not swappable, and the other rows stay untouched.
  const Case cases[] = {{{false, false, false}, 2, "b"}, {{false, true, false}, 1, "a"},
                        {{false, false, true}, 0, "a"}};
  for (const auto& c : cases) {
    // Swapping changes the rows, so each case starts from freshly read ones.
    ActionListTextToListView(rows, &model, "replace 1 a b\r\nreplace 2 c d\r\nmove 1 2", true);
    for (std::size_t i = 0; i < c.selected.size(); ++i) rows.Rows[i].Selected = c.selected[i];
    EXPECT_EQ(ListViewHasSwappableActions(rows, &model), c.swapped > 0);
    EXPECT_EQ(SwapActionParameters(rows, &model), c.swapped);
    EXPECT_EQ(rows.Rows[0].Cells[2], c.firstP1);
  }
}

TEST_F(RowsFixture, OptionStates) {
  ActionListTextToListView(rows, &model, "replace 1 a b -cr\r\nreplace 2 c d -w\r\nmove 1 2", true);
  auto s = GetActionRowOptionStates(rows, &model, true);
  // Bits 0 to 3 stand for c, r, a and w. An option can be added if at least one row lacks it and
  // removed if at least one row has it: c and r from row 1 plus w from row 2 give 1011.
  EXPECT_EQ(s.CanAdd & 0xF, 0xFu);  // row 2 lacks c, r, a; row 1 lacks a, w
  EXPECT_EQ(s.CanRemove, 0b1011u);
  rows.Rows[0].Selected = true;
  s = GetActionRowOptionStates(rows, &model, true);
  // With just row 1 in view, which has c and r, what can be added is a and w, 1100.
  EXPECT_EQ(s.CanAdd & 0xF, 0b1100u);
  EXPECT_EQ(s.CanRemove, 0b0011u);
  rows.Rows[0].Selected = false;
  rows.Rows[2].Selected = true;
  s = GetActionRowOptionStates(rows, &model, true);
  EXPECT_EQ(s.CanAdd & 0xF, 0u);
  EXPECT_EQ(s.CanRemove, 0u);
}

TEST_F(RowsFixture, PutRow) {
  EXPECT_EQ(PutActionRowCells(rows, -1, test::atReplace, {"replace", "1", "a", "", ""}), 0);
  EXPECT_EQ(PutActionRowCells(rows, -1, test::atReplace, {"replace", "2", "a", "", ""}), 1);
  // The second argument is a row ID and the result a row index: ID 1 is replaced in place at index
  // 0. With -1 a row is appended under the next ID, and the unknown ID 9 is appended under that
  // very number.
  EXPECT_EQ(PutActionRowCells(rows, 1, test::atMove, {"move", "3", "1", "", ""}), 0);
  EXPECT_EQ(rows.Rows[0].Data, test::atMove);
  EXPECT_EQ(PutActionRowCells(rows, 9, test::atReplace, {"replace", "4", "a", "", ""}), 2);
  EXPECT_EQ(IDs(), (std::vector<std::int32_t>{1, 2, 9}));
}

}  // namespace
}  // namespace qb
