/*
 * Shrinks or grows the panel to its children when auto size is on, at the switch and whenever a
 * child comes or goes, and fills the background only for a colour of its own.
 */
#include "controls/rawpanel.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPalette>

#include "controls/colors.h"

namespace qb {

TRawPanel::TRawPanel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  resize(100, 100);
}

void TRawPanel::SetAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  updateGeometry();
  ApplyAutoSize();
}

void TRawPanel::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  const bool own = color != clDefault && color != clNone;
  setAutoFillBackground(own);
  if (own) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color, pal));
    setPalette(pal);
  }
  update();
}

QSize TRawPanel::sizeHint() const {
  if (!autoSize_) return QWidget::sizeHint();
  const QRect used = childrenRect();
  if (used.isEmpty()) return QSize(0, 0);
  // Measured from the panel's own corner, so the gap before the first child counts: a child at x
  // 10, 30 wide, has right() 39 and gives 40.
  return QSize(used.right() + 1, used.bottom() + 1);
}

void TRawPanel::ApplyAutoSize() {
  // With a layout installed the panel's size is left alone.
  if (autoSize_ && !layout()) resize(sizeHint());
}

void TRawPanel::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  emit OnClick();
}

void TRawPanel::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) ApplyAutoSize();
}

}  // namespace qb
