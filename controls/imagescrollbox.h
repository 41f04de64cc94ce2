// A scroll box showing one picture: optionally framed, zoomed by a factor or
// fitted to the box, centred or at the top left; Ctrl + wheel zooms, and a
// left-button drag can mark a selection frame on the picture.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>

#include "controls/types.h"

namespace qb {

class TImageAndPrintObj;

enum TImageScrollBoxPosition { isPositionCenter, isPositionTopLeft };
enum TImageScrollBoxZoomType { isZoomTypeFactor, isZoomTypeOriginalSize, isZoomTypeAdjust, isZoomTypeWindowSize };

class TImageScrollBox : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TImageScrollBox(QWidget* parent = nullptr);

  // Shows a copy of the graphic, framed when ImageBorderColor is not clNone;
  // clears the selection frame and lays the picture out again.
  void LoadGraphic(const QImage& graphic);
  // LoadGraphic with the renderer's bitmap; the renderer may go afterwards.
  void LoadFromImageAndPrintObj(const TImageAndPrintObj& renderer);
  // The same, taking the renderer's bitmap over instead of copying it where
  // no frame is drawn around it: a tall preview is not copied once more.
  void TakeFromImageAndPrintObj(TImageAndPrintObj& renderer);
  void ClearImage();

  // Colour of a 1-px frame around the next loaded picture; clNone: none.
  TColor ImageBorderColor() const { return borderColor_; }
  void SetImageBorderColor(TColor color) { borderColor_ = color; }
  TImageScrollBoxPosition Position() const { return position_; }
  void SetPosition(TImageScrollBoxPosition position);
  // Stored only; the picture is laid out again at the next load, resize or
  // position change. 0 is ignored; other values are kept within the zoom
  // limits of controls/limits.h.
  double ZoomFactor() const { return zoomFactor_; }
  void SetZoomFactor(double factor);
  TImageScrollBoxZoomType ZoomType() const { return zoomType_; }
  void SetZoomType(TImageScrollBoxZoomType type) { zoomType_ = type; }
  bool AllowMouseSelectionFrame() const { return allowFrame_; }
  void SetAllowMouseSelectionFrame(bool on) { allowFrame_ = on; }
  bool AllowMouseWheelZoom() const { return allowWheelZoom_; }
  void SetAllowMouseWheelZoom(bool on) { allowWheelZoom_ = on; }
  // The frame stays visible after the button is released.
  bool MouseSelectionFrameKeepRect() const { return keepRect_; }
  void SetMouseSelectionFrameKeepRect(bool on) { keepRect_ = on; }

  // The picture as held (frame included), pw x ph.
  const QImage& Picture() const { return picture_; }
  // Where the picture shows, in content pixels (before scrolling, left to
  // right), at its zoomed size.
  QRect PictureRect() const { return pictureRect_; }
  // The last selection frame in picture pixels (right edge x + width);
  // (-1, -1, -1, -1) as left, top, right, bottom when there is none.
  QRect SelectionFrame() const { return frame_; }
  bool HasSelectionFrame() const { return frame_.x() >= 0; }

 signals:
  // A selection frame was dragged: the frame in picture pixels and its
  // distances to the picture's left, top, right and bottom edges.
  void OnSelectFrame(QRect frame, int left, int top, int right, int bottom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateZoom();
  void ApplyZoom();
  void Reposition();
  void UpdateScrollBars();
  void ClearFrame();
  // Content rectangle to viewport rectangle (mirrored right to left).
  QRect ToViewport(const QRect& content) const;
  // Viewport point to picture-control point.
  QPoint ToPictureControl(const QPoint& viewportPos) const;

  QImage picture_;
  int pw_ = 0;
  int ph_ = 0;
  QRect pictureRect_{0, 0, 100, 100};
  TColor borderColor_ = clNone;
  TImageScrollBoxPosition position_ = isPositionCenter;
  double zoomFactor_ = 1.0;
  TImageScrollBoxZoomType zoomType_ = isZoomTypeAdjust;
  bool allowFrame_ = false;
  bool allowWheelZoom_ = true;
  bool keepRect_ = true;
  QPoint start_{-1, -1};
  QPoint last_{-1, -1};
  QRect frame_{-1, -1, 0, 0};
  int wheelRest_ = 0;
};

}  // namespace qb
