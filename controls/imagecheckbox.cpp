/*
 * Draws a toggle by hand from its checked state, icon size and icon type. The setters of these
 * store a changed value and ask for a repaint, and paintEvent draws the icon centred from them. A
 * left press goes through SetChecked, so mouse and code give the same signal.
 */
#include "controls/imagecheckbox.h"

#include <QMouseEvent>
#include <QPainter>

namespace qb {

TImageCheckBox::TImageCheckBox(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  resize(25, 25);
}

void TImageCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  emit OnChange();
  update();
}

void TImageCheckBox::SetIconSize(int size) {
  if (size == iconSize_) return;
  iconSize_ = size;
  updateGeometry();
  ApplyAutoSize();
  update();
}

void TImageCheckBox::SetIconType(TImageCheckBoxIconType type) {
  if (type == iconType_) return;
  iconType_ = type;
  update();
}

void TImageCheckBox::SetAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  ApplyAutoSize();
}

void TImageCheckBox::ApplyAutoSize() {
  if (autoSize_) resize(sizeHint());
}

// Lines are fillRect rows: a row from x to x + n covers n pixels, the end
// point left out, as the icon's row widths 11, 9, 7, ... require.
void TImageCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink = palette().color(QPalette::WindowText);
  int n = iconSize_;
  int x = (width() - n) / 2;
  if (n <= 0) return;
  switch (iconType_) {
    case itArrow: {
      // With size 11 in a height of 25, y starts at 12 - 2 = 10 and the rows 11, 9, 7, 5, 3, 1
      // fill y 10 to 15, pointing down. Checked, y starts at 15 and steps upwards, so the same
      // rows point up.
      int y = height() / 2 - n / 4;
      const int step = checked_ ? -1 : 1;
      if (checked_) y += n / 2;
      while (n > 0) {
        p.fillRect(x, y, n, 1, ink);
        x += 1;
        y += step;
        n -= 2;
      }
      break;
    }
    case itSquare: {
      const int y = (height() - n) / 2;
      if (checked_) {
        p.fillRect(x, y, n, n, ink);
      } else {
        p.setPen(ink);
        p.setBrush(Qt::NoBrush);
        // A 1-px pen reaches one pixel beyond the given size, so n - 1 covers the same n pixels as
        // the filled square.
        p.drawRect(x, y, n - 1, n - 1);
      }
      break;
    }
    case itCircle: {
      const int y = (height() - n) / 2;
      p.setPen(ink);
      p.setBrush(checked_ ? QBrush(ink) : QBrush(Qt::NoBrush));
      p.drawEllipse(QRect(x, y, n - 1, n - 1));
      break;
    }
  }
}

void TImageCheckBox::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) SetChecked(!checked_);
}

}  // namespace qb
