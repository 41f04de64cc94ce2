// A container whose height the user changes by dragging its bottom edge,
// with an optional small plus button in its bottom corner (the right one,
// the left one right to left). Multi-line text options sit in one.
#pragma once

#include <QWidget>

#include <string>

namespace qb {

class TExpandablePanel : public QWidget {
  Q_OBJECT
 public:
  // 150 x 150, never takes the focus. The minimum and maximum height bound
  // the drag.
  explicit TExpandablePanel(QWidget* parent = nullptr);

  // Height of the grip zone at the bottom edge; 0 switches dragging off.
  int ResizeAreaBottom() const { return resizeAreaBottom_; }
  void SetResizeAreaBottom(int px) { resizeAreaBottom_ = px; }
  bool ShowButtonPlus() const { return showButtonPlus_; }
  void SetShowButtonPlus(bool on);
  // Tool tip shown while the mouse is over the plus button.
  const std::string& HintButtonPlus() const { return hintButtonPlus_; }
  void SetHintButtonPlus(const std::string& hint) { hintButtonPlus_ = hint; }

  bool IsResizing() const { return resizing_; }

 signals:
  void OnButtonPlusClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool InPlusZone(QPoint p) const;
  bool InGripZone(QPoint p) const;

  bool resizing_ = false;
  int dragStartY_ = 0;
  int startHeight_ = 150;
  int resizeAreaBottom_ = 10;
  bool showButtonPlus_ = false;
  std::string hintButtonPlus_;
};

}  // namespace qb
