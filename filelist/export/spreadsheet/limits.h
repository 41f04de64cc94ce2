// Limits of the spreadsheet formats written here: checked before anything
// is written, each with the outcome stated beside it.
#pragma once

#include <cstdint>

namespace qb::limits {

// Rows and columns of one sheet (the maximum of Excel; LibreOffice reads as
// many). A larger table is refused: the save returns false with the reason
// and writes nothing.
inline constexpr std::int64_t kMaxSheetRows = 1048576;
inline constexpr std::int64_t kMaxSheetColumns = 16384;

// Characters of one cell; a longer text is cut there.
inline constexpr std::int64_t kMaxCellChars = 32767;

// Widest column of an XLSX sheet, in characters; wider columns are clamped.
inline constexpr std::int32_t kMaxColumnWidthChars = 255;

// Rows written between two calls of the progress callback.
inline constexpr std::int64_t kProgressRowStep = 1000;

}  // namespace qb::limits
