#include "texts/qt/flip_control.h"

#include <QWidget>

#include "texts/languages.h"

namespace qb {
namespace {

// Layouts mirror their own children once the direction changes; children
// placed by hand are moved to the mirrored position here.
void MirrorUnmanagedChildren(QWidget* parent) {
  const bool placedByLayout = parent->layout() != nullptr;
  for (QObject* obj : parent->children()) {
    auto* child = qobject_cast<QWidget*>(obj);
    if (!child || child->isWindow()) continue;
    if (!placedByLayout) {
      const QRect g = child->geometry();
      child->move(parent->width() - g.x() - g.width(), g.y());
    }
    MirrorUnmanagedChildren(child);
  }
}

}  // namespace

bool FlipControlForLanguage(QWidget* control, int language) {
  if (!control) return false;
  const bool rightToLeft = IsRightToLeftLanguage(language);
  const bool mirrored = control->layoutDirection() == Qt::RightToLeft;
  if (rightToLeft == mirrored) return false;
  control->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  MirrorUnmanagedChildren(control);
  return true;
}

}  // namespace qb
