// Fitting text into a pixel width, and choosing fonts and font sizes. The
// fitting routines measure through a TextMeasurer (FontMeasurer for a real
// font); lengths count UTF-8 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "controls/textmeasurer.h"
#include "core/basic.h"

class QFont;

namespace qb {

// Unchanged when narrower than maxWidth (or under 2 characters); else the
// longest start, trimmed, plus ellipsis that is at most maxWidth wide, or
// the one-character start plus ellipsis when none is.
std::string ShortenTextEnd(std::string_view text, int maxWidth, const TextMeasurer& m, std::string_view ellipsis);
// As ShortenTextEnd with k characters from each end around the ellipsis
// (texts under 4 characters unchanged).
std::string ShortenTextMiddle(std::string_view text, int maxWidth, const TextMeasurer& m, std::string_view ellipsis);
// Lines of at most maxWidth, split at single blanks (a double blank inside a
// line stays); a word is never broken, a too-wide word stands alone. An
// empty text gives no lines.
TStrArray WrapTextToWidth(std::string_view text, int maxWidth, const TextMeasurer& m);
// A path at most maxWidth wide: the inner folders replaced by "..." first
// (ShortenPath of core/paths.h at the largest length that fits), the root
// and the file name kept as long as possible; the narrowest form when none
// fits.
std::string MinimizeFileName(std::string_view path, int maxWidth, const TextMeasurer& m);

// Width in pixels of text in font (name, size, style) on a bitmap.
int GetTextWidthForFontSize(const QFont& font, std::string_view text);
// The smallest point size from 1 up whose "Wg" height reaches pixelHeight
// (1 when size 1 already does; capped at kMaxFontSizePt).
int GetFontSizeForHeight(const std::string& fontName, int pixelHeight);
inline constexpr int kMaxFontSizePt = 1000;

// The font families the system has.
std::vector<std::string> InstalledFontFamilies();
// The first installed family of the fixed candidate list (exact, case
// sensitive), else fallback. The list ends with "DejaVu Sans Mono" and
// "Noto Sans Mono", Debian's usual monospace families.
std::string GetMonospaceFontName(const std::string& fallback);
// The same against a given list of installed families.
std::string GetMonospaceFontName(const std::string& fallback, const std::vector<std::string>& installed);

}  // namespace qb
