/*
 * Paints the plus button and turns mouse events into clicks, height drags and cursor changes. Two
 * zone tests decide what a position means, and where the zones overlap in the corner the plus
 * button wins. A press in the grip zone stores the start position and height, moves work out the
 * new height from those two, and a release or leaving the widget ends the drag.
 */
#include "controls/expandablepanel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qb {

namespace {
constexpr int kPlusZonePx = 12;
}

TExpandablePanel::TExpandablePanel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  resize(150, 150);
}

void TExpandablePanel::SetShowButtonPlus(bool on) {
  if (on == showButtonPlus_) return;
  showButtonPlus_ = on;
  update();
}

// The plus button sits in the corner where the reading direction ends.
bool TExpandablePanel::InPlusZone(QPoint p) const {
  if (!showButtonPlus_) return false;
  // Right to left the x is mirrored so that one test serves both directions: at width 150, x = 0
  // becomes 149, which is past 150 - 12 = 138.
  const int x = isRightToLeft() ? width() - 1 - p.x() : p.x();
  return x > width() - kPlusZonePx && p.y() > height() - kPlusZonePx;
}

bool TExpandablePanel::InGripZone(QPoint p) const {
  return resizeAreaBottom_ > 0 && p.y() > height() - resizeAreaBottom_;
}

void TExpandablePanel::paintEvent(QPaintEvent*) {
  if (!showButtonPlus_) return;
  QPainter p(this);
  const int w = width();
  const int h = height();
  const QColor ink(0x70, 0x70, 0x70);
  // Rows and columns as fillRect, the end points of the lines left out.
  auto line = [&](int x, int y, int lw, int lh) {
    // Mirrored, a bar keeps its width and changes sides: at w = 150, x = 140 with lw = 9 starts at
    // 150 - 140 - 9 = 1.
    p.fillRect(isRightToLeft() ? w - x - lw : x, y, lw, lh, ink);
  };
  line(w - 10, h - 10, 9, 1);   // top of the box
  line(w - 10, h - 10, 1, 9);   // its near side
  line(w - 10, h - 1, 10, 1);   // bottom
  line(w - 1, h - 10, 1, 9);    // far side
  line(w - 6, h - 8, 2, 6);     // the plus, two pixels thick
  line(w - 8, h - 6, 6, 2);
}

void TExpandablePanel::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  if (InPlusZone(p)) {
    emit OnButtonPlusClick();
  } else if (InGripZone(p)) {
    resizing_ = true;
    dragStartY_ = p.y();
    startHeight_ = height();
  }
}

void TExpandablePanel::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  if (InPlusZone(p)) {
    setCursor(Qt::PointingHandCursor);
    if (!hintButtonPlus_.empty()) setToolTip(QString::fromStdString(hintButtonPlus_));
  } else {
    // resizing_ keeps the drag cursor while the pointer is outside the grip zone, as when the
    // height has reached its limit.
    if (InGripZone(p) || resizing_) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
    if (!hintButtonPlus_.empty()) {
      setToolTip(QString());
      QToolTip::hideText();
    }
  }
  // resize keeps the height within the minimum and maximum.
  if (resizing_) resize(width(), std::max(0, p.y() + startHeight_ - dragStartY_));
}

void TExpandablePanel::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  resizing_ = false;
}

void TExpandablePanel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  resizing_ = false;
  unsetCursor();
}

void TExpandablePanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) update();
}

}  // namespace qb
