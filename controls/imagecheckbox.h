// A small drawn toggle (arrow, square or circle): the expander icon of the
// caption bars. The left button toggles it.
#pragma once

#include <QWidget>

namespace qb {

enum TImageCheckBoxIconType { itArrow, itSquare, itCircle };

class TImageCheckBox : public QWidget {
  Q_OBJECT
 public:
  // 25 x 25, unchecked arrow of size 11, auto size off.
  explicit TImageCheckBox(QWidget* parent = nullptr);

  bool Checked() const { return checked_; }
  // An unchanged value does nothing; otherwise OnChange follows.
  void SetChecked(bool checked);
  int IconSize() const { return iconSize_; }
  void SetIconSize(int size);
  TImageCheckBoxIconType IconType() const { return iconType_; }
  void SetIconType(TImageCheckBoxIconType type);
  // When on, the control is IconSize + 2 pixels square.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  QSize sizeHint() const override { return QSize(iconSize_ + 2, iconSize_ + 2); }

 signals:
  void OnChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyAutoSize();
  bool checked_ = false;
  int iconSize_ = 11;
  TImageCheckBoxIconType iconType_ = itArrow;
  bool autoSize_ = false;
};

}  // namespace qb
