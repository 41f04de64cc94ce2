// Types and markers that the controls share with callers outside them
// (settings, the file list and its export options, the main window). No Qt
// here, so every library may include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// A colour as the settings and markup store it: red + green*256 +
// blue*65536. Values with the top bit set name a palette role, resolved only
// when painting (ToQColor in controls/colors.h).
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// "Whatever the control would use by itself."
inline constexpr TColor clDefault = 0x20000000;
// "No transparent colour."
inline constexpr TColor clNone = 0x1FFFFFFF;
// Palette roles.
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000Du);
inline constexpr TColor clHighlightText = static_cast<TColor>(0x8000000Eu);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010u);

constexpr TColor RGBToColor(int red, int green, int blue) {
  return static_cast<TColor>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
constexpr int RedOf(TColor c) { return c & 0xFF; }
constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr bool IsPaletteColor(TColor c) { return c < 0; }

// "No value": one character of code 0. An unconfirmed input dialog, an
// absent caption, no selection in an ID combo box, no monospace font.
inline const std::string kNoValueMarker(1, '\0');
inline bool IsNoValue(std::string_view s) { return s.size() == 1 && s[0] == '\0'; }

// Horizontal alignment of a column, a header, a tab text or a cell.
enum TAlignment : std::int32_t { taLeftJustify, taRightJustify, taCenter };

}  // namespace qb
