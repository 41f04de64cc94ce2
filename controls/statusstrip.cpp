#include "controls/statusstrip.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>

#include <algorithm>

namespace qb {

namespace {
constexpr int kBarHeight = 12;
}

TStatusStrip::TStatusStrip(QWidget* parent) : QWidget(parent), label_(new QLabel(this)), bar_(new QProgressBar(this)) {
  // Several categories, or one held by reads that do not return, pass the
  // width: the line wraps rather than losing its end.
  label_->setWordWrap(true);
  bar_->setMaximumHeight(kBarHeight);
  bar_->setTextVisible(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int TStatusStrip::Spacing() const { return std::max(0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this)); }

int TStatusStrip::heightForWidth(int width) const {
  return label_->heightForWidth(width) + Spacing() + std::min(kBarHeight, bar_->sizeHint().height());
}

QSize TStatusStrip::sizeHint() const {
  const int width = label_->sizeHint().width();
  return {width, heightForWidth(width)};
}

QSize TStatusStrip::minimumSizeHint() const {
  const int width = std::max(label_->minimumSizeHint().width(), bar_->minimumSizeHint().width());
  return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

bool TStatusStrip::event(QEvent* event) {
  // The line's new text asks its parent (this, without a layout) again.
  if (event->type() == QEvent::LayoutRequest) Arrange();
  return QWidget::event(event);
}

void TStatusStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void TStatusStrip::Arrange() {
  const int w = width();
  const int lineHeight = label_->heightForWidth(w);
  if (lineHeight != labelHeight_) {
    labelHeight_ = lineHeight;
    updateGeometry();
  }
  label_->setGeometry(0, 0, w, lineHeight);
  bar_->setGeometry(0, lineHeight + Spacing(), w, std::min(kBarHeight, bar_->sizeHint().height()));
}

}  // namespace qb
