// A one-line strip of text tabs after an optional bold caption; the
// selected tab is bold. A click reports the tab and selects it. The tab
// panel's strip.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "controls/textmeasurer.h"
#include "controls/types.h"
#include "core/basic.h"

namespace qb {

struct TabbedLabelStyle {
  bool drawTabBorders = true;
  bool drawTabRects = false;
  int fixedTabWidth = 0;
  int tabSpacing = 15;
  bool tabSpacingSidewards = false;
  int tabStartPosition = 0;
  bool tabSelectedBold = true;
};

struct TabbedLabelLayout {
  int captionX = -1;           // -1: no caption
  std::vector<int> textX;      // where each tab's text starts
  std::vector<int> leftEdges;  // each tab's left edge
  std::vector<int> rightEdges;
  int stripStart = 0;
  int stripEnd = 250;
};

// The strip in left-to-right coordinates; `bold` measures the caption and
// the selected tab.
TabbedLabelLayout LayoutTabbedLabel(const std::string& caption, const TStrArray& tabs, int tabIndex,
                                    const TabbedLabelStyle& style, const TextMeasurer& regular,
                                    const TextMeasurer& bold);
// The tab at x (left-to-right), or -1.
int TabAtX(const TabbedLabelLayout& layout, int x);
int TabbedLabelPreferredWidth(const TStrArray& tabs, const TabbedLabelStyle& style, const TextMeasurer& regular);

class TTabbedLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TTabbedLabel(QWidget* parent = nullptr);

  const TStrArray& Tabs() const { return tabs_; }
  // Selects the first tab when there is one.
  void SetTabs(const TStrArray& tabs);
  int TabCount() const { return static_cast<int>(tabs_.size()); }
  // Beyond the last tab, empty tabs are added up to index.
  void SetTabCaption(int index, const std::string& text);
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int index);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const TabbedLabelStyle& Style() const { return style_; }
  void SetStyle(const TabbedLabelStyle& style);
  TColor TabBorderColor() const { return borderColor_; }
  void SetTabBorderColor(TColor color);
  TAlignment TabAlignment = taLeftJustify;  // stored only
  // The layout of the last paint (hit tests use it).
  const TabbedLabelLayout& LastLayout() const { return layout_; }
  // The tab under a point of the widget, mirrored in right to left.
  int TabAt(QPoint pos) const;

  QSize sizeHint() const override;

 signals:
  void OnTabClick(int tab);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TStrArray tabs_;
  int tabIndex_ = -1;
  std::string caption_;
  TabbedLabelStyle style_;
  TColor borderColor_ = clBtnShadow;
  TabbedLabelLayout layout_;
};

}  // namespace qb
