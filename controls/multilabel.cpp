/*
 * Fits three captions into a given width and paints the result. The layout function works on near
 * and far sides, chosen by reading direction, drops or shortens captions through the helper, then
 * computes positions from the final texts. The widget keeps only the captions and wrap modes; a
 * setter just requests a repaint, and painting runs the layout afresh with the current font and
 * width, so the stored layout is as old as the last paint.
 */
#include "controls/multilabel.h"

#include <QEvent>
#include <QPainter>

#include "controls/fontmeasurer.h"
#include "controls/textfit.h"
#include "core/basic.h"

namespace qb {
namespace {

// The room ends 10 pixels before the neighbour: the centred caption if it isn't blank, otherwise
// the opposite side caption. At width 200, a centre 40 wide leaves 100 - 20 - 10 = 70; without a
// centre, an opposite caption 50 wide leaves 200 - 50 - 10 = 140.
std::string Shorten(const std::string& text, TMultiLabelWordWrapType type, const std::string& other,
                    const std::string& center, int width, const TextMeasurer& m) {
  const int avail = !Trim(center).empty() ? width / 2 - m.TextWidth(center) / 2 - 10
                                          : width - m.TextWidth(other) - 10;
  if (avail <= 10) return "...";
  if (type == mwtDotsRight) return ShortenTextEnd(text, avail, m, "...");
  std::string s = MinimizeFileName(text, avail, m);
  // The shortened path can still be wider than the room, so its middle is cut as well.
  if (m.TextWidth(s) > avail) s = ShortenTextMiddle(s, avail, m, "...");
  return s;
}

}  // namespace

MultiLabelLayout LayoutMultiLabel(const std::string& captionLeft, const std::string& captionRight,
                                  const std::string& captionCenter, TMultiLabelWordWrapType wrapLeft,
                                  TMultiLabelWordWrapType wrapRight, int width, bool rightToLeft,
                                  const TextMeasurer& m) {
  std::string nearText = rightToLeft ? captionRight : captionLeft;
  std::string farText = rightToLeft ? captionLeft : captionRight;
  TMultiLabelWordWrapType nearType = rightToLeft ? wrapRight : wrapLeft;
  TMultiLabelWordWrapType farType = rightToLeft ? wrapLeft : wrapRight;
  std::string center = captionCenter;
  if (nearType == mwtDotsRightAndHideOthers) {
    // At width 200 with a far text of 50, a near text of 145 hides the others, since 150 < 155;
    // one of 140 doesn't. The centre's width plays no part in this test.
    if (width - m.TextWidth(farText) < m.TextWidth(nearText) + 10) {
      farText.clear();
      center.clear();
    }
    // From here on the mode acts as plain dots, so a text too wide even on its own still gets cut.
    nearType = mwtDotsRight;
  }
  if (farType == mwtDotsRightAndHideOthers) {
    if (width - m.TextWidth(nearText) < m.TextWidth(farText) + 10) {
      nearText.clear();
      center.clear();
    }
    farType = mwtDotsRight;
  }
  auto shortens = [](TMultiLabelWordWrapType t) { return t == mwtDotsRight || t == mwtMinimizeFileName; };
  if (!nearText.empty() && shortens(nearType)) nearText = Shorten(nearText, nearType, farText, center, width, m);
  // The near text was cut first, against the full far text; the far text is now measured against
  // that shortened result and gains any room it freed. Swapping the two steps changes which side
  // gives way.
  if (!farText.empty() && shortens(farType)) farText = Shorten(farText, farType, nearText, center, width, m);
  MultiLabelLayout l;
  l.leftText = nearText;
  l.rightText = farText;
  // Measured after shortening, so the far text ends exactly at the right edge.
  l.rightX = width - m.TextWidth(farText);
  l.centerText = center;
  l.centerX = (width - m.TextWidth(center)) / 2;
  return l;
}

TMultiLabel::TMultiLabel(QWidget* parent) : QWidget(parent) { resize(200, 25); }

void TMultiLabel::SetCaptionLeft(const std::string& s) {
  left_ = s;
  update();
}
void TMultiLabel::SetCaptionRight(const std::string& s) {
  right_ = s;
  update();
}
void TMultiLabel::SetCaptionCenter(const std::string& s) {
  center_ = s;
  update();
}
void TMultiLabel::SetWordWrapLeft(TMultiLabelWordWrapType t) {
  wrapLeft_ = t;
  update();
}
void TMultiLabel::SetWordWrapRight(TMultiLabelWordWrapType t) {
  wrapRight_ = t;
  update();
}

QSize TMultiLabel::sizeHint() const { return {0, FontMeasurer(font()).TextHeight()}; }

void TMultiLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FontMeasurer m(font(), this);
  layout_ = LayoutMultiLabel(left_, right_, center_, wrapLeft_, wrapRight_, width(), isRightToLeft(), m);
  p.setPen(palette().color(QPalette::WindowText));
  // drawText takes the baseline as y, so the ascent puts the top of the text at the widget's top.
  const int y = m.metrics().ascent();
  auto draw = [&](int x, const std::string& s) {
    if (!s.empty()) p.drawText(x, y, QString::fromStdString(s));
  };
  draw(0, layout_.leftText);
  draw(layout_.rightX, layout_.rightText);
  draw(layout_.centerX, layout_.centerText);
}

void TMultiLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) update();
}

}  // namespace qb
