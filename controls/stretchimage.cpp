/*
 * Paints a picture unscaled at its aligned place and covers what is left of the widget with the
 * picture's own edge pixels. The setters store a value and ask for a repaint, nearly all of them
 * only when it differs; no geometry is kept, since paintEvent works out the placement anew from
 * the fields and the present size.
 */
#include "controls/stretchimage.h"

#include <QPainter>

#include "controls/colors.h"

namespace qb {

TStretchImage::TStretchImage(QWidget* parent) : QWidget(parent) { resize(100, 100); }

void TStretchImage::SetPicture(const QImage& picture) {
  // Picture() hands out a reference to picture_, so passing that back in costs neither a
  // conversion nor a repaint.
  if (&picture == &picture_) return;
  picture_ = picture.convertToFormat(QImage::Format_RGB32);
  update();
}

void TStretchImage::SetOrientationHorizontal(TOrientationHorizontal o) {
  if (o == horizontal_) return;
  horizontal_ = o;
  update();
}
void TStretchImage::SetOrientationVertical(TOrientationVertical o) {
  if (o == vertical_) return;
  vertical_ = o;
  update();
}
void TStretchImage::SetDrawBorderTop(bool on) {
  if (on == borderTop_) return;
  borderTop_ = on;
  update();
}
void TStretchImage::SetDrawBorderLeft(bool on) {
  if (on == borderLeft_) return;
  borderLeft_ = on;
  update();
}
void TStretchImage::SetDrawBorderRight(bool on) {
  if (on == borderRight_) return;
  borderRight_ = on;
  update();
}
void TStretchImage::SetDrawBorderBottom(bool on) {
  if (on == borderBottom_) return;
  borderBottom_ = on;
  update();
}
void TStretchImage::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  update();
}

void TStretchImage::paintEvent(QPaintEvent*) {
  const int pw = picture_.width(), ph = picture_.height();
  // Without a picture nothing is drawn, the borders included.
  if (picture_.isNull() || pw < 1 || ph < 1) return;
  const int W = width(), H = height();
  // With W = 100 and pw = 40, x0 is 30 centred and 60 at the right. A picture wider than the
  // control gives a negative x0: it is cropped, and the strip on that side is skipped.
  const int x0 = horizontal_ == ohCenter ? (W - pw) / 2 : horizontal_ == ohRight ? W - pw : 0;
  const int y0 = vertical_ == ovMiddle ? (H - ph) / 2 : vertical_ == ovBottom ? H - ph : 0;
  const int xr = x0 + pw, yb = y0 + ph;

  QPainter p(this);
  // Each edge strip is one pixel column or row of the picture stretched
  // across the strip: nearest-neighbour, the same pixels as one line per row.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(x0, y0, picture_);
  // Centred as above, xr is 70, so column 39 fills x 70 to 99. The comparisons keep empty or
  // negative rectangles out.
  if (xr < W) p.drawImage(QRect(xr, y0, W - xr, ph), picture_, QRect(pw - 1, 0, 1, ph));
  if (yb < H) p.drawImage(QRect(x0, yb, pw, H - yb), picture_, QRect(0, ph - 1, pw, 1));
  if (x0 > 0) p.drawImage(QRect(0, y0, x0, ph), picture_, QRect(0, 0, 1, ph));
  if (y0 > 0) p.drawImage(QRect(x0, 0, pw, y0), picture_, QRect(0, 0, pw, 1));

  auto corner = [&](const QRect& r, int px, int py) { p.fillRect(r, QColor(picture_.pixel(px, py))); };
  if (xr < W && yb < H) corner(QRect(xr, yb, W - xr, H - yb), pw - 1, ph - 1);
  if (x0 > 0 && y0 > 0) corner(QRect(0, 0, x0, y0), 0, 0);
  if (xr < W && y0 > 0) corner(QRect(xr, 0, W - xr, y0), pw - 1, 0);
  if (x0 > 0 && yb < H) corner(QRect(0, yb, x0, H - yb), 0, ph - 1);

  // Borders come last, so they lie over picture and strips.
  const QColor border = ToQColor(borderColor_, palette(), palette().color(QPalette::Dark));
  if (borderTop_) p.fillRect(QRect(0, 0, W, 1), border);
  if (borderLeft_) p.fillRect(QRect(0, 0, 1, H), border);
  if (borderRight_) p.fillRect(QRect(W - 1, 0, 1, H), border);
  if (borderBottom_) p.fillRect(QRect(0, H - 1, W, 1), border);
}

}  // namespace qb
