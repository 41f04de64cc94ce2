// The options panel: list texts in and out, the grid's rows, and ticks with
// the mouse and the keyboard.
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <set>

#include "controls/optionspanel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Fills a panel from option texts, works its check boxes with clicks and the space bar, and reads
// the ticked options back as text or as a list. Boxes are reached through Options() when they are
// to be used, and through a search of the panel's children when leftovers must show up too. The
// grid is judged by where the boxes lie once the panel is shown.
class OptionsPanelTest : public test::GuiTest {
 protected:
  TOptionsPanel panel;
  QList<QCheckBox*> Boxes() const { return panel.findChildren<QCheckBox*>(); }
  void Click(int i) {
    // Looked up anew at each click, because setting the options again replaces the boxes.
    QCheckBox* box = panel.Options()[i].control;
    // Aims at the tick mark near the left edge; the middle of a wide box can lie beyond its
    // caption, where a click does nothing.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
  }
};

TEST_F(OptionsPanelTest, ListTextsAreSplitTrimmedAndMatchedExactly) {
  struct Case {
    const char* checked;
    const char* all;
    std::vector<std::string> captions;
    const char* result;
  };
  // Comma and semicolon both separate, blanks around a text go, and the empty piece after a last
  // comma gives no box. A checked text that matches no option ticks nothing, as "B" against "b".
  const Case cases[] = {
      {"b", "a, b ;c ,", {"a", "b", "c"}, "b"},
      {"B", "a,b", {"a", "b"}, ""},                 // case sensitive
      {" a ; c", "a,b,c", {"a", "b", "c"}, "a,c"},  // checked list trimmed too
      {"", "", {}, ""},
  };
  for (const Case& c : cases) {
    panel.SetOptionsAsText(c.checked, c.all);
    std::vector<std::string> captions;
    for (const auto& o : panel.Options()) captions.push_back(test::S(o.control->text()));
    EXPECT_EQ(captions, c.captions) << c.all;
    EXPECT_EQ(panel.GetCheckedOptionsAsText(","), c.result) << c.all;
  }
}

TEST_F(OptionsPanelTest, ClicksAndSpaceTickOptionsAndFireOnce) {
  panel.SetOptionsAsText("", "a,b,c");
  panel.show();
  // Created after the options are set, so it counts the user's changes alone.
  QSignalSpy changes(&panel, &TOptionsPanel::OnChange);
  Click(0);
  Click(2);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(panel.GetCheckedOptionsAsText(","), "a,c");
  // The separator belongs to the call, not to the panel, and the ticked texts come in the order of
  // the boxes.
  EXPECT_EQ(panel.GetCheckedOptionsAsText(" | "), "a | c");
  panel.Options()[1].control->setFocus();
  QTest::keyClick(panel.Options()[1].control, Qt::Key_Space);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(panel.GetCheckedOptions(), (TStrArray{"a", "b", "c"}));
  // All three are ticked by now, so these clicks clear them again.
  Click(0);
  Click(1);
  Click(2);
  EXPECT_EQ(panel.GetCheckedOptionsAsText(","), "");
}

TEST_F(OptionsPanelTest, ColumnsGiveRowsOfThatManyBoxes) {
  struct Case {
    int columns;
    std::vector<int> rows;  // boxes per row, top to bottom
  };
  // Seven boxes in 3 columns fill rows of 3, 3 and 1; 0 columns puts them all into one row.
  const Case cases[] = {{3, {3, 3, 1}}, {1, {1, 1, 1, 1, 1, 1, 1}}, {0, {7}}};
  for (const Case& c : cases) {
    TOptionsPanel p;
    p.resize(600, 300);
    p.SetColumns(c.columns);
    p.SetOptionsAsText("", "o1,o2,o3,o4,o5,o6,o7");
    p.show();
    std::map<int, int> perRow;
    // Boxes with the same y share a row, and the map's sorted keys give the rows from top to
    // bottom. The positions hold only after show() has laid out the grid.
    for (const auto& o : p.Options()) ++perRow[o.control->y()];
    std::vector<int> rows;
    for (const auto& [y, count] : perRow) rows.push_back(count);
    EXPECT_EQ(rows, c.rows) << c.columns;
  }
}

TEST_F(OptionsPanelTest, SecondSetLeavesExactlyTheNewBoxes) {
  panel.SetOptionsAsText("x", "x,y,z");
  panel.show();
  panel.SetOptionsAsText("", "p,q");
  QApplication::processEvents();
  std::set<std::string> captions;
  // Searches the children instead of Options(), so a box left from the first set would be found.
  for (QCheckBox* box : Boxes()) captions.insert(test::S(box->text()));
  EXPECT_EQ(captions, (std::set<std::string>{"p", "q"}));
  Click(1);
  EXPECT_EQ(panel.GetCheckedOptionsAsText(","), "q");
}

}  // namespace
}  // namespace qb
