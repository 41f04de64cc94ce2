// Layout of the column, tabbed and multi labels with a fixed-advance fake
// font (7 px a character, 16 px a line): no window needed.
#include <gtest/gtest.h>

#include "controls/columnlabel.h"
#include "controls/multilabel.h"
#include "controls/tabbedlabel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

const test::FixedAdvanceMeasurer m;
const test::FixedAdvanceMeasurer boldM(8);

TEST(ColumnLabelLayout, ColumnsAre20WiderThanTheirWidestUnmarkedCell) {
  const TStrArray2D cells{{"ab", "abcd", "x"}, {"abc", "a", "yy"}, {"", "long text here"}};
  const std::vector<std::vector<bool>> spans{{false, false, false}, {false, false, false}, {false, true}};
  const auto l = LayoutColumnLabel(cells, spans, 0, false, m);
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[1].x, 3 * 7 + 20);          // column 1 after "abc"
  EXPECT_EQ(l[2].x, 3 * 7 + 20 + 4 * 7 + 20);  // the marked long cell does not widen column 1
  EXPECT_EQ(l[3].y, 16);
  EXPECT_EQ(l[7].y, 32);
  const auto fixed = LayoutColumnLabel(cells, spans, 100, false, m);
  EXPECT_EQ(fixed[0].x, 0);
  EXPECT_EQ(fixed[1].x, 100);
  EXPECT_EQ(fixed[2].x, 200);
}

TEST(ColumnLabelLayout, FormatPrefixSetsBoldAndColourPerCell) {
  const TStrArray2D cells{{"\\b\\cFF0000 red", "plain", "\\nospace", "\\x\\czzzzzz t"}};
  const std::vector<std::vector<bool>> spans{{false, false, false, false}};
  const auto l = LayoutColumnLabel(cells, spans, 0, true, m);
  EXPECT_EQ(l[0].text, "red");
  EXPECT_TRUE(l[0].bold);
  EXPECT_EQ(l[0].color, RGBToColor(0xFF, 0, 0));
  EXPECT_EQ(l[1].text, "plain");
  EXPECT_FALSE(l[1].bold);
  EXPECT_EQ(l[1].color, clBlack);
  EXPECT_EQ(l[2].text, "\\nospace");
  EXPECT_EQ(l[3].text, "t");
  EXPECT_EQ(l[3].color, clBlack);
  EXPECT_EQ(l[1].x, 3 * 7 + 20);  // the prefix takes no room
}

TEST(TabbedLabelLayout, FixedWidthCellsAndHitTests) {
  TabbedLabelStyle s;
  s.fixedTabWidth = 80;
  s.tabStartPosition = 30;
  const TStrArray tabs{"One", "Two", "Three"};
  const auto l = LayoutTabbedLabel("Cap", tabs, 0, s, m, boldM);
  EXPECT_EQ(l.rightEdges, (std::vector<int>{80, 160, 240}));
  EXPECT_EQ(l.textX[1], 80 + (80 - 21) / 2);
  EXPECT_EQ(l.textX[0], (80 - 21) / 2 - 3 / 2);  // bold is 3 px wider: shifted by half
  EXPECT_EQ(TabbedLabelPreferredWidth(tabs, s, m), 270);
  EXPECT_EQ(TabAtX(l, 100), 1);
  EXPECT_EQ(TabAtX(l, 240), -1);
}

TEST(TabbedLabelLayout, SpacingAndCaptionBeforeTheTabs) {
  TabbedLabelStyle s;  // spacing 15, not sidewards
  const TStrArray tabs{"ab", "cde"};
  const auto l = LayoutTabbedLabel("Cap", tabs, -1, s, m, boldM);
  EXPECT_EQ(l.captionX, 0);
  EXPECT_EQ(l.stripStart, 24);  // caption 24 wide; x = 39, strip start 24
  EXPECT_EQ(l.textX, (std::vector<int>{39, 39 + 14 + 15 + 15}));
  EXPECT_EQ(l.rightEdges, (std::vector<int>{39 + 14 + 15, 39 + 14 + 15 + 15 + 21 + 15}));
  EXPECT_EQ(TabAtX(l, 10), -1);  // on the caption
  EXPECT_EQ(TabAtX(l, 30), 0);
  EXPECT_EQ(TabbedLabelPreferredWidth(tabs, s, m), 35 + 4 * 15);
  s.tabSpacingSidewards = true;
  EXPECT_EQ(TabbedLabelPreferredWidth(tabs, s, m), 35 + 3 * 15);
}

TEST(MultiLabelLayout, SidesCentreHidingAndMirroring) {
  auto l = LayoutMultiLabel("Left", "Right", "Center", mwtNone, mwtNone, 200, false, m);
  EXPECT_EQ(l.leftText, "Left");
  EXPECT_EQ(l.rightX, 200 - 35);
  EXPECT_EQ(l.centerX, (200 - 42) / 2);
  // Too long for both: the others go, the left is cut.
  const std::string longText(40, 'a');
  l = LayoutMultiLabel(longText, "R", "C", mwtDotsRightAndHideOthers, mwtNone, 200, false, m);
  EXPECT_EQ(l.rightText, "");
  EXPECT_EQ(l.centerText, "");
  EXPECT_LE(m.TextWidth(l.leftText), 190);
  EXPECT_EQ(l.leftText.substr(l.leftText.size() - 3), "...");
  l = LayoutMultiLabel("abc", "R", "C", mwtDotsRightAndHideOthers, mwtNone, 200, false, m);
  EXPECT_EQ(l.leftText, "abc");
  EXPECT_EQ(l.rightText, "R");
  // Right to left: the left caption is drawn at the right edge.
  l = LayoutMultiLabel(longText, "R", "C", mwtDotsRightAndHideOthers, mwtNone, 200, true, m);
  EXPECT_EQ(l.leftText, "");
  EXPECT_EQ(l.rightText.substr(l.rightText.size() - 3), "...");
  EXPECT_EQ(l.rightX, 200 - m.TextWidth(l.rightText));
  // With a centre caption a side is limited to half minus the centre.
  l = LayoutMultiLabel(longText, "", "Centre", mwtDotsRight, mwtNone, 200, false, m);
  EXPECT_LE(m.TextWidth(l.leftText), 100 - 21 - 10);
  // Too narrow: only the dots.
  l = LayoutMultiLabel(longText, "Right", "", mwtDotsRight, mwtNone, 50, false, m);
  EXPECT_EQ(l.leftText, "...");
}

}  // namespace
}  // namespace qb
