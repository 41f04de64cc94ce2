/*
 * Covers the parts the spreadsheet writers share, without writing a file. Rows go into the base
 * class and come back through ForEachRow, padded to one width; column types and alignments are
 * then worked out from the specifications and the defaults. The remaining tests take the helpers
 * alone: number parsing, content width, the column specification object and XML escaping.
 */
#include <gtest/gtest.h>

#include "filelist/export/spreadsheet/columnspec.h"
#include "filelist/export/spreadsheet/spreadsheet.h"
#include "filelist/export/spreadsheet/xmltext.h"

namespace qb {
namespace {

// Lets the tests call two base class members directly and collects rows through the same iteration
// the writers use.
class Model : public TDocBaseSpreadsheetMinimal {
 public:
  using TDocBaseSpreadsheetMinimal::ColumnCount;
  using TDocBaseSpreadsheetMinimal::ContentWidth;
  // The rows as the writers are handed them.
  TStrArray2D Written() const {
    TStrArray2D rows;
    // Returning true asks for the next row. The cells are copied into the result, and the row
    // index and link row are ignored.
    ForEachRow(false, [&](std::size_t, const TStrArray& cells, const TStrArray*) {
      rows.push_back(cells);
      return true;
    });
    return rows;
  }
};

// Column count follows the longest row, 3 here, and shorter rows are filled with empty strings at
// the end.
TEST(SpreadsheetModel, RowsArePaddedToTheLongest) {
  Model m;
  m.SetData({{"a", "b"}, {"c", "d", "e"}, {"f"}});
  EXPECT_EQ(m.ColumnCount(), 3);
  EXPECT_EQ(m.Written(), (TStrArray2D{{"a", "b", ""}, {"c", "d", "e"}, {"f", "", ""}}));

  // Longer new rows pad the old ones too.
  m.AddRows({{"1", "2", "3", "4"}});
  EXPECT_EQ(m.ColumnCount(), 4);
  EXPECT_EQ(m.Written(),
            (TStrArray2D{{"a", "b", "", ""}, {"c", "d", "e", ""}, {"f", "", "", ""}, {"1", "2", "3", "4"}}));

  TStrArray2D moved{{"x"}, {"y", "z"}};
  m.SetData(std::move(moved));
  // SetData replaces everything: the four columns from before are gone, and the width is 2 again.
  EXPECT_EQ(m.Written(), (TStrArray2D{{"x", ""}, {"y", "z"}}));
}

// The number of columns comes from the data, not from the specifications: one column is specified,
// yet without rows both arrays are empty.
TEST(SpreadsheetModel, NoRowsGiveEmptyArrays) {
  Model m;
  m.DynamicCellFormat = true;
  m.ColumnSpecifications().AddColumn(csDataNumber, csWidthDefault, 0, csAlignRight);
  EXPECT_TRUE(m.GetColumnDataTypes().empty());
  EXPECT_TRUE(m.GetColumnAlignments().empty());
}

TEST(SpreadsheetModel, ColumnTypesAndAlignmentsFromDefaultsAndSpecification) {
  Model m;
  m.SetData({{"1", "2", "3"}});
  m.ColumnSpecifications().AddColumn(csDataNumber, csWidthDefault, 0, csAlignDefault);
  m.ColumnSpecifications().AddColumn(csDataDefault, csWidthDefault, 0, csAlignRight);
  // The third column has no specification and counts as default. DynamicCellFormat then turns both
  // default columns into dynamic ones, whether specified or not, and leaves the explicit number
  // type alone.
  EXPECT_EQ(m.GetColumnDataTypes(), (TCSDataTypeArr{csDataNumber, csDataDefault, csDataDefault}));
  m.DynamicCellFormat = true;
  EXPECT_EQ(m.GetColumnDataTypes(), (TCSDataTypeArr{csDataNumber, csDataDynamic, csDataDynamic}));
  EXPECT_EQ(m.GetColumnAlignments(), (TCSAlignmentArr{csAlignDefault, csAlignRight, csAlignDefault}));
}

// A comma is taken as the decimal separator, outer blanks are dropped, and a percent sign divides
// by 100: "12,5 %" becomes 12.5 and then 0.125. A percent sign without digits is no number. The
// output is checked only on success.
TEST(SpreadsheetModel, NormalizeNumber) {
  struct Case {
    const char* text;
    bool ok;
    const char* value;
  } cases[] = {
      {"12.5%", true, "0.125"}, {"12,5 %", true, "0.125"}, {"1,5", true, "1.5"},
      {"7", true, "7"},         {" 3.25 ", true, "3.25"},  {"50%", true, "0.5"},
      {"0.1", true, "0.1"},     {"abc", false, ""},        {"", false, ""},
      {"%", false, ""},
  };
  for (const auto& c : cases) {
    std::string v;
    EXPECT_EQ(TDocBaseSpreadsheetMinimal::NormalizeNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // At most 15 significant digits are written, and a whole value gets no decimal point.
  EXPECT_EQ(FormatGeneral15(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FormatGeneral15(20 * 0.2), "4");
}

TEST(SpreadsheetModel, ContentWidthCountsTheTextAsItIs) {
  Model m;
  // The content width counts the text as it is: a name holding "<" and ">"
  // is not shortened.
  m.SetData({{"<b>name</b>"}, {"\xE6\x97\xA5"}});
  // 3 + 4 + 4 characters make 11; with the tags stripped it would be 4.
  EXPECT_EQ(m.ContentWidth(0), 11);
}

TEST(ColumnSpecification, Queries) {
  TColumnSpecificationObj s;
  EXPECT_FALSE(s.HasWidths());
  EXPECT_FALSE(s.HasAlignments());
  EXPECT_FALSE(s.NeedsStyles());
  EXPECT_EQ(s.AddColumn(csDataStr, csWidthDefault, 0, csAlignDefault), 0);
  EXPECT_EQ(s.AddColumn(csDataStr, csWidthFixed, 3.5, csAlignDefault), 1);
  EXPECT_EQ(s.AddColumn(csDataDate, csWidthDefault, 0, csAlignDefault), 2);
  EXPECT_TRUE(s.HasWidths());
  // All three columns use the default alignment, which does not count as having one; likewise only
  // the fixed width makes HasWidths true.
  EXPECT_FALSE(s.HasAlignments());
  EXPECT_TRUE(s.NeedsStyles());  // the date column
  TCSWidthType t;
  double w;
  EXPECT_TRUE(s.GetWidth(1, t, w));
  EXPECT_EQ(t, csWidthFixed);
  EXPECT_EQ(w, 3.5);
  // Index 3 is past the last column. The call fails but still resets both outputs, so the values 1
  // left behind do not leak through.
  EXPECT_FALSE(s.GetWidth(3, t, w));
  EXPECT_EQ(t, csWidthDefault);
  EXPECT_EQ(w, 0);
  // The second argument is the answer for columns without a specification. A specified column
  // returns its own value, even if that is csAlignDefault.
  EXPECT_EQ(s.GetAlignment(5, csAlignJustify), csAlignJustify);
  EXPECT_EQ(s.GetAlignment(0, csAlignJustify), csAlignDefault);

  TColumnSpecificationObj copy;
  copy.AddColumn(csDataBoolean, csWidthDefault, 0, csAlignRight);
  copy.Assign(s);
  // Assign replaces the old column: the count is 3, not 4.
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Columns()[2].DataType, csDataDate);
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);

  TColumnSpecificationObj p;
  p.AddColumn(csDataPercentage, csWidthDefault, 0, csAlignDefault);
  EXPECT_TRUE(p.NeedsStyles());
}

TEST(ColumnSpecification, AlignmentFromTheList) {
  EXPECT_EQ(AlignmentToCSAlignment(0), csAlignLeft);
  EXPECT_EQ(AlignmentToCSAlignment(1), csAlignRight);
  EXPECT_EQ(AlignmentToCSAlignment(2), csAlignCenter);
  EXPECT_EQ(AlignmentToCSAlignment(3), csAlignDefault);
  EXPECT_EQ(AlignmentToCSAlignment(-1), csAlignDefault);
}

// Text and attribute results differ only for tab and line feed. A parser turns these into blanks
// inside an attribute, so they are written there as character references. CR needs a reference in
// both places, because a parser would read it as a line feed.
TEST(XmlText, EscapesMarkupAndReplacesWhatXmlForbids) {
  struct Case {
    std::string in, text, attribute;
  } cases[] = {
      {"Tom & Jerry <b> \"q\" 'a'", "Tom &amp; Jerry &lt;b&gt; &quot;q&quot; &apos;a&apos;",
       "Tom &amp; Jerry &lt;b&gt; &quot;q&quot; &apos;a&apos;"},
      {"bad\x01.txt", "bad\xEF\xBF\xBD.txt", "bad\xEF\xBF\xBD.txt"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx", "nul\xEF\xBF\xBDx"},
      {"esc\x1B\x0B\x0C", "esc\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "esc\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xE9", "caf\xC3\xA9", "caf\xC3\xA9"},          // Latin-1 reading
      {"\xEF\xBF\xBF!", "\xEF\xBF\xBD!", "\xEF\xBF\xBD!"},  // U+FFFF
      {"\xC3\x84 \xE6\x97\xA5", "\xC3\x84 \xE6\x97\xA5", "\xC3\x84 \xE6\x97\xA5"},
      {"a\tb\nc\rd", "a\tb\nc&#13;d", "a&#9;b&#10;c&#13;d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlText(c.in), c.text);
    std::string a;
    AppendXmlAttribute(a, c.in);
    EXPECT_EQ(a, c.attribute);
  }
  // Counts characters, not bytes: two of the three letters are four bytes, and none is cut in
  // half.
  EXPECT_EQ(CutChars("\xC3\x84\xC3\x84\xC3\x84", 2), "\xC3\x84\xC3\x84");
  EXPECT_EQ(CutChars("abc", 5), "abc");
}

}  // namespace
}  // namespace qb
