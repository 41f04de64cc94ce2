// A picture at its natural size, placed left/centre/right and
// top/middle/bottom; the rest of the control is filled by extending the
// picture's outermost rows and columns (corners take the corner pixels), so
// a picture with a plain or gradient edge fills any size without scaling.
#pragma once

#include <QImage>
#include <QWidget>

#include "controls/types.h"
#include "core/numbers.h"

namespace qb {

class TStretchImage : public QWidget {
  Q_OBJECT
 public:
  // 100 x 100, no picture, left/top, no borders, borders in clBtnShadow.
  explicit TStretchImage(QWidget* parent = nullptr);

  const QImage& Picture() const { return picture_; }
  // Keeps a copy of the picture.
  void SetPicture(const QImage& picture);
  int OriginalImageWidth() const { return picture_.isNull() ? 0 : picture_.width(); }
  int OriginalImageHeight() const { return picture_.isNull() ? 0 : picture_.height(); }
  TOrientationHorizontal OrientationHorizontal() const { return horizontal_; }
  void SetOrientationHorizontal(TOrientationHorizontal o);
  TOrientationVertical OrientationVertical() const { return vertical_; }
  void SetOrientationVertical(TOrientationVertical o);
  bool DrawBorderTop() const { return borderTop_; }
  void SetDrawBorderTop(bool on);
  bool DrawBorderLeft() const { return borderLeft_; }
  void SetDrawBorderLeft(bool on);
  bool DrawBorderRight() const { return borderRight_; }
  void SetDrawBorderRight(bool on);
  bool DrawBorderBottom() const { return borderBottom_; }
  void SetDrawBorderBottom(bool on);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor color);

  QSize sizeHint() const override { return QSize(100, 100); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  TOrientationHorizontal horizontal_ = ohLeft;
  TOrientationVertical vertical_ = ovTop;
  bool borderTop_ = false;
  bool borderLeft_ = false;
  bool borderRight_ = false;
  bool borderBottom_ = false;
  TColor borderColor_ = clBtnShadow;
};

}  // namespace qb
