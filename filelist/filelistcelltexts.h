// The texts the list view shows: which entry a row stands for and the text
// of every cell. The export forms its own cell texts by its own rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/datetime.h"
#include "core/numbers.h"
#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"

namespace qb {

class TFileListModel;

// The entry a row shows: through FilteredIndexes while FilterOn, else the
// row itself. -1 when the row maps to no entry.
std::int32_t RowToItemIndex(const TFileListModel& list, std::int32_t row);

// Returns the dynamic column's text for an entry (may change the entry's ID).
using TFetchDynamicColumnContent =
    std::function<std::string(std::int32_t itemIndex, std::int32_t customIndex)>;

class TFileListCellTexts {
 public:
  explicit TFileListCellTexts(const TFileListModel& list,
                              const FormatSettings& fs = SystemFormatSettings())
      : list_(list), fs_(fs) {}

  // Without a handler the dynamic column shows "?".
  TFetchDynamicColumnContent OnFetchDynamicColumnContent;

  // The text of one column for one entry; empty for an entry index out of
  // range. column is the column info (for custom index, format, options);
  // null for a built-in column without one.
  std::string CellText(std::int32_t itemIndex, TFileListViewColumnType type,
                       std::int32_t customIndex = 0,
                       const TFileListViewColumnInfo* column = nullptr) const;
  // The text of the visible column at position for the row; empty when the
  // row or position maps to nothing.
  std::string RowCellText(std::int32_t row, std::int32_t position) const;

  // The list's size rule (FileSizeType, FileSizeDecimalPlaces,
  // FileSizeIncludeUnit, thousands on).
  std::string SizeText(std::int64_t bytes) const;
  std::string DateText(TDateTime value) const;
  std::string CustomIntText(std::int64_t value, TFileListViewFormatType format,
                            const TStrArray& options) const;

 private:
  std::string ColorDepthText(std::int32_t depth, std::int32_t format, bool unit) const;
  std::string ResolutionText(std::int32_t r, std::int32_t unit, std::int32_t pixels,
                             std::int32_t format, bool showUnit) const;
  std::string MediaCellText(const TFileListViewItem& item, TFileListViewColumnType type) const;
  std::string AttributeCellText(std::int32_t itemIndex, TFileListViewColumnType type,
                                std::int32_t customIndex,
                                const TFileListViewColumnInfo* column) const;

  const TFileListModel& list_;
  const FormatSettings& fs_;
};

}  // namespace qb
