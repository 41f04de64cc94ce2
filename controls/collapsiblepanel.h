// Sections with a caption bar over a content page. The collapsible panel's
// bar, caption and expander icon open and collapse the page; the check
// panel's caption is a check box that opens the page when ticked. With
// AutoSize on, a collapsed section is as high as its caption bar.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>

class QAction;
class QHBoxLayout;
class QLabel;

namespace qb {

class TRawPanel;
class TImageCheckBox;
class TCheckBoxML;

enum TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing { cbcbsNoChange, cbcbsShrink };

// What both sections share: the bar (caption widget, stretch, icon), the
// page, the open state and the caption spacings.
class TCaptionBarSection : public QWidget {
  Q_OBJECT
 public:
  // The content page; callers put the section's controls on it.
  QWidget* GetTab() const { return tab_; }
  TRawPanel* CaptionBar() const { return bar_; }
  TImageCheckBox* Icon() const { return icon_; }

  bool Open() const { return open_; }
  void SetOpen(bool open);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  int CaptionBorderSpacingTop() const { return top_; }
  void SetCaptionBorderSpacingTop(int v);
  int CaptionBorderSpacingBottom() const { return bottom_; }
  void SetCaptionBorderSpacingBottom(int v);
  int CaptionBorderSpacingLeft() const { return left_; }
  void SetCaptionBorderSpacingLeft(int v);
  int CaptionBorderSpacingRight() const { return right_; }
  void SetCaptionBorderSpacingRight(int v);
  // The bottom spacing in use now (0 while collapsed with cbcbsShrink).
  int CurrentCaptionSpacingBottom() const;

 signals:
  void OnChange();
  // Any mouse button went down on the panel itself.
  void OnClick();

 protected:
  explicit TCaptionBarSection(QWidget* parent);
  // Puts the caption widget first in the bar.
  void SetCaptionWidget(QWidget* caption);
  virtual bool ShrinksWhenCollapsed() const { return false; }
  virtual void OpenChanged() {}
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplySpacings();
  TRawPanel* bar_;
  QHBoxLayout* barLayout_;
  TImageCheckBox* icon_;
  QWidget* tab_;
  bool open_ = true;
  bool autoSize_ = false;
  int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

class TCollapsiblePanel : public TCaptionBarSection {
  Q_OBJECT
 public:
  // 150 x 100, open, caption "CollapsiblePanel" in bold.
  explicit TCollapsiblePanel(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  bool CaptionBold() const { return bold_; }
  void SetCaptionBold(bool bold);
  QLabel* CaptionLabel() const { return label_; }

  TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing CollapseBehaviorCaptionBorderSpacing() const { return shrink_; }
  void SetCollapseBehaviorCaptionBorderSpacing(TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing v) { shrink_ = v; }

  // For the settings file: 1 open, 0 collapsed; only 1 opens.
  int GetOpenAsInt() const { return Open() ? 1 : 0; }
  void SetOpenAsInt(int value) { SetOpen(value == 1); }

  // A checkable menu entry that mirrors Open; triggering it toggles.
  QAction* MenuItem() const { return menuItem_; }
  void SetMenuItem(QAction* item);

 protected:
  bool ShrinksWhenCollapsed() const override { return shrink_ == cbcbsShrink; }
  void OpenChanged() override;

 private:
  QLabel* label_;
  bool bold_ = true;
  TCollapsiblePanelCollapseBehaviorCaptionBorderSpacing shrink_ = cbcbsNoChange;
  QAction* menuItem_ = nullptr;
};

class TCheckPanel : public TCaptionBarSection {
  Q_OBJECT
 public:
  // 150 x 100, open, unchecked, caption "CheckPanel".
  explicit TCheckPanel(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
  TCheckBoxML* CaptionCheckBox() const { return box_; }

  bool Checked() const { return checked_; }
  // Runs the same path as a tick: opens or collapses and fires OnChange.
  void SetChecked(bool checked);

 private:
  void BoxChanged();
  TCheckBoxML* box_;
  bool checked_ = false;
};

}  // namespace qb
