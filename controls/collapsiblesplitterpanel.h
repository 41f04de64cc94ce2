// A splitter panel whose two sides carry caption bars and collapse to them.
// A click on a side's bar, caption, expander icon or linked menu entry
// collapses or opens it; the panel decides what the other side and the
// handle do, remembers the handle's fraction while a side is collapsed and
// gives it back when both are open again. The main window's files/preview
// area is one of these.
#pragma once

#include <string>
#include <string_view>

#include "controls/collapsiblepanel.h"
#include "controls/splitterpanel.h"

class QAction;
class QHBoxLayout;
class QLabel;

namespace qb {

class TRawPanel;
class TImageCheckBox;
class TCollapsibleSplitterPanel;

enum TCollapsibleSplitterPanelCollapseBehaviorHorizontal { cbhVertical, cbhHorizontal };
enum TCollapsibleSplitterPanelSideSelector { cspSideA, cspSideB, cspNoSide };

// The content page of a side: at least 50 x 50.
class TCollapsibleSplitterPanelSideTab : public QWidget {
  Q_OBJECT
 public:
  explicit TCollapsibleSplitterPanelSideTab(QWidget* parent = nullptr);
};

class TCollapsibleSplitterPanelSide : public TSplitterPanelSide {
  Q_OBJECT
 public:
  explicit TCollapsibleSplitterPanelSide(QWidget* parent = nullptr);

  // The page the caller fills.
  TCollapsibleSplitterPanelSideTab* GetTab() const { return tab_; }
  TRawPanel* CaptionBar() const { return bar_; }
  QLabel* CaptionLabel() const { return label_; }
  TImageCheckBox* Icon() const { return icon_; }

  bool Open() const { return open_; }
  // Asks the panel to open or collapse this side; the panel may refuse.
  void SetOpen(bool open);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  bool CaptionBold() const { return bold_; }
  void SetCaptionBold(bool bold);
  bool ShowTopBar() const { return showTopBar_; }
  void SetShowTopBar(bool show);

  int CaptionBorderSpacingTop() const { return top_; }
  void SetCaptionBorderSpacingTop(int v);
  int CaptionBorderSpacingBottom() const { return bottom_; }
  void SetCaptionBorderSpacingBottom(int v);
  int CaptionBorderSpacingLeft() const { return left_; }
  void SetCaptionBorderSpacingLeft(int v);
  int CaptionBorderSpacingRight() const { return right_; }
  void SetCaptionBorderSpacingRight(int v);
  // The top and bottom spacings in use now (they shrink with cbcbsShrink).
  int CurrentSpacingTop() const { return curTop_; }
  int CurrentSpacingBottom() const { return curBottom_; }

  // A checkable menu entry that mirrors Open; triggering it toggles.
  QAction* MenuItem() const { return menuItem_; }
  void SetMenuItem(QAction* item);

  // 0 for side A, 1 for side B.
  int Index() const { return index_; }
  // Shrunk to its caption bar (collapsed) or to its content (AutoSizeSide).
  bool AutoSize() const { return autoSize_; }

 signals:
  void OnChange();

 protected:
  bool event(QEvent* event) override;

 private:
  friend class TCollapsibleSplitterPanel;
  TCollapsibleSplitterPanel* Panel() const;
  void ShowOpenState();
  void SetCurrentSpacings(int top, int bottom);
  void ApplySpacings();
  void SetAutoSize(bool on) { autoSize_ = on; }
  void UpdateMinSize(bool stacked);
  int BarHeight() const;

  TRawPanel* bar_;
  QHBoxLayout* barLayout_;
  QLabel* label_;
  TImageCheckBox* icon_;
  TCollapsibleSplitterPanelSideTab* tab_;
  QAction* menuItem_ = nullptr;
  bool open_ = true;
  bool bold_ = true;
  bool showTopBar_ = true;
  bool autoSize_ = false;
  int index_ = -1;
  int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
  int curTop_ = 0, curBottom_ = 0;
};

class TCollapsibleSplitterPanel : public TSplitterPanel {
  Q_OBJECT
 public:
  // 200 x 200, side by side, both sides open.
  explicit TCollapsibleSplitterPanel(QWidget* parent = nullptr);

  TCollapsibleSplitterPanelSide* GetSide(int index) const;

  // -1 without sides; 1 both open, 2 only A open, 3 only B open, 0 none.
  int GetOpenStateAsInt() const;
  // 0 closes A then B, 1 opens A then B, 2 closes B then opens A, 3 closes
  // A then opens B; other values do nothing.
  void SetOpenStateAsInt(int value);
  // While a side is collapsed: the fraction from before the collapse.
  int GetSplitterPositionRelativeInt() const override;
  double RememberedRelative() const { return remembered_; }

  TCollapsibleSplitterPanelCollapseBehaviorHorizontal CollapseBehaviorHorizontal() const { return cbh_; }
  void SetCollapseBehaviorHorizontal(TCollapsibleSplitterPanelCollapseBehaviorHorizontal v) { cbh_ = v; }
  TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing CollapseBehaviorCaptionBorderSpacing() const { return cbcbs_; }
  void SetCollapseBehaviorCaptionBorderSpacing(TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing v) { cbcbs_ = v; }
  bool OpenSideOnCollapsingOtherSide() const { return openOther_; }
  void SetOpenSideOnCollapsingOtherSide(bool on) { openOther_ = on; }
  TCollapsibleSplitterPanelSideSelector AutoSizeSide() const { return autoSizeSide_; }
  void SetAutoSizeSide(TCollapsibleSplitterPanelSideSelector side);
  bool SwitchedToStacked() const { return switchedToStacked_; }
  bool BothCollapsedSideBySide() const { return bothCollapsedSideBySide_; }

  // Asked before every opening and closing; clearing canCollapse vetoes.
  using CanCollapse = std::function<void(int sideIndex, bool open, bool& canCollapse)>;
  void SetOnCanCollapse(CanCollapse f) { canCollapse_ = std::move(f); }

  // Opens or collapses a side with everything that follows from it.
  void SetSideOpen(int sideIndex, bool open);

 signals:
  // After every opening or closing, once the sides have reported.
  void OnChange();

 protected:
  bool ApplyPosition(int position, bool recomputeRelative, bool recomputeFixed) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class TCollapsibleSplitterPanelSide;
  TCollapsibleSplitterPanelSide* Side(int i) const;
  bool Stacked() const { return SplitterOrientation() == soVertical; }
  void ShowSide(TCollapsibleSplitterPanelSide* side);
  void ShowSpacings();
  void Relayout();
  TCollapsibleSplitterPanelSide* OuterSide() const;

  double remembered_ = -1.0;
  TCollapsibleSplitterPanelCollapseBehaviorHorizontal cbh_ = cbhHorizontal;
  TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing cbcbs_ = cbcbsNoChange;
  TCollapsibleSplitterPanelSideSelector autoSizeSide_ = cspNoSide;
  bool openOther_ = true;
  bool switchedToStacked_ = false;
  bool bothCollapsedSideBySide_ = false;
  bool changingOpenState_ = false;
  bool changingAutoSizeSide_ = false;
  bool outerAutoSizeSet_ = false;
  CanCollapse canCollapse_;
};

}  // namespace qb
