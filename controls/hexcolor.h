// Colours as RRGGBB text, the form of the settings and the markup, and the
// colour arithmetic around it. Header-only and without Qt, so that
// window-independent code (the HTML export, the settings) uses it without
// linking the controls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "controls/types.h"

namespace qb {

namespace hexcolor_detail {
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
inline std::string WithoutHashes(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != '#') s += c;
  return s;
}
}  // namespace hexcolor_detail

// Every "#" removed, the rest exactly six hexadecimal digits of either case
// ("1A2B3C" and "##123456" are valid).
inline bool IsValidHexColor(std::string_view text) {
  const std::string s = hexcolor_detail::WithoutHashes(text);
  if (s.size() != 6) return false;
  for (char c : s)
    if (hexcolor_detail::HexDigit(c) < 0) return false;
  return true;
}

// Red, green, blue as two upper-case digits each, no "#".
inline std::string ColorToHexColor(TColor color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (int channel : {RedOf(color), GreenOf(color), BlueOf(color)}) {
    s += kDigits[channel >> 4];
    s += kDigits[channel & 15];
  }
  return s;
}

// RRGGBB with any "#" removed; no value for a text IsValidHexColor refuses.
inline std::optional<TColor> HexColorToColor(std::string_view text) {
  if (!IsValidHexColor(text)) return std::nullopt;
  const std::string s = hexcolor_detail::WithoutHashes(text);
  auto byte = [&](int i) { return hexcolor_detail::HexDigit(s[i]) * 16 + hexcolor_detail::HexDigit(s[i + 1]); };
  return RGBToColor(byte(0), byte(2), byte(4));
}

inline TColor HexColorToColorDef(std::string_view text, TColor fallback) {
  return HexColorToColor(text).value_or(fallback);
}

// A text colour readable on the background: white when the luminance
// 0.25 R + 0.625 G + 0.125 B (single precision) is at most 128, else black.
inline TColor GetContrastColor(TColor background) {
  const float l = 0.25f * static_cast<float>(RedOf(background)) + 0.625f * static_cast<float>(GreenOf(background)) +
                  0.125f * static_cast<float>(BlueOf(background));
  return l <= 128.0f ? clWhite : clBlack;
}

// A colour near the given one that can still be told apart from it: each
// channel above 50 lowered by 50, each other one raised by 50.
inline TColor GetShiftedColor(TColor color) {
  auto shift = [](int c) { return c > 50 ? c - 50 : c + 50; };
  return RGBToColor(shift(RedOf(color)), shift(GreenOf(color)), shift(BlueOf(color)));
}

}  // namespace qb
