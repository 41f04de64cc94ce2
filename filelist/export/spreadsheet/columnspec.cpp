/*
 * Keeps one record per column and answers lookups by index. An index outside the list yields a
 * default instead of an error, so a writer can ask about every column of a table wider than its
 * specifications.
 */
#include "filelist/export/spreadsheet/columnspec.h"

namespace qb {

std::int32_t TColumnSpecificationObj::AddColumn(TCSDataType dataType, TCSWidthType widthType,
                                                double width, TCSAlignment alignment) {
  // The braces follow the field order of TCSColumnRec, which differs from the parameter order.
  columns_.push_back({widthType, width, alignment, dataType});
  return Count() - 1;
}

bool TColumnSpecificationObj::GetWidth(std::int32_t index, TCSWidthType& widthType,
                                       double& width) const {
  if (index < 0 || index >= Count()) {
    widthType = csWidthDefault;
    width = 0;
    return false;
  }
  widthType = columns_[static_cast<std::size_t>(index)].WidthType;
  width = columns_[static_cast<std::size_t>(index)].Width;
  return true;
}

TCSAlignment TColumnSpecificationObj::GetAlignment(std::int32_t index,
                                                   TCSAlignment fallback) const {
  if (index < 0 || index >= Count()) return fallback;
  return columns_[static_cast<std::size_t>(index)].Alignment;
}

// A dynamic width counts as well, not just a fixed one.
bool TColumnSpecificationObj::HasWidths() const {
  for (const auto& c : columns_)
    if (c.WidthType != csWidthDefault) return true;
  return false;
}

bool TColumnSpecificationObj::HasAlignments() const {
  for (const auto& c : columns_)
    if (c.Alignment != csAlignDefault) return true;
  return false;
}

bool TColumnSpecificationObj::NeedsStyles() const {
  for (const auto& c : columns_)
    if (c.Alignment != csAlignDefault || c.DataType == csDataPercentage ||
        c.DataType == csDataDate)
      return true;
  return false;
}

// The numbers are not the enum's own values, so a cast would be wrong: 1 means right here, but
// csAlignLeft has the value 1.
TCSAlignment AlignmentToCSAlignment(std::int32_t alignment) {
  switch (alignment) {
    case 0: return csAlignLeft;
    case 1: return csAlignRight;
    case 2: return csAlignCenter;
    default: return csAlignDefault;
  }
}

}  // namespace qb
