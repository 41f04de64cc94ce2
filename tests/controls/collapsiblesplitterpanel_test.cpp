// The collapsible splitter panel: what opening and closing sides does to the
// other side, the handle, the orientation, the remembered fraction, the
// caption spacings and the events; driven by clicks on bars and icons.
#include <QAction>
#include <QVBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <string>

#include "controls/collapsiblesplitterpanel.h"
#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Operates a splitter with two collapsible sides through clicks, menu actions, direct calls and
// resizes, and checks state, sizes, orientation, spacings and signals. The state code read back is
// 1 for both sides open, 2 for only A, 3 for only B and 0 for none. The fixture is new for each
// test, so the shared panel and the log start fresh; tests that need nesting or several
// configurations build their own panels. Record() belongs after the setup, because changes made
// once it has run end up in the log.
class CollapsibleSplitterPanelTest : public test::GuiTest {
 protected:
  TCollapsibleSplitterPanel panel;
  TCollapsibleSplitterPanelSide* A() const { return panel.GetSide(0); }
  TCollapsibleSplitterPanelSide* B() const { return panel.GetSide(1); }
  // Reads the bar's current width, so show the panel first to have it laid out.
  void ClickBar(TCollapsibleSplitterPanelSide* side) {
    QTest::mouseClick(side->CaptionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(side->CaptionBar()->width() / 2, 2));
  }
  // Records the events as "A", "B", "panel".
  std::string log;
  void Record() {
    QObject::connect(A(), &TCollapsibleSplitterPanelSide::OnChange, [this] { log += "A "; });
    QObject::connect(B(), &TCollapsibleSplitterPanelSide::OnChange, [this] { log += "B "; });
    QObject::connect(&panel, &TCollapsibleSplitterPanel::OnChange, [this] { log += "panel "; });
  }
};

TEST_F(CollapsibleSplitterPanelTest, VetoLeavesEverythingAndFiresNothing) {
  panel.SetSplitterOrientation(soVertical);
  panel.show();
  Record();
  int asked = 0;
  // The callback receives the side's index, the requested state and the answer by reference;
  // writing false there cancels the change.
  panel.SetOnCanCollapse([&](int side, bool open, bool& can) {
    ++asked;
    EXPECT_EQ(side, 0);
    EXPECT_FALSE(open);
    can = false;
  });
  ClickBar(A());
  QTest::mouseClick(A()->Icon(), Qt::LeftButton, Qt::NoModifier, A()->Icon()->rect().center());
  // One question per click, whether it lands on the bar or on the icon.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(A()->Open());
  // The icon mirrors the open state, so a refused click must not leave it flipped.
  EXPECT_TRUE(A()->Icon()->Checked());
  EXPECT_EQ(panel.GetOpenStateAsInt(), 1);
  EXPECT_EQ(log, "");
}

TEST_F(CollapsibleSplitterPanelTest, StackedCloseKeepsTheFractionAndReopenRestoresItExactly) {
  panel.SetSplitterOrientation(soVertical);
  panel.show();
  panel.SetSplitterPositionRelativeInt(3000);
  // Later checks use the value read back instead of 3000, so rounding to whole pixels does not
  // matter.
  const int before = panel.GetSplitterPositionRelativeInt();
  const int sideA = panel.sizes()[0];
  Record();
  ClickBar(A());
  EXPECT_EQ(panel.GetOpenStateAsInt(), 3);
  EXPECT_EQ(log, "A B panel ");  // B was forced open (it already was)
  // The fraction reported while A is closed is the one from before, not the ratio of the current
  // sizes, which are now a bar and the rest.
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), before);
  // A is its caption bar at the top, B has the rest, the handle is gone.
  const int bar = A()->CaptionBar()->sizeHint().height();
  EXPECT_EQ(panel.sizes()[0], bar);
  // The sizes add up to the full height of 200, so the handle takes no pixels while a side is
  // closed.
  EXPECT_EQ(panel.sizes()[0] + panel.sizes()[1], 200);
  EXPECT_FALSE(A()->GetTab()->isVisible());
  EXPECT_FALSE(panel.handle(1)->isEnabled());
  // The 100 extra pixels all go to B: A stays as high as its bar, and the remembered fraction is
  // not recomputed from the new sizes.
  panel.resize(200, 300);
  EXPECT_EQ(panel.sizes()[0], bar);
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), before);
  // Back to the height at which sideA was measured; otherwise the same fraction would give a
  // different pixel size below.
  panel.resize(200, 200);
  log.clear();
  QTest::mouseClick(A()->Icon(), Qt::LeftButton, Qt::NoModifier, A()->Icon()->rect().center());
  // Opening a side forces nothing on the other one, so B is missing here, unlike in the log of the
  // close.
  EXPECT_EQ(log, "A panel ");
  EXPECT_EQ(panel.GetOpenStateAsInt(), 1);
  EXPECT_EQ(panel.sizes()[0], sideA);
  EXPECT_EQ(panel.GetSplitterPositionRelativeInt(), before);
  // Negative once both sides are open: no fraction is held back any more and the live sizes carry
  // it again.
  EXPECT_LT(panel.RememberedRelative(), 0);
  EXPECT_TRUE(panel.handle(1)->isEnabled());
}

TEST_F(CollapsibleSplitterPanelTest, OpenStateCodes) {
  panel.SetSplitterOrientation(soVertical);
  panel.show();
  struct Case {
    int set;
    int expected;
  };
  // Closing the only open side opens the other: 0 ends with A open.
  const Case cases[] = {{0, 2}, {1, 1}, {3, 3}, {2, 2}, {4, 2}, {-1, 2}, {1, 1}, {4, 1}};
  // All cases run on the same panel, so order matters. Codes outside 0 to 3 leave the state alone:
  // 4 after 2 still reads 2, and 4 after 1 still reads 1. For 0, closing A opens B, then closing B
  // opens A, which gives 2.
  for (const Case& c : cases) {
    panel.SetOpenStateAsInt(c.set);
    EXPECT_EQ(panel.GetOpenStateAsInt(), c.expected) << c.set;
  }
}

TEST_F(CollapsibleSplitterPanelTest, BothSidesMayCloseWithoutOpeningTheOther) {
  panel.SetSplitterOrientation(soVertical);
  panel.SetOpenSideOnCollapsingOtherSide(false);
  panel.show();
  // The same code 0 that ends as 2 by default is now kept, since closing one side no longer opens
  // the other.
  panel.SetOpenStateAsInt(0);
  EXPECT_EQ(panel.GetOpenStateAsInt(), 0);
  panel.SetOpenStateAsInt(1);
  EXPECT_EQ(panel.GetOpenStateAsInt(), 1);
}

TEST_F(CollapsibleSplitterPanelTest, SideBySideSwitchesToStackedWhileASideIsClosed) {
  struct Case {
    TCollapsibleSplitterPanelCollapseBehaviorHorizontal behavior;
    bool openOther;
  };
  // The third case keeps the default coupling of the sides. Both can't be closed there, so it
  // skips the inner block and only checks the switch to stacked and back.
  for (const Case& c : {Case{cbhHorizontal, false}, Case{cbhVertical, false}, Case{cbhHorizontal, true}}) {
    TCollapsibleSplitterPanel p;
    p.SetCollapseBehaviorHorizontal(c.behavior);
    p.SetOpenSideOnCollapsingOtherSide(c.openOther);
    p.resize(300, 200);
    p.show();
    const int before = p.GetSplitterPositionRelativeInt();
    p.GetSide(1)->SetOpen(false);
    EXPECT_EQ(p.SplitterOrientation(), soVertical);
    EXPECT_TRUE(p.SwitchedToStacked());
    if (!c.openOther) {
      p.GetSide(0)->SetOpen(false);
      if (c.behavior == cbhHorizontal) {
        // Both closed: side by side again, half and half.
        EXPECT_EQ(p.SplitterOrientation(), soHorizontal);
        EXPECT_TRUE(p.BothCollapsedSideBySide());
        // Half of 300, and 200 after widening to 400: the halves follow the width, and the handle
        // takes nothing from them.
        EXPECT_EQ(p.sizes()[0], 150);
        p.resize(400, 200);
        EXPECT_EQ(p.sizes()[0], 200);
        p.resize(300, 200);
        // B is still closed, so opening A leaves exactly one closed side and the panel stacks
        // again.
        p.GetSide(0)->SetOpen(true);
        EXPECT_EQ(p.SplitterOrientation(), soVertical);
        EXPECT_FALSE(p.BothCollapsedSideBySide());
      } else {
        // With cbhVertical the panel stays stacked even when both sides are closed. A is reopened
        // so that every case reaches the last step with only B closed.
        EXPECT_EQ(p.SplitterOrientation(), soVertical);
        p.GetSide(0)->SetOpen(true);
      }
    }
    p.GetSide(1)->SetOpen(true);
    EXPECT_EQ(p.SplitterOrientation(), soHorizontal);
    EXPECT_FALSE(p.SwitchedToStacked());
    // The fraction has to survive each change of orientation and the resize in between, not just a
    // single close and open.
    EXPECT_EQ(p.GetSplitterPositionRelativeInt(), before);
  }
}

TEST_F(CollapsibleSplitterPanelTest, ShrinkSplitsSideATopSpacingAroundTheGap) {
  panel.SetSplitterOrientation(soVertical);
  panel.SetCollapseBehaviorCaptionBorderSpacing(cbcbsShrink);
  A()->SetCaptionBorderSpacingTop(9);
  A()->SetCaptionBorderSpacingBottom(4);
  B()->SetCaptionBorderSpacingTop(6);
  B()->SetCaptionBorderSpacingBottom(5);
  panel.show();
  struct Case {
    int code;
    int aTop, aBottom, bTop, bBottom;
  };
  // Code 1 shows the configured values. With A closed (3), B's top spacing goes from 6 to 4; with
  // B closed (2), B's bottom spacing goes from 5 to 0. Going straight from 3 to 2 also checks that
  // B's top returns to 6. Side A's values are the same in all three states.
  const Case cases[] = {{1, 9, 4, 6, 5}, {3, 9, 4, 4, 5}, {2, 9, 4, 6, 0}};
  for (const Case& c : cases) {
    panel.SetOpenStateAsInt(c.code);
    EXPECT_EQ(A()->CurrentSpacingTop(), c.aTop) << c.code;
    EXPECT_EQ(A()->CurrentSpacingBottom(), c.aBottom) << c.code;
    EXPECT_EQ(B()->CurrentSpacingTop(), c.bTop) << c.code;
    EXPECT_EQ(B()->CurrentSpacingBottom(), c.bBottom) << c.code;
  }
}

TEST_F(CollapsibleSplitterPanelTest, MenuEntryFollowsAndToggles) {
  QAction item("Preview");
  B()->SetMenuItem(&item);
  panel.SetSplitterOrientation(soVertical);
  panel.show();
  // Nothing in the test checks the action, so this state must have come from the side it is linked
  // to.
  EXPECT_TRUE(item.isChecked());
  ClickBar(B());
  EXPECT_FALSE(B()->Open());
  EXPECT_FALSE(item.isChecked());
  item.trigger();
  EXPECT_TRUE(B()->Open());
  EXPECT_TRUE(item.isChecked());
  item.trigger();
  EXPECT_FALSE(B()->Open());
}

TEST_F(CollapsibleSplitterPanelTest, CaptionClickTogglesOnceAndDragStillWorks) {
  panel.SetSplitterOrientation(soVertical);
  panel.show();
  QSignalSpy changes(&panel, &TCollapsibleSplitterPanel::OnChange);
  // geometry() is in the coordinates of the label's parent, unlike rect(), so its centre can be
  // used as a point on the bar.
  QLabel* label = B()->CaptionLabel();
  // The caption lets the press through to the bar beneath it.
  QTest::mouseClick(B()->CaptionBar(), Qt::LeftButton, Qt::NoModifier, label->geometry().center());
  // The panel reports once per click, however many sides report a change of their own.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(B()->Open());
  QTest::mouseClick(B()->CaptionBar(), Qt::LeftButton, Qt::NoModifier, label->geometry().center());
  EXPECT_EQ(changes.count(), 2);
  EXPECT_TRUE(B()->Open());
  // QSplitter numbers its handles so that handle 1 lies between the two widgets; handle 0 is
  // always hidden. Both sides are open again here, which the drag needs because a closed side
  // disables the handle.
  QSplitterHandle* h = panel.handle(1);
  const QPoint from(h->width() / 2, h->height() / 2);
  const int a = panel.sizes()[0];
  QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(h, from + QPoint(0, 30));
  QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 30));
  // The boundary follows the mouse pixel by pixel, so 30 down makes A 30 higher.
  EXPECT_EQ(panel.sizes()[0], a + 30);
}

TEST_F(CollapsibleSplitterPanelTest, MainWindowFilesAndPreview) {
  // sp_client keeps its side B (the options) fixed; its side A holds the
  // files/preview panel, stacked, whose preview caption collapses it.
  TSplitterPanel client;
  client.resize(600, 400);
  client.SetResizeBehavior(rbFixedSideB);
  // The raw pointers are owned through Qt's parent chain and go away with client, which lives on
  // the stack.
  auto* filesPreview = new TCollapsibleSplitterPanel(client.GetSide(0));
  auto* layout = new QVBoxLayout(client.GetSide(0));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(filesPreview);
  filesPreview->SetSplitterOrientation(soVertical);
  filesPreview->SetCollapseBehaviorHorizontal(cbhVertical);
  filesPreview->SetCollapseBehaviorCaptionBorderSpacing(cbcbsShrink);
  auto* include = new TCollapsiblePanel(client.GetSide(1));
  auto* storage = new TCheckPanel(client.GetSide(1));
  auto* right = new QVBoxLayout(client.GetSide(1));
  right->addWidget(include);
  right->addWidget(storage);
  client.show();
  TCollapsibleSplitterPanelSide* preview = filesPreview->GetSide(1);
  // Read after show(), because the surrounding layout decides this height.
  const int height = filesPreview->height();
  QTest::mouseClick(preview->CaptionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
  EXPECT_FALSE(preview->Open());
  EXPECT_EQ(filesPreview->sizes()[1], preview->CaptionBar()->sizeHint().height());
  // Files and preview bar together fill the panel, leaving no strip for the handle.
  EXPECT_EQ(filesPreview->sizes()[0] + filesPreview->sizes()[1], height);
  const int sideB = client.sizes()[1];
  client.resize(700, 400);
  // Widening the window from 600 to 700 must not change the fixed options side, even with the
  // preview collapsed.
  EXPECT_EQ(client.sizes()[1], sideB);
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

TEST_F(CollapsibleSplitterPanelTest, SideCollapsedBeforeShowingGetsItsWholeBar) {
  TSplitterPanel client;
  client.resize(520, 300);
  auto* inner = new TCollapsibleSplitterPanel(client.GetSide(0));
  auto* layout = new QVBoxLayout(client.GetSide(0));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inner);
  inner->SetSplitterOrientation(soVertical);
  inner->SetCollapseBehaviorCaptionBorderSpacing(cbcbsShrink);
  inner->GetSide(1)->SetCaptionBorderSpacingTop(4);
  // Closed before the layouts have run, so the bar's height has to be applied again when the panel
  // gets its real size.
  inner->GetSide(1)->SetOpen(false);
  client.show();
  // Delivers layout requests still in the queue, so the geometry below is final.
  QCoreApplication::processEvents();
  TCollapsibleSplitterPanelSide* b = inner->GetSide(1);
  EXPECT_EQ(b->height(), b->CaptionBar()->sizeHint().height());
  // QRect::bottom() is top + height - 1, so a side that ends flush in a panel 300 high has its
  // bottom at 299.
  EXPECT_EQ(b->geometry().bottom(), inner->height() - 1);
  EXPECT_EQ(inner->height(), client.height());
}

}  // namespace
}  // namespace qb
