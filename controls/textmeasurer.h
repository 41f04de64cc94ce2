// How layout routines measure text. They take this interface instead of a
// canvas, so their arithmetic runs in tests with a fixed-advance fake font;
// FontMeasurer (controls/fontmeasurer.h) is the real one.
#pragma once

#include <string_view>

namespace qb {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Advance width of a UTF-8 text in pixels.
  virtual int TextWidth(std::string_view text) const = 0;
  // Height of a line ("the text height of Wg") in pixels.
  virtual int TextHeight() const = 0;
};

}  // namespace qb
