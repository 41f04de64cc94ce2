#include "framework/qt/program_style.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QTextOption>

#include <algorithm>

namespace qb {

namespace {

// An icon the base style makes on first use, with the reading direction
// of the moment it was asked for.
class TDeferredStandardIcon : public QIconEngine {
 public:
  TDeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
      : style_(style), which_(which), direction_(direction) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // Asked when a button lays out: answered without reading the picture.
  bool isNull() override { return made_ ? icon_.isNull() : style_.isNull(); }
  QString key() const override { return QStringLiteral("qb.deferredstandardicon"); }
  QIconEngine* clone() const override { return new TDeferredStandardIcon(*this); }

 private:
  QIcon& Icon() {
    if (!made_) {
      made_ = true;
      if (style_) {
        QStyleOption option;
        option.direction = direction_;
        icon_ = style_->standardIcon(which_, &option);
      }
    }
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  Qt::LayoutDirection direction_;
  bool made_ = false;
  QIcon icon_;
};

}  // namespace

TProgramStyle::TProgramStyle(const QString& key) : QProxyStyle(key) {}

// Fusion (Qt 6.4) splits the label of a bar filling from the right (right
// to left, or inverted) at the wrong side: the text over the empty part
// got the highlighted colour, white on white, so "30%" did not show in a
// right-to-left window. Drawn here as Fusion draws it for a bar filling
// from the left: the text's colour over the empty part, the highlighted
// text's over the filled one.
bool TProgramStyle::DrawReversedBarLabel(const QStyleOption* option, QPainter* painter) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
  if (!bar || !painter || !baseStyle() || !baseStyle()->inherits("QFusionStyle")) return false;
  const bool reverse = (bar->direction == Qt::RightToLeft) != bar->invertedAppearance;
  if (!(bar->state & State_Horizontal) || !reverse) return false;
  const QRect& rect = bar->rect;
  const qint64 steps = std::max<qint64>(1, qint64(bar->maximum) - bar->minimum);
  const qint64 filledWidth = (qint64(bar->progress) - bar->minimum) * rect.width() / steps;
  QRect empty = rect;
  QRect filled;
  if (filledWidth >= 0 && filledWidth <= rect.width()) {
    empty.setWidth(rect.width() - static_cast<int>(filledWidth));
    filled = QRect(empty.right() + 1, rect.top(), static_cast<int>(filledWidth), rect.height());
  }
  const QTextOption centred(Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter);
  painter->save();
  painter->setClipRect(empty);
  painter->setPen(bar->palette.text().color());
  painter->drawText(rect, bar->text, centred);
  if (!filled.isEmpty()) {
    painter->setClipRect(filled);
    painter->setPen(bar->palette.highlightedText().color());
    painter->drawText(rect, bar->text, centred);
  }
  painter->restore();
  return true;
}

QIcon TProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
  if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
    // The base style reads the direction from the option, else from the
    // application, when asked.
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    return QIcon(new TDeferredStandardIcon(baseStyle(), standardIcon, direction));
  }
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void TProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  if (element == CE_ProgressBarLabel && DrawReversedBarLabel(option, painter)) return;
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element != CE_MenuItem || !item || !painter) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // The base styles place a menu item's text and shortcut by the option's
  // direction but align them by the painter's, which follows the
  // application, not the menu: a right-to-left menu of a left-to-right
  // application drew its texts against the left edge of their column.
  // A combo box's popup list (drawn as menu items by styles such as
  // Fusion) is a window of its own in the application's direction; its
  // items read as the box does.
  QStyleOptionMenuItem mirrored(*item);
  if (qobject_cast<const QComboBox*>(widget)) mirrored.direction = widget->layoutDirection();
  const Qt::LayoutDirection saved = painter->layoutDirection();
  painter->setLayoutDirection(mirrored.direction);
  QProxyStyle::drawControl(element, &mirrored, painter, widget);
  painter->setLayoutDirection(saved);
}

}  // namespace qb
