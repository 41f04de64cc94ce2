// A plain container without border or caption that reports a click as soon
// as any mouse button goes down. The caption bars of the collapsible panels
// and the main window's layout containers are raw panels.
#pragma once

#include <QWidget>

#include "controls/types.h"

namespace qb {

class TRawPanel : public QWidget {
  Q_OBJECT
 public:
  // 100 x 100, never takes the focus.
  explicit TRawPanel(QWidget* parent = nullptr);

  // When on, the panel takes the size its children need, 0 x 0 without any.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  // clDefault leaves the background to the parent.
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return autoSize_ ? sizeHint() : QWidget::minimumSizeHint(); }

 signals:
  // On the press of any button (not on its release).
  void OnClick();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void ApplyAutoSize();
  bool autoSize_ = false;
  TColor color_ = clDefault;
};

}  // namespace qb
