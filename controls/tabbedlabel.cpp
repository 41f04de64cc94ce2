/*
 * Lays out a row of text tabs after an optional bold caption, paints them and reports clicks. The
 * free functions do the arithmetic from text measurers alone, always left to right. paintEvent
 * stores their result in layout_, which the mouse handlers read, so hits match what was last
 * painted. Right-to-left display is a mirroring step in painting and in mouse input.
 */
#include "controls/tabbedlabel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "controls/colors.h"
#include "controls/fontmeasurer.h"

namespace qb {
namespace {
QFont Bold(QFont f) {
  f.setBold(true);
  return f;
}
}  // namespace

TabbedLabelLayout LayoutTabbedLabel(const std::string& caption, const TStrArray& tabs, int tabIndex,
                                    const TabbedLabelStyle& s, const TextMeasurer& regular,
                                    const TextMeasurer& bold) {
  TabbedLabelLayout l;
  int x = s.tabStartPosition;
  l.stripStart = x;
  if (!caption.empty()) {
    l.captionX = x;
    x += bold.TextWidth(caption) + s.tabSpacing;
    // The strip begins right where the caption ends, so the gap after the caption counts as part
    // of the first tab.
    l.stripStart = x - s.tabSpacing;
  }
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const int w = regular.TextWidth(tabs[i]);
    const int left = x;
    const auto n = static_cast<int>(i);
    // Fixed tabs sit on multiples of their width with the text centred: width 60 and a text of 20
    // put tab 1's text at 60 + 20 = 80.
    if (s.fixedTabWidth >= 1)
      x = n * s.fixedTabWidth + (s.fixedTabWidth - w) / 2;
    else if (i > 0 || s.tabSpacingSidewards)
      x += s.tabSpacing;
    int textX = x;
    // The wider bold text is centred on the place of the regular one: 34 against 30 pixels starts
    // 2 further left. The edges use the regular width, so selecting a tab doesn't move its
    // neighbours.
    if (n == tabIndex && s.tabSelectedBold) textX = std::max(0, x - (bold.TextWidth(tabs[i]) - w) / 2);
    l.textX.push_back(textX);
    l.leftEdges.push_back(s.fixedTabWidth >= 1 ? n * s.fixedTabWidth : left);
    // With start 5, spacing 4, no caption, no sideways spacing and texts of 20 and 30, tab 0 spans
    // 5 to 29; tab 1's text starts at 33 and its edge is 67.
    x = s.fixedTabWidth >= 1 ? (n + 1) * s.fixedTabWidth : x + w + s.tabSpacing;
    l.rightEdges.push_back(x);
    l.stripEnd = x;
  }
  return l;
}

// Right edges ascend and are exclusive, so the first one beyond x names the tab: with edges 29 and
// 67, x = 29 is tab 1 and x = 67 is none.
int TabAtX(const TabbedLabelLayout& l, int x) {
  if (x < l.stripStart) return -1;
  for (std::size_t i = 0; i < l.rightEdges.size(); ++i)
    if (l.rightEdges[i] > x) return static_cast<int>(i);
  return -1;
}

int TabbedLabelPreferredWidth(const TStrArray& tabs, const TabbedLabelStyle& s, const TextMeasurer& regular) {
  const auto n = static_cast<int>(tabs.size());
  if (s.fixedTabWidth > 0) return n * s.fixedTabWidth + s.tabStartPosition;
  int w = s.tabStartPosition + n * 2 * s.tabSpacing;
  for (const auto& t : tabs) w += regular.TextWidth(t);
  return s.tabSpacingSidewards ? w - s.tabSpacing : w;
}

TTabbedLabel::TTabbedLabel(QWidget* parent) : QWidget(parent) {
  resize(250, 25);
  setCursor(Qt::PointingHandCursor);
  // Without tracking, moves arrive only while a button is held and the cursor would not follow the
  // pointer.
  setMouseTracking(true);
}

void TTabbedLabel::SetTabs(const TStrArray& tabs) {
  tabs_ = tabs;
  // A new list selects its first tab without emitting OnTabClick; an empty one leaves the index as
  // it was.
  if (!tabs_.empty()) tabIndex_ = 0;
  updateGeometry();
  update();
}

void TTabbedLabel::SetTabCaption(int index, const std::string& text) {
  if (index < 0) return;
  // An index past the end grows the list, with empty captions for the tabs in between.
  if (index >= TabCount()) tabs_.resize(static_cast<std::size_t>(index) + 1);
  tabs_[static_cast<std::size_t>(index)] = text;
  updateGeometry();
  update();
}

void TTabbedLabel::SetTabIndex(int index) {
  if (index == tabIndex_) return;
  tabIndex_ = index;
  update();
}

void TTabbedLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void TTabbedLabel::SetStyle(const TabbedLabelStyle& style) {
  style_ = style;
  updateGeometry();
  update();
}

void TTabbedLabel::SetTabBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  update();
}

QSize TTabbedLabel::sizeHint() const {
  const FontMeasurer m(font());
  return {TabbedLabelPreferredWidth(tabs_, style_, m), m.TextHeight() * 3 / 2};
}

int TTabbedLabel::TabAt(QPoint pos) const {
  return TabAtX(layout_, isRightToLeft() ? width() - 1 - pos.x() : pos.x());
}

void TTabbedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont bold = Bold(font());
  const FontMeasurer regular(font(), this);
  const FontMeasurer boldM(bold, this);
  layout_ = LayoutTabbedLabel(caption_, tabs_, tabIndex_, style_, regular, boldM);
  setCursor(tabs_.size() >= 2 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const bool rtl = isRightToLeft();
  const int w = width();
  const int h = height();
  // Centres the line vertically: height 25, text height 15 and ascent 12 put the baseline at 5 +
  // 12 = 17.
  const int base = (h - regular.TextHeight()) / 2 + regular.metrics().ascent();
  // Coordinates are laid out left to right and mirrored here.
  auto text = [&](int x, const std::string& s, const QFont& f) {
    p.setFont(f);
    const QString t = QString::fromStdString(s);
    const int tw = QFontMetrics(f).horizontalAdvance(t);
    // Mirroring turns the text's right end into its left: at width 250, a text of 30 at x = 10 is
    // drawn from 210.
    p.drawText(rtl ? w - x - tw : x, base, t);
  };
  auto hline = [&](int x1, int x2, int y) {
    if (x2 <= x1) return;
    p.fillRect(rtl ? w - x2 : x1, y, x2 - x1, 1, ToQColor(borderColor_, palette()));
  };
  auto vline = [&](int x) { p.fillRect(rtl ? w - 1 - x : x, 0, 1, h, ToQColor(borderColor_, palette())); };
  p.setPen(palette().color(QPalette::WindowText));
  if (layout_.captionX >= 0) text(layout_.captionX, caption_, bold);
  const int first = tabs_.empty() ? style_.tabStartPosition : layout_.leftEdges[0];
  if (style_.drawTabRects && first > 0) hline(0, first, h - 1);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const bool selected = static_cast<int>(i) == tabIndex_;
    text(layout_.textX[i], tabs_[i], selected && style_.tabSelectedBold ? bold : font());
    const int left = layout_.leftEdges[i];
    const int right = layout_.rightEdges[i];
    const bool last = i + 1 == tabs_.size();
    // The limit of w - 1 keeps the border visible when a tab ends at or beyond the widget's edge.
    if (style_.drawTabBorders && (!last || style_.drawTabRects)) vline(std::min(right, w - 1));
    if (style_.drawTabRects) {
      if (i == 0) vline(left);
      hline(left, right, 0);
      // The selected tab gets no bottom line, so it opens onto what lies below.
      if (!selected) hline(left, right, h - 1);
    }
  }
  if (style_.drawTabRects) hline(layout_.stripEnd, w, h - 1);
}

void TTabbedLabel::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  const int tab = TabAt(event->position().toPoint());
  if (tab < 0) return;
  // Directly connected slots run while tabIndex_ still holds the previous tab; an index they set
  // is overwritten by the clicked one.
  emit OnTabClick(tab);
  tabIndex_ = tab;
  update();
}

void TTabbedLabel::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  int x = event->position().toPoint().x();
  if (isRightToLeft()) x = width() - 1 - x;
  setCursor(layout_.stripStart < x && x < layout_.stripEnd ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TTabbedLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only painting mirrors the layout, so a change of direction needs just a repaint.
  if (event->type() == QEvent::LayoutDirectionChange) update();
}

}  // namespace qb
