// The virtual list's rows, columns, formats, deletion, sorting, moving and
// table exchange, without widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/virtuallistdata.h"

namespace qb {
namespace {

// The thousands separator is the opposite mark, so the two cannot coincide: Fs(".") groups with
// "," and Fs(",") groups with ".".
FormatSettings Fs(const char* dec) {
  FormatSettings fs;
  fs.decimalSeparator = dec;
  fs.thousandSeparator = std::string(dec) == "," ? "." : ",";
  fs.shortDateFormat = "dd.mm.yyyy";
  fs.longTimeFormat = "hh:nn:ss";
  return fs;
}

// Two string cells (columns 0 and 1) and one integer cell (column 2).
VirtualListData TwoStrOneInt() {
  VirtualListData d;
  d.AddColumn(vlvColCustomStr, 0, "A", 100, 0, taLeftJustify, vlvEditText, vlvFormatDefault, {});
  d.AddColumn(vlvColCustomStr, 1, "B", 100, 0, taLeftJustify, vlvEditText, vlvFormatDefault, {});
  // The second argument counts cells within the column's own kind. This is list column 2, yet it
  // reads integer cell 0, beside string cells 0 and 1.
  d.AddColumn(vlvColCustomInt, 0, "N", 50, 0, taRightJustify, vlvEditText, vlvFormatDefault, {});
  return d;
}

// Reads the IDs in the current row order, so one comparison covers the order and the number of
// rows.
std::vector<std::int32_t> Ids(const VirtualListData& d) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < d.Count(); ++i) ids.push_back(d.Item(i).ID);
  return ids;
}

TEST(VirtualListData, TooManyCellsRefuseTheRowInsteadOfDroppingItsData) {
  VirtualListData d = TwoStrOneInt();
  // Three strings meet two string cells, then two integers meet one integer cell. Both calls
  // return -1 and leave the list empty.
  EXPECT_EQ(d.AddItem(1, InsertPos::End, {"a", "b", "c"}, {}), -1);
  EXPECT_EQ(d.AddItem(1, InsertPos::End, {"a"}, {1, 2}), -1);
  EXPECT_EQ(d.Count(), 0);
  // Too few cells are accepted and the rest are padded with empty text. The result is the index of
  // the new row.
  EXPECT_EQ(d.AddItem(1, InsertPos::End, {"a"}, {}), 0);
  EXPECT_EQ(d.Item(0).StrCells, (TStrArray{"a", ""}));
  // Inserting at the front returns 0 and pushes row 1 down to index 1.
  EXPECT_EQ(d.AddItem(2, InsertPos::Front, {"x", "y"}, {5}), 0);
  EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(d.Item(0).IntCells, (TInt64Array{5}));
  // A column at cell 4 widens every row.
  d.AddColumn(vlvColCustomStr, 4, "E", 10, 0, taLeftJustify, vlvEditNone, vlvFormatDefault, {});
  // Cell numbers start at 0, so cell 4 needs five string cells although only three string columns
  // exist.
  EXPECT_EQ(d.StrCellCount(), 5);
  for (int i = 0; i < d.Count(); ++i) EXPECT_EQ(d.Item(i).StrCells.size(), 5u);
  // A column of type none adds nothing.
  EXPECT_EQ(d.AddColumn(vlvColNone, 0, "-", 10, 0, taLeftJustify, vlvEditNone, vlvFormatDefault, {}), -1);
}

TEST(VirtualListData, AddItemTextsSkipsTheSingleSpaceAndSetItemCopiesWhatFits) {
  VirtualListData d;
  for (int i = 0; i < 6; ++i)
    d.AddColumn(vlvColCustomStr, i, "c", 10, 0, taLeftJustify, vlvEditNone, vlvFormatDefault, {});
  // The third text is a single space, which leaves its cell empty while the later texts keep their
  // positions.
  d.AddItemTexts(true, 9, {"a", "b", " ", "d", "e", "f"});
  EXPECT_EQ(d.Item(0).StrCells, (TStrArray{"a", "b", "", "d", "e", "f"}));
  EXPECT_TRUE(d.Item(0).Checked);
  // Seven texts meet six cells: the surplus "G" is dropped and the call still succeeds, whereas
  // AddItem refuses such a row.
  EXPECT_TRUE(d.SetItem(0, {"A", "B", "C", "D", "E", "F", "G"}, {}));
  EXPECT_EQ(d.Item(0).StrCells[5], "F");
  EXPECT_FALSE(d.SetItem(1, {"x"}, {}));
  // The result is the row index. The second argument decides about an unknown ID: false gives -1,
  // true appends a row, here at index 1.
  EXPECT_EQ(d.SetItemByID(9, false, {"z"}, {}), 0);
  EXPECT_EQ(d.SetItemByID(4, false, {"z"}, {}), -1);
  EXPECT_EQ(d.SetItemByID(4, true, {"z"}, {}), 1);
  // The rows now hold IDs 9 and 4. Although 3 is unused, the answer is 10, one above the highest
  // ID; 50 already lies above it and comes back unchanged.
  EXPECT_EQ(d.GetNextFreeItemID(3), 10);
  EXPECT_EQ(d.GetNextFreeItemID(50), 50);
}

TEST(VirtualListData, FormatsShowTheValueAsTheColumnSays) {
  struct Case {
    TVirtualListViewFormatType format;
    std::int64_t value;
    const char* en;
    const char* de;
  };
  // Worked values: 3725 is 1 * 3600 + 2 * 60 + 5 seconds, 1000 / 1024 rounds to 0.977, and 1234
  // hundredths are 12.34. Percentages get no thousands separator, and the leading-zero formats set
  // a minimum width, so 12345 is not cut. In the packed date the year counts from 1980 and the
  // seconds in steps of two, so 40 means 2020 and 4 means 08.
  const Case cases[] = {
      {vlvFormatDefault, -5, "-5", "-5"},
      {vlvFormatSecToHMS, 3725, "01:02:05", "01:02:05"},
      {vlvFormatSecToMSorHMS, 65, "01:05", "01:05"},
      {vlvFormatBytesToBestUnit, 1000, "0.977 KB", "0,977 KB"},
      {vlvFormat100To1Percent, 1234, "12.34 %", "12,34 %"},
      {vlvFormat100To1Percent, 123456789, "1234567.89 %", "1234567,89 %"},
      {vlvFormatLeadingZeros2, 7, "07", "07"},
      {vlvFormatLeadingZeros3, 7, "007", "007"},
      {vlvFormatLeadingZeros4, 12345, "12345", "12345"},
      // 2020-03-04 05:06:08 packed.
      {vlvFormatFileDate, (40LL << 25) | (3 << 21) | (4 << 16) | (5 << 11) | (6 << 5) | 4, "04.03.2020 05:06:08",
       "04.03.2020 05:06:08"},
      // The default cell 0 and a month 13 name no moment.
      {vlvFormatFileDate, 0, "", ""},
      {vlvFormatFileDate, (40LL << 25) | (13 << 21) | (4 << 16), "", ""},
  };
  for (const Case& c : cases) {
    VirtualListData d;
    d.AddColumn(vlvColCustomInt, 0, "N", 50, 0, taLeftJustify, vlvEditNone, c.format, {});
    d.AddItem(1, InsertPos::End, {}, {c.value});
    EXPECT_EQ(d.DisplayText(0, 0, Fs(".")), c.en) << c.format << " " << c.value;
    EXPECT_EQ(d.DisplayText(0, 0, Fs(",")), c.de) << c.format << " " << c.value;
  }
}

TEST(VirtualListData, ShowOptionsMapNumbersAndKeysAndEditTextsBack) {
  VirtualListData d;
  d.AddColumn(vlvColCustomInt, 0, "I", 50, 0, taLeftJustify, vlvEditDropDown, vlvFormatShowOption, {"A", "B"});
  d.AddColumn(vlvColCustomStr, 0, "S", 50, 0, taLeftJustify, vlvEditDropDown, vlvFormatShowOption,
              {"x = Yes", "y=No", "plain"});
  // The integer cell is a zero-based index into the options: 1 shows "B", while 7 in the next row
  // has no option and shows as the plain number. The string cell is a key, so "x" shows "Yes" and
  // the unknown "z" shows itself.
  d.AddItem(1, InsertPos::End, {"x"}, {1});
  d.AddItem(2, InsertPos::End, {"z"}, {7});
  const FormatSettings fs = Fs(".");
  EXPECT_EQ(d.DisplayText(0, 0, fs), "B");
  EXPECT_EQ(d.DisplayText(1, 0, fs), "7");
  EXPECT_EQ(d.DisplayText(0, 1, fs), "Yes");
  EXPECT_EQ(d.DisplayText(1, 1, fs), "z");
  // Adding the column splits the options at "=" and trims the blanks, so only the display texts
  // remain here. "plain" has no key and stays whole.
  EXPECT_EQ(d.ColumnOf(1)->Options, (TStrArray{"Yes", "No", "plain"}));
  const auto& ic = *d.ColumnOf(0);
  const auto& sc = *d.ColumnOf(1);
  EXPECT_EQ(d.EditTextFor(ic, "1"), "B");
  EXPECT_EQ(d.EditTextFor(ic, "9"), "9");
  // Text that is not a number becomes index -1 in an integer column, whereas the number 9, which
  // has no option, stays "9".
  EXPECT_EQ(d.EditTextFor(ic, "x"), "-1");
  EXPECT_EQ(d.EditTextFor(sc, "y"), "No");
  EXPECT_EQ(d.EditTextFor(sc, "q"), "q");
  EXPECT_EQ(d.StoredValueFor(ic, "B", true), "1");
  // An integer column answers an unknown option with a single space even when the last argument is
  // true. The string column below keeps the text in that case.
  EXPECT_EQ(d.StoredValueFor(ic, "Q", true), " ");
  EXPECT_EQ(d.StoredValueFor(sc, "No", true), "y");
  // Typed text that is no option is kept in a free-text drop-down, never
  // turned into an empty cell.
  EXPECT_EQ(d.StoredValueFor(sc, "maybe", true), "maybe");
  EXPECT_EQ(d.StoredValueFor(sc, "maybe", false), " ");
}

TEST(VirtualListData, CellTextsAndIntegerCellsTakeOnlyWholeNumbers) {
  VirtualListData d = TwoStrOneInt();
  d.AddItem(1, InsertPos::End, {"a", "b"}, {3});
  EXPECT_EQ(d.GetCellText(0, 2), "3");
  // A column that does not exist reads as empty text.
  EXPECT_EQ(d.GetCellText(0, 9), "");
  // Blanks around the number are accepted. The refused texts below return false and must leave -42
  // in the cell.
  EXPECT_TRUE(d.SetCellText(0, 2, " -42 "));
  EXPECT_EQ(d.Item(0).IntCells[0], -42);
  EXPECT_FALSE(d.SetCellText(0, 2, "4x"));
  EXPECT_FALSE(d.SetCellText(0, 2, ""));
  EXPECT_EQ(d.Item(0).IntCells[0], -42);
  EXPECT_TRUE(d.SetCellText(0, 1, "new"));
  EXPECT_EQ(d.GetCellText(0, 1), "new");
}

TEST(VirtualListData, DeletionAsksTheVetoAndHonoursApplyToAll) {
  auto make = [] {
    VirtualListData d = TwoStrOneInt();
    for (int i = 0; i < 5; ++i) d.AddItem(i, InsertPos::End, {}, {});
    return d;
  };
  // One flag per row: rows 0, 2 and 3 are selected, and their IDs equal their indexes.
  const std::vector<bool> sel{true, false, true, true, false};
  {
    VirtualListData d = make();
    int asked = 0;
    // The first answer says no and applies to the rest, so the other two selected rows are not
    // asked about and nothing is deleted.
    d.DeleteRows(sel, false, [&](int, std::int32_t, bool& can, bool& all) {
      ++asked;
      can = false;
      all = true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.Count(), 5);
  }
  {
    VirtualListData d = make();
    // Without the apply-to-all flag the rows are asked about one by one. ID 2 is kept, while 0 and
    // 3 go.
    d.DeleteRows(sel, false, [&](int, std::int32_t id, bool& can, bool&) { can = id != 2; });
    EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{1, 2, 4}));
  }
  {
    VirtualListData d = make();
    // With true the unselected rows 1 and 4 are deleted instead, and an empty callback means no
    // veto.
    d.DeleteRows(sel, true, {});
    EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{0, 2, 3}));
  }
  {
    VirtualListData d = make();
    // The limit keeps the first rows. A limit of 0 empties the list; it does not mean unlimited.
    d.ApplyItemLimit(3);
    EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{0, 1, 2}));
    d.ApplyItemLimit(0);
    EXPECT_EQ(d.Count(), 0);
  }
}

TEST(VirtualListData, SortingFoldsCaseComparesUtf8BytesAndKeepsEqualRunsInOrder) {
  VirtualListData d = TwoStrOneInt();
  // The ID of a row is its index in this array, so the expected orders below can be read against
  // it.
  const char* texts[] = {"b", "\xEF\xBC\xA1", "B", "a", "\xF0\x9F\x98\x80", "c", "C"};
  for (int i = 0; i < 7; ++i) d.AddItem(i, InsertPos::End, {texts[i]}, {i % 3});
  ASSERT_TRUE(d.SortByColumn(vlvColCustomStr, 0, false, true));
  // U+FF21 sorts below U+1F600 by code point (UTF-16 order would swap them).
  EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{3, 0, 2, 5, 6, 1, 4}));
  ASSERT_TRUE(d.SortByColumn(vlvColCustomStr, 0, true, true));
  // Equal keys keep their previous order also when descending and at the end.
  EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{4, 1, 5, 6, 0, 2, 3}));
  // The keys are ID modulo 3. From the previous order 4, 1, 5, 6, 0, 2, 3, key 0 collects 6, 0, 3,
  // key 1 collects 4, 1, and key 2 collects 5, 2.
  ASSERT_TRUE(d.SortByColumn(vlvColCustomInt, 0, false, true));
  EXPECT_EQ(Ids(d), (std::vector<std::int32_t>{6, 0, 3, 4, 1, 5, 2}));
  // False means that nothing was sorted: here there is no column to sort by, and below there is
  // only one row.
  EXPECT_FALSE(d.SortByColumn(vlvColNone, 0, false, true));
  VirtualListData one = TwoStrOneInt();
  one.AddItem(1, InsertPos::End, {}, {});
  EXPECT_FALSE(one.SortByColumn(vlvColCustomStr, 0, false, true));
}

TEST(VirtualListData, MovingTheSelectedBlockStaysInsideTheList) {
  struct Case {
    std::vector<bool> selected;
    int target;
    std::vector<std::int32_t> order;
  };
  // A block moved down ends behind the target row and a block moved up ends in front of it; -1
  // means the end of the list. Separate rows are gathered in their old order, as 0 and 4 are in
  // the last case.
  const Case cases[] = {
      {{false, true, false, false, false}, 3, {0, 2, 3, 1, 4}},
      {{false, false, false, true, false}, 1, {0, 3, 1, 2, 4}},
      {{false, true, true, false, false}, -1, {0, 3, 4, 1, 2}},
      // The last two rows dropped onto the last row: P would be 4 with only
      // three rows packed.
      {{false, false, false, true, true}, 4, {0, 1, 2, 3, 4}},
      {{true, false, false, false, true}, 0, {0, 4, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    VirtualListData d = TwoStrOneInt();
    for (int i = 0; i < 5; ++i) d.AddItem(i, InsertPos::End, {}, {});
    d.MoveSelected(c.selected, c.target);
    EXPECT_EQ(Ids(d), c.order) << c.target;
  }
}

TEST(VirtualListData, TablesRoundTripAndSkipShortRows) {
  VirtualListData d = TwoStrOneInt();
  d.AddItemEx(7, 0, {"a", "b"}, {5}, InsertPos::End);
  d.Item(0).Checked = true;
  // The last flag adds the heading row. The three leading columns for ID, data and check state
  // have empty headings.
  const TStrArray2D t = d.SaveToStrArray2D(true, true, true);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], (TStrArray{"", "", "", "A", "B", "N"}));
  EXPECT_EQ(t[1], (TStrArray{"7", "0", "1", "a", "b", "5"}));
  VirtualListData e = TwoStrOneInt();
  // The second row is one cell short and is skipped. In the third, "x" is no number and gives ID
  // 0, 2147483648 is one above the 32-bit maximum and gives 0, and the extra cell is ignored.
  e.LoadFromStrArray2D(true, true,
                       {{"7", "0", "1", "a", "b", "5"},
                        {"8", "0", "0", "a", "b"},
                        {"x", "3", "0", "c", "d", "2147483648", "extra"}},
                       true);
  ASSERT_EQ(e.Count(), 2);
  EXPECT_EQ(e.SaveToStrArray2D(true, true, false)[0], t[1]);
  EXPECT_EQ(e.Item(1).ID, 0);
  EXPECT_EQ(e.Item(1).Data, 3);
  EXPECT_EQ(e.Item(1).IntCells[0], 0);
  EXPECT_FALSE(e.Item(1).Checked);
}

}  // namespace
}  // namespace qb
