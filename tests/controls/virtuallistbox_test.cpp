// The virtual list box: ordering by IDs, drag to the top, grey disabled
// entries, Delete with a veto and the preferred height.
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "controls/virtuallistbox.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class VirtualListBoxTest : public test::GuiTest {
 protected:
  // Entry i gets the number ID 10 + i and the string ID "s" + i; entry 2 is the disabled one.
  void Build(int n = 4) {
    box = std::make_unique<TVirtualListBox>();
    // Attached before the entries are added, so the insertions are checked as well; in Fatal mode
    // a broken model rule ends the program.
    tester = std::make_unique<QAbstractItemModelTester>(box->model(),
                                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    box->resize(160, 120);
    for (int i = 0; i < n; ++i) box->AddItem("Entry " + std::to_string(i), 10 + i, "s" + std::to_string(i), i != 2, i);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), test::BudgetMs(10)));
  }
  // The centre of a row in viewport coordinates, which is why the tests send mouse and drop events
  // to the viewport and not to the box.
  QPoint Row(int r) { return box->visualRect(box->model()->index(r, 0)).center(); }
  std::unique_ptr<TVirtualListBox> box;
  // Declared after box and so destroyed before it, while the model it watches still exists.
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(VirtualListBoxTest, SetItemOrderDropsUnknownAppendsMissingRefusesDuplicates) {
  Build();
  EXPECT_TRUE(box->SetItemOrder({13, 12, 11, 10, 99}));
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{13, 12, 11, 10}));
  EXPECT_TRUE(box->SetItemOrder({11}));
  // IDs not named follow in their current order, 13, 12, 10, and not in the order they were added.
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{11, 13, 12, 10}));
  EXPECT_FALSE(box->SetItemOrder({10, 10, 11, 12}));
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{11, 13, 12, 10}));
  // One renamed entry of the same length keeps the rest of the order.
  EXPECT_TRUE(box->SetItemOrder({12, 99, 10, 11}));
  // 99 is dropped and 13, which the list does not name, goes to the end.
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{12, 10, 11, 13}));
  // Reorder wants every position exactly once: two positions for four entries are refused, and so
  // is a repeated 0.
  EXPECT_FALSE(box->Reorder({0, 1}));
  EXPECT_FALSE(box->Reorder({0, 0, 1, 2}));
}

TEST_F(VirtualListBoxTest, TwoSelectedEntriesDroppedOnTheFirstGoToTheTop) {
  Build();
  box->SetMultiSelect(true);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, Row(2));
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier, Row(3));
  TIntArray proposed;
  box->OnRearrangingInit = [&](const TIntArray& order, bool&) { proposed = order; };
  QSignalSpy done(box.get(), &TVirtualListBox::OnRearrangingDone);
  // mimeData hands its object to the caller, so the pointer owns it. The drag events are built by
  // hand, because a real drag would run its own event loop until the drop.
  std::unique_ptr<QMimeData> mime(box->model()->mimeData(box->selectionModel()->selectedIndexes()));
  QDragEnterEvent enter(Row(0), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDragMoveEvent move(Row(0), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &move);
  QDropEvent drop(Row(0), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &drop);
  // The proposal holds old positions, not IDs: {2, 3, 0, 1} turns the IDs 10, 11, 12, 13 into 12,
  // 13, 10, 11.
  EXPECT_EQ(proposed, (TIntArray{2, 3, 0, 1}));
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{12, 13, 10, 11}));
  EXPECT_EQ(done.count(), 1);
  // A veto keeps the order.
  box->OnRearrangingInit = [](const TIntArray&, bool& can) { can = false; };
  QDropEvent drop2(Row(3), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->viewport(), &drop2);
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{12, 13, 10, 11}));
}

TEST_F(VirtualListBoxTest, ADisabledEntryIsGreyAlsoWhenSelected) {
  Build();
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, Row(2));
  ASSERT_TRUE(box->IsSelected(2));
  const QImage img = test::Render(*box);
  // visualRect counts from the viewport's corner while the image shows the whole box, so the
  // viewport's offset is added.
  const QRect r = box->visualRect(box->model()->index(2, 0)).translated(box->viewport()->pos());
  bool grey = false;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // One pixel with each channel from 105 to 151 is enough; the tolerance allows for smoothed
      // glyph edges.
      grey |= std::abs(c.red() - 0x80) < 24 && std::abs(c.green() - 0x80) < 24 && std::abs(c.blue() - 0x80) < 24;
    }
  EXPECT_TRUE(grey);
}

TEST_F(VirtualListBoxTest, TheSelectionIsPaintedInColorHighlight) {
  Build();
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, Row(1));
  ASSERT_TRUE(box->IsSelected(1));
  // The whole width of the row: the bar spans it.
  const QRect item = box->visualRect(box->model()->index(1, 0));
  const QRect r =
      QRect(0, item.top(), box->viewport()->width(), item.height()).translated(box->viewport()->pos());
  // The share of the selected row's pixels in this colour (the style may
  // shade it by a few steps); the text covers the rest.
  auto share = [&](const QColor& colour) {
    const QImage img = test::Render(*box);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = img.pixelColor(x, y);
        n += std::abs(c.red() - colour.red()) <= 8 && std::abs(c.green() - colour.green()) <= 8 &&
             std::abs(c.blue() - colour.blue()) <= 8;
      }
    // The loops include right and bottom, which in a QRect lie at left + width - 1 and top +
    // height - 1, so they visit exactly width x height pixels.
    return static_cast<double>(n) / (r.width() * r.height());
  };
  const QColor palette = box->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_GT(share(palette), 0.6);  // clHighlight: the palette's colour
  // A plain assignment is enough here, since each call of share renders the box anew.
  box->ColorHighlight = RGBToColor(0x20, 0xC0, 0x40);
  EXPECT_GT(share(QColor(0x20, 0xC0, 0x40)), 0.6);
  EXPECT_LT(share(palette), 0.01);
  // Without the focus too.
  box->clearFocus();
  EXPECT_GT(share(QColor(0x20, 0xC0, 0x40)), 0.6);
}

TEST_F(VirtualListBoxTest, DeleteAsksPerEntryAndEmptiesAtOnceWithoutAHandler) {
  Build();
  box->SetMultiSelect(true);
  box->setFocus();
  QSignalSpy done(box.get(), &TVirtualListBox::OnDeletionDone);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, Row(0));
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier, Row(1));
  std::vector<std::string> asked;
  box->OnDeleteItem = [&](int, std::int32_t id, const std::string& sid, bool& can) {
    asked.push_back(sid);
    // Vetoes ID 11 alone: both selected entries are asked about, s0 goes and s1 stays.
    can = id != 11;
  };
  QTest::keyClick(box.get(), Qt::Key_Delete);
  EXPECT_EQ(asked, (std::vector<std::string>{"s0", "s1"}));
  EXPECT_EQ(box->GetItemIDs(), (TIntArray{11, 12, 13}));
  // With no handler nothing can veto, so ID 11 is now deleted with the rest.
  box->OnDeleteItem = nullptr;
  QTest::keyClick(box.get(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box.get(), Qt::Key_Delete);
  EXPECT_EQ(box->Count(), 0);
  // One signal for each press of Delete, not for each entry: the first press removed one entry,
  // the second three.
  EXPECT_EQ(done.count(), 2);
}

TEST_F(VirtualListBoxTest, PreferredHeightIsOneRowMoreThanTheEntries) {
  Build(3);
  EXPECT_EQ(box->sizeHint().height(), 4 * box->RowHeight());
  box->ItemHeight = 20;
  // Three entries and the spare row make 4 x 20 = 80; the new ItemHeight counts at the next
  // sizeHint call.
  EXPECT_EQ(box->sizeHint().height(), 80);
}

}  // namespace
}  // namespace qb
