// TColor at the Qt boundary.
#pragma once

#include <QColor>
#include <QPalette>

#include "controls/types.h"

namespace qb {

// The colour to paint with: palette roles are looked up in palette,
// clDefault gives fallback, every other value its red, green and blue.
QColor ToQColor(TColor color, const QPalette& palette, const QColor& fallback = QColor());

}  // namespace qb
