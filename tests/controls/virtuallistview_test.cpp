// The virtual list view as a user drives it: check boxes, in-place
// editing with Tab, Enter and Escape, header sorting, select-all and
// Delete, drag rearranging, and the cost of a repaint in data() calls.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "controls/virtuallistview.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// The fixture drives a real, shown view with synthetic mouse and key events. The model tester runs
// in fatal mode, so a breach of Qt's model rules stops the run at the call that caused it.
class VirtualListViewTest : public test::GuiTest {
 protected:
  // Name (text), kind (drop-down option, free), count (int, read-only),
  // note (text); five rows.
  void Build(int rows = 5) {
    view = std::make_unique<TVirtualListView>();
    // The tester is attached before columns and rows exist, so it also watches them being added.
    tester = std::make_unique<QAbstractItemModelTester>(view->Model(),
                                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    view->resize(420, 200);
    view->AddColumn(vlvColCustomStr, 0, "Name", 100, 0, taLeftJustify, vlvEditText);
    view->AddColumn(vlvColCustomStr, 1, "Kind", 100, 0, taLeftJustify, vlvEditDropDown, vlvFormatShowOption,
                    {"f=File", "d=Folder"});
    view->AddColumn(vlvColCustomInt, 0, "Count", 80, 0, taRightJustify);
    view->AddColumn(vlvColCustomStr, 2, "Note", 100, 0, taLeftJustify, vlvEditText);
    // The ID equals the row index and the count is ten times that, so sorting by count has a known
    // result: row 4 holds 40.
    for (int i = 0; i < rows; ++i)
      view->AddItem(i, InsertPos::End, {"n" + std::to_string(i), "f", "note"}, {i * 10});
    view->show();
    // Clicks need a laid-out window. ASSERT macros work only in functions returning void, so Build
    // has no result to hand back.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), test::BudgetMs(10)));
  }
  // Gives viewport coordinates, so it is valid only for the current scroll position and column
  // layout and has to be computed anew after a change.
  QPoint Cell(int row, int col) { return view->visualRect(view->Model()->index(row, col)).center(); }
  void DoubleClick(int row, int col) {
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(row, col));
  }
  // Returns null both when no editor is open and when the open editor is a combo box, so the tests
  // check it before use.
  QLineEdit* LineEditor() { return qobject_cast<QLineEdit*>(view->Editor()); }

  std::unique_ptr<TVirtualListView> view;
  // Declared after the view and therefore destroyed before it, while the model it watches still
  // exists.
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(VirtualListViewTest, CheckBoxImagesAreTheStylesIndicatorUncheckedThenChecked) {
  TImageList list;
  AddCheckBoxImages(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Width(), 14);
  EXPECT_EQ(list.Height(), 14);
  // Counts the pixels darker than mid-grey. Comparing two counts instead of exact pixels keeps the
  // test independent of how the style draws its box.
  auto dark = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
  };
  EXPECT_GT(dark(list.Image(1)), dark(list.Image(0)));
}

TEST_F(VirtualListViewTest, AClickInTheCheckZoneTogglesEnabledRowsOnly) {
  Build();
  view->SetCheckboxes(true);
  QSignalSpy checks(view.get(), &TVirtualListView::OnCheckItem);
  // The check image is 14 pixels wide at the left edge of the first column: 8 pixels in hits it,
  // 60 pixels in lands on the text.
  const QRect r = view->visualRect(view->Model()->index(1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 8, r.center().y()));
  EXPECT_TRUE(view->Data().Item(1).Checked);
  ASSERT_EQ(checks.count(), 1);
  // Argument 0 is the row and argument 2 the new check state.
  EXPECT_EQ(checks[0][0].toInt(), 1);
  EXPECT_TRUE(checks[0][2].toBool());
  // Outside the image a click changes nothing until CheckboxViaRow is set. After that the same
  // point toggles the row back to unchecked.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 60, r.center().y()));
  EXPECT_TRUE(view->Data().Item(1).Checked);
  view->CheckboxViaRow = true;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 60, r.center().y()));
  EXPECT_FALSE(view->Data().Item(1).Checked);
  // CheckboxViaRow is still on, so only the disabled state can stop this click. The signal count
  // therefore stays at the two toggles of row 1.
  view->Data().Item(2).Enabled = false;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(2, 0));
  EXPECT_FALSE(view->Data().Item(2).Checked);
  EXPECT_EQ(checks.count(), 2);
  EXPECT_EQ(view->Model()->data(view->Model()->index(0, 0), Qt::DecorationRole).value<QPixmap>().size(),
            QSize(14, 14));
}

// The event reports the state a row ends in: a press moves the current
// row before it selects, and a click on the current row or a Ctrl+click
// that deselects moves nothing.
TEST_F(VirtualListViewTest, SelectingByMouseAndKeysReportsEachChangedRowWithItsNewState) {
  using Event = std::tuple<int, std::int32_t, bool>;
  struct Step {
    const char* what;
    int row;  // -1: the Down key
    Qt::KeyboardModifiers mods;
    std::vector<Event> expected;
  };
  // Each step continues from the selection the previous one left. After the Ctrl+click row 2 is
  // still current though no longer selected, so Down goes to row 3 and reports only that row.
  const std::vector<Step> single = {
      {"click the current row 0", 0, Qt::NoModifier, {{0, 100, true}}},
      {"click row 2", 2, Qt::NoModifier, {{0, 100, false}, {2, 102, true}}},
      {"click the selected row again", 2, Qt::NoModifier, {}},
      {"Ctrl+click deselects", 2, Qt::ControlModifier, {{2, 102, false}}},
      {"Down key", -1, Qt::NoModifier, {{3, 103, true}}},
  };
  // The last Ctrl+click leaves row 2 as the anchor, so Shift+click on row 4 covers rows 2 to 4.
  // Row 3 was already selected and must not be reported again.
  const std::vector<Step> multi = {
      {"click the current row 0", 0, Qt::NoModifier, {{0, 100, true}}},
      {"click row 2", 2, Qt::NoModifier, {{0, 100, false}, {2, 102, true}}},
      {"Ctrl+click adds row 3", 3, Qt::ControlModifier, {{3, 103, true}}},
      {"Ctrl+click deselects row 2", 2, Qt::ControlModifier, {{2, 102, false}}},
      {"Shift+click from row 2", 4, Qt::ShiftModifier, {{2, 102, true}, {4, 104, true}}},
  };
  for (bool multiSelect : {false, true}) {
    Build();
    // IDs are moved 100 away from the row numbers, so an event that mixed up index and ID would
    // not match.
    for (int i = 0; i < view->GetItemCount(); ++i) view->Data().Item(i).ID = 100 + i;
    view->SetMultiSelect(multiSelect);
    view->setFocus();
    std::vector<Event> events;
    QObject::connect(view.get(), &TVirtualListView::OnSelectVirtualListItem,
                     [&](int index, std::int32_t id, bool selected) { events.emplace_back(index, id, selected); });
    for (const Step& s : multiSelect ? multi : single) {
      events.clear();
      // The clicks aim at column 2, which is read-only, so they select without opening an editor.
      if (s.row < 0)
        QTest::keyClick(view.get(), Qt::Key_Down, s.mods);
      else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, s.mods, Cell(s.row, 2));
      auto sorted = [](std::vector<Event> v) {
        std::sort(v.begin(), v.end());
        return v;
      };
      // Within one change the order of rows is Qt's, but rows left come
      // before rows entered.
      EXPECT_EQ(sorted(events), sorted(s.expected)) << s.what << (multiSelect ? " (multi)" : " (single)");
      // The predicate is true for deselected rows, so the check fails if a deselection follows a
      // selection.
      EXPECT_TRUE(std::is_partitioned(events.begin(), events.end(), [](const Event& e) { return !std::get<2>(e); }))
          << s.what;
    }
    // Deleting and sorting renumber the rows: the cleared selection is not
    // reported under row numbers that now name other rows.
    events.clear();
    // One row is selected in single mode and three in multi mode, so the check asks only for fewer
    // than five rows.
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_LT(view->GetItemCount(), 5);
    EXPECT_TRUE(events.empty()) << (multiSelect ? "multi" : "single");
    // The sort needs a selection to clear. The event that SelectRow itself causes is discarded
    // first, so only the sort is measured.
    view->SelectRow(0);
    events.clear();
    view->SortByColumn(vlvColCustomInt, 0, true);
    EXPECT_TRUE(events.empty()) << (multiSelect ? "multi" : "single");
  }
}

TEST_F(VirtualListViewTest, KeysCopyPasteSelectAllAndDeleteWithAVeto) {
  Build();
  view->SetMultiSelect(true);
  view->setFocus();
  QSignalSpy copies(view.get(), &TVirtualListView::OnCopy);
  QSignalSpy pastes(view.get(), &TVirtualListView::OnPaste);
  QSignalSpy done(view.get(), &TVirtualListView::OnDeletionDone);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(0, 2));
  QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(copies.count(), 1);
  EXPECT_EQ(pastes.count(), 1);
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  // The callback runs for the rows selected by Ctrl+A and refuses only ID 3, so four of the five
  // rows go.
  view->OnDeleteItem = [](int, std::int32_t id, bool& can, bool&) { can = id != 3; };
  QTest::keyClick(view.get(), Qt::Key_Delete);
  // The signal comes once for the whole deletion, not once per row.
  EXPECT_EQ(done.count(), 1);
  ASSERT_EQ(view->GetItemCount(), 1);
  EXPECT_EQ(view->Data().Item(0).ID, 3);
  // The model must report the shortened list too, not only the data behind it.
  EXPECT_EQ(view->Model()->rowCount(), 1);
}

TEST_F(VirtualListViewTest, DoubleClickTypeTabEnterCommitAndMoveOn) {
  Build();
  QSignalSpy doneSpy(view.get(), &TVirtualListView::OnCellChangeDone);
  DoubleClick(1, 0);
  ASSERT_NE(LineEditor(), nullptr);
  EXPECT_EQ(LineEditor()->text(), "n1");
  // Typing replaces selected text. Without this step "first" would be added to "n1".
  LineEditor()->selectAll();
  QTest::keyClicks(LineEditor(), "first");
  // Tab commits and opens the next editable column: the drop-down.
  QTest::keyClick(LineEditor(), Qt::Key_Tab);
  EXPECT_EQ(view->GetCellText(1, 0), "first");
  auto* combo = qobject_cast<QComboBox*>(view->Editor());
  ASSERT_NE(combo, nullptr);
  // The cell stores the key "f", while the editor shows the option text that belongs to it.
  EXPECT_EQ(combo->currentText(), "File");
  // Tab again skips the read-only count column.
  QTest::keyClick(combo, Qt::Key_Tab);
  ASSERT_NE(LineEditor(), nullptr);
  // Nothing is selected here, so the character is appended to "note".
  QTest::keyClicks(LineEditor(), "!");
  QTest::keyClick(LineEditor(), Qt::Key_Return);
  EXPECT_EQ(view->GetCellText(1, 3), "note!");
  // Enter moved down one row in the same column.
  ASSERT_NE(LineEditor(), nullptr);
  EXPECT_EQ(LineEditor()->text(), "note");
  // Tab past the last editable cell continues in the next row.
  QTest::keyClick(LineEditor(), Qt::Key_Tab);
  ASSERT_NE(LineEditor(), nullptr);
  EXPECT_EQ(LineEditor()->text(), "n3");
  // Three Tabs and one Return ended an edit, two of them with unchanged text, so unchanged commits
  // are expected to be reported too.
  EXPECT_GE(doneSpy.count(), 4);
}

TEST_F(VirtualListViewTest, TabOnTheLastCellClosesAndEscapeCancelsSilently) {
  // With two rows, row 1 and column 3 form the last editable cell. Tab has nowhere to go, so it
  // commits the text and closes the editor.
  Build(2);
  DoubleClick(1, 3);
  ASSERT_NE(LineEditor(), nullptr);
  QTest::keyClicks(LineEditor(), "x");
  QTest::keyClick(LineEditor(), Qt::Key_Tab);
  EXPECT_FALSE(view->Editing());
  EXPECT_EQ(view->GetCellText(1, 3), "notex");
  // The counter and the spy are set up after the first edit, so they see only what Escape causes.
  int changes = 0;
  view->OnCellChange = [&](const TVirtualListViewCellInfo&, int, std::int32_t, const std::string&, const std::string&,
                           bool&) { ++changes; };
  QSignalSpy doneSpy(view.get(), &TVirtualListView::OnCellChangeDone);
  // The window's own Esc (a dialog's Close) is not what the key means here.
  QAction close(view.get());
  close.setShortcut(Qt::Key_Escape);
  view->addAction(&close);
  QSignalSpy closeSpy(&close, &QAction::triggered);
  // Qt delivers shortcuts only in the active window. Without activation the zero count of the
  // close action would prove nothing.
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), test::BudgetMs(10)));
  DoubleClick(0, 0);
  ASSERT_NE(LineEditor(), nullptr);
  QTest::keyClicks(LineEditor(), "zzz");
  QTest::keyClick(LineEditor(), Qt::Key_Escape);
  EXPECT_EQ(closeSpy.count(), 0);
  EXPECT_FALSE(view->Editing());
  EXPECT_EQ(view->GetCellText(0, 0), "n0");
  // Escape discards the text without asking the change callback or sending the done signal.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(doneSpy.count(), 0);
}

TEST_F(VirtualListViewTest, InitCanVetoOrSupplyAndASingleSpaceOpensNothing) {
  Build();
  // A cell holding exactly one space counts as not editable, so the double click opens nothing
  // until the callback supplies another value.
  view->SetCellText(0, 0, " ");
  DoubleClick(0, 0);
  EXPECT_FALSE(view->Editing());
  view->OnCellChangeInit = [](const TVirtualListViewCellInfo&, int, std::int32_t, std::string& value, bool&,
                              bool&) {
    // The value is passed by reference: what the callback writes becomes the text the editor opens
    // with.
    if (value == " ") value = "given";
  };
  DoubleClick(0, 0);
  ASSERT_NE(LineEditor(), nullptr);
  EXPECT_EQ(LineEditor()->text(), "given");
  // Toggle without an editor.
  view->OnCellChangeInit = [](const TVirtualListViewCellInfo&, int, std::int32_t, std::string& value, bool&,
                              bool& show) {
    // With show set to false the changed value is stored at once and no editor appears, which lets
    // a double click flip "f" to "d".
    value = value == "f" ? "d" : "f";
    show = false;
  };
  DoubleClick(2, 1);
  EXPECT_FALSE(view->Editing());
  EXPECT_EQ(view->GetCellText(2, 1), "d");
  view->Data().Item(3).Enabled = false;
  // The callback is removed so that the refusal below can come only from the disabled row.
  view->OnCellChangeInit = nullptr;
  DoubleClick(3, 0);
  EXPECT_FALSE(view->Editing());
}

TEST_F(VirtualListViewTest, UnknownTextInAFreeDropDownIsKeptAndAClickCommitsThenCloses) {
  Build();
  DoubleClick(0, 1);
  auto* combo = qobject_cast<QComboBox*>(view->Editor());
  ASSERT_NE(combo, nullptr);
  // The combo box has a line edit because free text is allowed. Selecting its content makes the
  // typed text replace "File".
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "Link");
  // A click elsewhere on the list: the editor loses the focus (commit), the
  // press closes it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(3, 2));
  EXPECT_FALSE(view->Editing());
  // "Link" matches no option, so the cell keeps the typed text itself instead of a key such as "f"
  // or "d".
  EXPECT_EQ(view->GetCellText(0, 1), "Link");
}

TEST_F(VirtualListViewTest, ScrollingClosesTheEditor) {
  // Forty rows do not fit into a view 200 pixels high. With the usual five the scroll bar might
  // not move, and the editor would have no reason to close.
  Build(40);
  DoubleClick(0, 0);
  ASSERT_TRUE(view->Editing());
  view->verticalScrollBar()->setValue(5);
  EXPECT_FALSE(view->Editing());
  EXPECT_EQ(view->GetCellText(0, 0), "n0");
}

TEST_F(VirtualListViewTest, HeaderClicksShareOneDirectionFlag) {
  Build();
  QSignalSpy sorted(view.get(), &TVirtualListView::OnSortingDone);
  int shift = 0;
  // The point is computed from the section's current position. The offset alternates between 30
  // and 10 pixels from its left edge.
  auto clickHeader = [&](int section) {
    QHeaderView* h = view->header();
    // Alternate the point so that two clicks are no double click.
    shift = shift == 0 ? 20 : 0;
    const int x = h->sectionViewportPosition(section) + 10 + shift;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
  };
  // The first click sorts ascending, so count 0 comes first. Repeating it sorts descending and
  // brings count 40, which is ID 4, to the top.
  clickHeader(2);
  EXPECT_EQ(view->Data().Item(0).ID, 0);
  clickHeader(2);
  EXPECT_EQ(view->Data().Item(0).ID, 4);
  // The direction belongs to the view and not to the column: after a descending sort a click on
  // another column sorts ascending.
  clickHeader(0);
  EXPECT_EQ(view->Data().Item(0).ID, 0);
  clickHeader(2);  // another column after an ascending sort: descending
  EXPECT_EQ(view->Data().Item(0).ID, 4);
  EXPECT_EQ(sorted.count(), 4);
}

TEST_F(VirtualListViewTest, DroppingTheViewsOwnRowsMovesThemAndStaysInRange) {
  Build();
  view->SetMultiSelect(true);
  // Selects the rows, then sends the enter, move and drop events directly, since a real drag would
  // block in its own event loop. It returns the resulting ID order. The row numbers are positions
  // at the time of the call, not IDs.
  auto drop = [&](std::vector<int> rows, int onto) {
    view->selectionModel()->clear();
    for (int r : rows) view->SelectRow(r, true);
    // The model creates the data and the caller has to free it, hence the unique_ptr. It must
    // outlive the three events, which only point to it.
    std::unique_ptr<QMimeData> mime(view->Model()->mimeData(view->selectionModel()->selectedIndexes()));
    const QPoint at = Cell(onto, 0);
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent dropEv(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dropEv);
    std::vector<std::int32_t> ids;
    for (int i = 0; i < view->GetItemCount(); ++i) ids.push_back(view->Data().Item(i).ID);
    return ids;
  };
  EXPECT_EQ(drop({1}, 3), (std::vector<std::int32_t>{0, 2, 3, 1, 4}));
  // This continues from the order above: position 3 now holds ID 1, so moving it to position 1
  // restores the original order.
  EXPECT_EQ(drop({3}, 1), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(drop({3, 4}, 4), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  // A move must neither lose nor duplicate rows, even though Qt's own move handling would remove
  // the dragged ones.
  EXPECT_EQ(view->Model()->rowCount(), 5);
  // Foreign data is refused.
  QMimeData other;
  other.setText("x");
  QDragEnterEvent enter(Cell(0, 0), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(VirtualListViewTest, ARepaintAsksDataForAtMostTwiceTheVisibleCells) {
  view = std::make_unique<TVirtualListView>();
  tester = std::make_unique<QAbstractItemModelTester>(view->Model(),
                                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
  view->resize(420, 200);
  view->AddColumn(vlvColCustomStr, 0, "Name", 150);
  view->AddColumn(vlvColCustomInt, 0, "Size", 100, 0, taRightJustify, vlvEditNone, vlvFormatBytesToBestUnit);
  // Between BeginUpdate and EndUpdate the model keeps reporting no rows, so 100000 additions reach
  // the view as one change.
  view->BeginUpdate();
  for (int i = 0; i < 100000; ++i) view->AddItem(i, InsertPos::End, {"row"}, {i});
  EXPECT_EQ(view->Model()->rowCount(), 0);
  view->EndUpdate();
  EXPECT_EQ(view->Model()->rowCount(), 100000);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), test::BudgetMs(10)));
  // This first repaint finishes the pending layout work, so the measured one below shows only the
  // regular cost.
  view->repaint();
  const int rowH = view->visualRect(view->Model()->index(0, 0)).height();
  // The extra row covers one that is partly visible at the bottom. For instance, a height of 150
  // with rows of 20 gives 7 + 1 = 8 rows, 16 cells and a limit of 32 calls.
  const int visibleRows = view->viewport()->height() / rowH + 1;
  const int visibleCells = visibleRows * 2;
  // Reset directly before the repaint, because the measuring calls above may query the model as
  // well.
  view->Model()->ResetDataCalls();
  view->viewport()->repaint();
  // Guards the upper limit: a repaint that drew nothing would pass it with zero calls.
  EXPECT_GT(view->Model()->DataCalls(), 0u);
  EXPECT_LE(view->Model()->DataCalls(), static_cast<std::uint64_t>(2 * visibleCells));
}

}  // namespace
}  // namespace qb
