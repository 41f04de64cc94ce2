/*
 * Holds one picture and works out where it lies in a scrollable area. Loading or resizing runs
 * UpdateZoom, which picks the factor, then ApplyZoom for the zoomed size, Reposition for the place
 * and UpdateScrollBars for the ranges. Painting and the mouse both go through ToViewport, so
 * clicks match what is drawn. Three units are in play: picture pixels for frame_, zoomed pixels
 * from the picture's corner for start_ and last_, and content pixels for pictureRect_.
 */
#include "controls/imagescrollbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/colors.h"
#include "controls/imageandprintobj.h"
#include "controls/largeimage.h"
#include "controls/limits.h"
#include "core/rounding.h"

namespace qb {

namespace {

double ClampZoom(double factor) { return std::clamp(factor, limits::kMinZoomFactor, limits::kMaxZoomFactor); }

// The lower bound keeps a small picture visible: 10 px at 0.05 truncates to 0 and becomes 1. The
// upper bound keeps the cast to int in range.
int TruncScaled(int size, double factor) {
  const double v = std::trunc(size * factor);
  return static_cast<int>(std::clamp(v, 1.0, 1.0e9));
}

}  // namespace

TImageScrollBox::TImageScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
  horizontalScrollBar()->setTracking(true);
  verticalScrollBar()->setTracking(true);
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(true);
}

void TImageScrollBox::LoadGraphic(const QImage& graphic) {
  ClearFrame();
  const bool framed = borderColor_ != clNone;
  // The held size counts the border on both sides: a framed 100 x 50 graphic gives 102 x 52. A
  // null graphic with a border still gives a 2 x 2 picture.
  pw_ = std::max(0, graphic.width()) + (framed ? 2 : 0);
  ph_ = std::max(0, graphic.height()) + (framed ? 2 : 0);
  if (pw_ > 0 && ph_ > 0) {
    picture_ = AllocateLargeImage(pw_, ph_);
    if (picture_.isNull()) {
      // A size of 0 marks that there is no picture; painting, zooming and starting a drag all test
      // for it.
      pw_ = ph_ = 0;
      UpdateZoom();
      return;
    }
    const QPoint at = framed ? QPoint(1, 1) : QPoint(0, 0);
    if (graphic.format() == QImage::Format_RGB32 && !framed) {
      // The renderer's bitmap: rows copied as they are, without QPainter,
      // which would first take a full copy of a bitmap still being painted.
      for (int y = 0; y < graphic.height(); ++y)
        std::memcpy(picture_.scanLine(y), graphic.constScanLine(y), static_cast<std::size_t>(graphic.width()) * 4);
    } else {
      // The whole picture takes the border colour first; the graphic drawn at (1, 1) then leaves a
      // 1-px rim of it.
      picture_.fill(framed ? ToQColor(borderColor_, palette(), Qt::black) : QColor(Qt::white));
      if (!graphic.isNull()) {
        QPainter p(&picture_);
        p.drawImage(at, graphic);
      }
    }
  } else {
    picture_ = QImage();
  }
  UpdateZoom();
  viewport()->update();
}

void TImageScrollBox::LoadFromImageAndPrintObj(const TImageAndPrintObj& renderer) {
  LoadGraphic(renderer.GetBitmap());
}

void TImageScrollBox::TakeFromImageAndPrintObj(TImageAndPrintObj& renderer) {
  // The bitmap can be taken over only if it needs no border and is already RGB32; otherwise
  // LoadGraphic builds a new picture.
  if (borderColor_ != clNone || renderer.GetBitmap().format() != QImage::Format_RGB32) {
    LoadFromImageAndPrintObj(renderer);
    return;
  }
  ClearFrame();
  picture_ = renderer.TakeBitmap();
  pw_ = picture_.isNull() ? 0 : picture_.width();
  ph_ = picture_.isNull() ? 0 : picture_.height();
  UpdateZoom();
  viewport()->update();
}

void TImageScrollBox::ClearImage() {
  ClearFrame();
  // Without a picture size nothing is zoomed again on the next resize.
  pw_ = ph_ = 0;
  picture_ = QImage(1, 1, QImage::Format_RGB32);
  picture_.fill(Qt::white);
  pictureRect_.setSize(QSize(0, 0));
  Reposition();
  viewport()->update();
}

void TImageScrollBox::SetPosition(TImageScrollBoxPosition position) {
  if (position == position_) return;
  position_ = position;
  UpdateZoom();
}

void TImageScrollBox::SetZoomFactor(double factor) {
  // NaN has to be caught here, because its comparisons are all false and std::clamp would let it
  // through.
  if (factor == 0 || std::isnan(factor)) return;
  factor = ClampZoom(factor);
  if (factor == zoomFactor_) return;
  zoomFactor_ = factor;
}

void TImageScrollBox::UpdateZoom() {
  // Also guards the divisions below against a picture without size.
  if (pw_ == 0 || ph_ == 0) return;
  // For a box of 408 x 308 and a picture of 200 x 100 the fits are 2 and 3: Adjust stays at 1,
  // WindowSize takes 2. A picture of 800 x 400 gives 0.5 and 0.75, and both take 0.5.
  const double fitW = (width() - 8) / static_cast<double>(pw_);
  const double fitH = (height() - 8) / static_cast<double>(ph_);
  switch (zoomType_) {
    case isZoomTypeFactor: break;
    case isZoomTypeOriginalSize: zoomFactor_ = 1; break;
    case isZoomTypeAdjust: zoomFactor_ = std::min(std::min(1.0, fitW), std::min(1.0, fitH)); break;
    case isZoomTypeWindowSize: zoomFactor_ = std::min(fitW, fitH); break;
  }
  ApplyZoom();
}

void TImageScrollBox::ApplyZoom() {
  // A box smaller than its 8-px allowance would ask for a factor of zero or
  // below, and so a picture without size.
  zoomFactor_ = ClampZoom(zoomFactor_);
  if (zoomFactor_ != 1)
    pictureRect_.setSize(QSize(TruncScaled(pw_, zoomFactor_), TruncScaled(ph_, zoomFactor_)));
  else
    pictureRect_.setSize(QSize(pw_, ph_));
  Reposition();
}

void TImageScrollBox::Reposition() {
  int left = 0, top = 0;
  if (position_ == isPositionCenter) {
    const int w = pictureRect_.width(), h = pictureRect_.height();
    // A picture 200 wide in a box 400 wide starts at 100 - 2 = 98. One at least as wide as the box
    // stays at 0, and the scroll bar reaches the rest.
    if (w < width()) left = static_cast<int>(std::trunc((width() - w) * 0.5)) - 2;
    if (h < height()) top = static_cast<int>(std::trunc((height() - h) * 0.5)) - 2;
  }
  pictureRect_.moveTo(left, top);
  UpdateScrollBars();
  viewport()->update();
}

void TImageScrollBox::UpdateScrollBars() {
  const QSize vp = viewport()->size();
  const int contentW = std::max(0, pictureRect_.x() + pictureRect_.width());
  const int contentH = std::max(0, pictureRect_.y() + pictureRect_.height());
  // The range is what does not fit: content 1000 wide in a viewport of 400 scrolls from 0 to 600.
  horizontalScrollBar()->setRange(0, std::max(0, contentW - vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, contentH - vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  verticalScrollBar()->setSingleStep(20);
}

QRect TImageScrollBox::ToViewport(const QRect& content) const {
  QRect r = content.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  // Mirrors after the scroll offset is applied: in a viewport 400 wide, a rectangle at x 10 with
  // width 100 moves to x 290.
  if (isRightToLeft()) r.moveLeft(viewport()->width() - (r.x() + r.width()));
  return r;
}

QPoint TImageScrollBox::ToPictureControl(const QPoint& pos) const {
  // Only the placement is mirrored right to left, not the picture.
  const QRect shown = ToViewport(pictureRect_);
  return pos - shown.topLeft();
}

void TImageScrollBox::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (picture_.isNull() || pw_ == 0 || ph_ == 0) return;
  const QRect target = ToViewport(pictureRect_);
  // Smooths only a shrunken picture; an enlarged one keeps its hard pixel edges.
  p.setRenderHint(QPainter::SmoothPixmapTransform, zoomFactor_ < 1);
  if (target.size() == picture_.size())
    p.drawImage(target.topLeft(), picture_);
  else
    p.drawImage(target, picture_);

  // The selection band inverts what lies below it, as the dotted inverting
  // pen did; the picture itself is never changed. Its right and bottom
  // edges are left out, as the platform's rectangles leave them out.
  QRect band;
  // A start_ at or above 0 means a drag is under way, and its points are already in zoomed pixels.
  // The kept frame_ is in picture pixels and is scaled here, so it follows later zooming.
  if (start_.x() >= 0) {
    band = QRect(std::min(start_.x(), last_.x()), std::min(start_.y(), last_.y()), std::abs(last_.x() - start_.x()),
                 std::abs(last_.y() - start_.y()));
  } else if (keepRect_ && HasSelectionFrame()) {
    auto scaled = [z = zoomFactor_](int v) { return static_cast<int>(RoundHalfEven(v * z)); };
    band = QRect(scaled(frame_.x()), scaled(frame_.y()), scaled(frame_.width()), scaled(frame_.height()));
  }
  if (band.width() > 0 && band.height() > 0) {
    band.translate(target.topLeft());
    // XOR with white flips the colour bits of the pixels under the pen, so the band shows on dark
    // and light parts alike.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band.x(), band.y(), band.width() - 1, band.height() - 1);
  }
}

void TImageScrollBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateZoom();
  // Needed although UpdateZoom normally ends here too: without a picture it returns early, and the
  // ranges must still follow the new viewport.
  UpdateScrollBars();
}

void TImageScrollBox::scrollContentsBy(int, int) { viewport()->update(); }

void TImageScrollBox::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) viewport()->update();
}

void TImageScrollBox::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (allowWheelZoom_ && (event->modifiers() & Qt::ControlModifier)) {
    // Touchpads send small deltas; a step needs a full notch.
    wheelRest_ += delta;
    bool changed = false;
    // Three deltas of 50 make 150: one step is taken and 30 stays for the next event. Travel the
    // other way is taken off the rest first.
    while (wheelRest_ >= limits::kWheelNotchDelta) {
      wheelRest_ -= limits::kWheelNotchDelta;
      zoomFactor_ = ClampZoom(zoomFactor_ + limits::kZoomStep);
      changed = true;
    }
    while (wheelRest_ <= -limits::kWheelNotchDelta) {
      wheelRest_ += limits::kWheelNotchDelta;
      zoomFactor_ = ClampZoom(zoomFactor_ - limits::kZoomStep);
      changed = true;
    }
    if (changed) {
      // Leaves the fitting modes; otherwise the next resize would replace the factor chosen with
      // the wheel.
      zoomType_ = isZoomTypeFactor;
      ApplyZoom();
    }
  } else {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta);
  }
  event->accept();
}

void TImageScrollBox::ClearFrame() {
  // The x of -1 is what HasSelectionFrame tests; an empty frame at 0 or above still counts as one.
  frame_ = QRect(-1, -1, 0, 0);
  viewport()->update();
}

void TImageScrollBox::mousePressEvent(QMouseEvent* event) {
  if (!allowFrame_ || event->button() != Qt::LeftButton || pw_ == 0 || ph_ == 0) return;
  const QPoint p = ToPictureControl(event->position().toPoint());
  // A drag must begin on the picture itself, not in the space around it.
  if (p.x() < 0 || p.y() < 0 || p.x() >= pictureRect_.width() || p.y() >= pictureRect_.height()) return;
  ClearFrame();
  start_ = last_ = p;
}

void TImageScrollBox::mouseMoveEvent(QMouseEvent* event) {
  if (!allowFrame_ || !(event->buttons() & Qt::LeftButton) || start_.x() < 0) return;
  QPoint p = ToPictureControl(event->position().toPoint());
  // The picture's width itself is allowed, since the right edge is exclusive and a frame must be
  // able to take in the last column.
  p.setX(std::clamp(p.x(), 0, pictureRect_.width()));
  p.setY(std::clamp(p.y(), 0, pictureRect_.height()));
  last_ = p;
  viewport()->update();
}

void TImageScrollBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!allowFrame_ || event->button() != Qt::LeftButton || start_.x() < 0) return;
  int left = std::min(start_.x(), last_.x()), right = std::max(start_.x(), last_.x());
  int top = std::min(start_.y(), last_.y()), bottom = std::max(start_.y(), last_.y());
  const double z = zoomFactor_;
  if (z != 1) {
    left = static_cast<int>(RoundHalfEven(left / z));
    top = static_cast<int>(RoundHalfEven(top / z));
    // Rounding back can pass the picture's edge: 10 px at 0.05 show as 1 px, and 1 / 0.05 gives
    // 20, cut to 10 here.
    right = std::min(pw_, static_cast<int>(RoundHalfEven(right / z)));
    bottom = std::min(ph_, static_cast<int>(RoundHalfEven(bottom / z)));
  }
  // Ends the drag and stores the frame before the signal, so a receiver reading SelectionFrame
  // finds the new one. In a picture 100 wide, a frame from 10 to 40 reports 10 on the left and 60
  // on the right. A click without a move reports an empty frame.
  start_ = last_ = QPoint(-1, -1);
  frame_ = QRect(left, top, right - left, bottom - top);
  viewport()->update();
  emit OnSelectFrame(frame_, left, top, pw_ - right, ph_ - bottom);
}

}  // namespace qb
