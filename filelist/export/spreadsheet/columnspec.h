// Column specifications: width, alignment and cell type per column, handed
// from the file list to the spreadsheet writers.
#pragma once

#include <cstdint>
#include <vector>

namespace qb {

enum TCSWidthType { csWidthDefault, csWidthDynamic, csWidthFixed };
enum TCSAlignment { csAlignDefault, csAlignLeft, csAlignCenter, csAlignRight, csAlignJustify };
enum TCSDataType {
  csDataDefault,
  csDataDynamic,
  csDataStr,
  csDataNumber,
  csDataPercentage,
  csDataDate,
  csDataBoolean,
  csDataFormula
};
using TCSDataTypeArr = std::vector<TCSDataType>;
using TCSAlignmentArr = std::vector<TCSAlignment>;

struct TCSColumnRec {
  TCSWidthType WidthType = csWidthDefault;
  double Width = 0;  // centimetres, for csWidthFixed
  TCSAlignment Alignment = csAlignDefault;
  TCSDataType DataType = csDataDefault;
};
using TCSColumnRecArr = std::vector<TCSColumnRec>;

// Column i is specified when i < Count(); later columns take the writer's
// defaults.
class TColumnSpecificationObj {
 public:
  const TCSColumnRecArr& Columns() const { return columns_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(columns_.size()); }

  void Clear() { columns_.clear(); }
  // Appends one column; its index.
  std::int32_t AddColumn(TCSDataType dataType, TCSWidthType widthType, double width,
                         TCSAlignment alignment);
  // False with csWidthDefault and 0 beyond the last column.
  bool GetWidth(std::int32_t index, TCSWidthType& widthType, double& width) const;
  // fallback beyond the last column.
  TCSAlignment GetAlignment(std::int32_t index, TCSAlignment fallback) const;
  bool HasWidths() const;
  bool HasAlignments() const;
  // An alignment, a percentage or a date column needs a styles part.
  bool NeedsStyles() const;
  void Assign(const TColumnSpecificationObj& source) { columns_ = source.columns_; }

 private:
  TCSColumnRecArr columns_;
};

// The file list's alignment (0 left, 1 right, 2 centre) as a column
// alignment; any other value is csAlignDefault.
TCSAlignment AlignmentToCSAlignment(std::int32_t alignment);

}  // namespace qb
