// Three captions on one line: at the near edge, at the far edge and
// centred. A side caption can be cut with "...", shortened like a file path,
// or hide the others when both sides do not fit. Right to left swaps the
// side captions.
#pragma once

#include <QWidget>

#include <string>

#include "controls/textmeasurer.h"

namespace qb {

enum TMultiLabelWordWrapType { mwtNone, mwtDotsRight, mwtMinimizeFileName, mwtDotsRightAndHideOthers };

struct MultiLabelLayout {
  std::string leftText;  // drawn at x 0
  std::string rightText;  // drawn at rightX
  std::string centerText;
  int rightX = 0;
  int centerX = 0;
};

MultiLabelLayout LayoutMultiLabel(const std::string& captionLeft, const std::string& captionRight,
                                  const std::string& captionCenter, TMultiLabelWordWrapType wrapLeft,
                                  TMultiLabelWordWrapType wrapRight, int width, bool rightToLeft,
                                  const TextMeasurer& m);

class TMultiLabel : public QWidget {
  Q_OBJECT
 public:
  explicit TMultiLabel(QWidget* parent = nullptr);
  void SetCaptionLeft(const std::string& s);
  void SetCaptionRight(const std::string& s);
  void SetCaptionCenter(const std::string& s);
  void SetWordWrapLeft(TMultiLabelWordWrapType t);
  void SetWordWrapRight(TMultiLabelWordWrapType t);
  TMultiLabelWordWrapType WordWrapCenter = mwtNone;  // stored only: the centre is never shortened
  const std::string& CaptionLeft() const { return left_; }
  const std::string& CaptionRight() const { return right_; }
  const std::string& CaptionCenter() const { return center_; }
  // What the last paint drew.
  const MultiLabelLayout& LastLayout() const { return layout_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::string left_ = "Left";
  std::string right_ = "Right";
  std::string center_ = "Center";
  TMultiLabelWordWrapType wrapLeft_ = mwtNone;
  TMultiLabelWordWrapType wrapRight_ = mwtNone;
  MultiLabelLayout layout_;
};

}  // namespace qb
