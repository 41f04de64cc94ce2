/*
 * Maps a TColor to a QColor, taking three system colours from the palette and using fallback for
 * unset ones.
 */
#include "controls/colors.h"

namespace qb {

QColor ToQColor(TColor color, const QPalette& palette, const QColor& fallback) {
  switch (color) {
    case clHighlight: return palette.color(QPalette::Highlight);
    case clHighlightText: return palette.color(QPalette::HighlightedText);
    case clBtnShadow: return palette.color(QPalette::Dark);
    case clDefault:
    case clNone: return fallback;
    default: break;
  }
  // Checked after the switch, which has already answered the roles it knows.
  if (IsPaletteColor(color)) return fallback;
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}


}  // namespace qb
