#include "texts/qt/flip_control.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWidget>

#include "texts/languages.h"

namespace qb {
namespace {

// Composite widgets place their inner parts themselves and already did so
// for the new direction when it changed (a scroll area puts its bar on the
// left): moving those parts again would undo it. A scroll area's viewport
// counts too: the area places what sits on it (a scroll area's page).
bool PlacesItsOwnChildren(const QWidget* w) {
  if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QComboBox*>(w))
    return true;
  const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  return area && area->viewport() == w;
}

// Layouts mirror their own children once the direction changes; children
// placed by hand are moved to the mirrored position here.
void MirrorUnmanagedChildren(QWidget* parent) {
  const bool placedByLayout = parent->layout() != nullptr || PlacesItsOwnChildren(parent);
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
