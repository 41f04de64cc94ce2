// The texts the list view shows: which entry a row stands for and the text
// of every cell, the values of filelist/columnvalues.h under the list's
// options (ListTextOptions).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/numbers.h"
#include "filelist/columnvalues.h"
#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"

namespace qb {

// The entry a row shows: through FilteredIndexes while FilterOn, else the
// row itself. -1 when the row maps to no entry.
std::int32_t RowToItemIndex(const TFileListModel& list, std::int32_t row);

class TFileListCellTexts {
 public:
  explicit TFileListCellTexts(const TFileListModel& list,
                              const FormatSettings& fs = SystemFormatSettings())
      : list_(list), options_(ListTextOptions(list, fs)) {}

  // Without a handler the dynamic column shows "?".
  TFetchDynamicColumnContent OnFetchDynamicColumnContent;

  // The text of one column for one entry; empty for an entry index out of
  // range. column is the column info (for custom index, format, options);
  // null for a built-in column without one.
  std::string CellText(std::int32_t itemIndex, TFileListViewColumnType type,
                       std::int32_t customIndex = 0,
                       const TFileListViewColumnInfo* column = nullptr) const;
  // The text of the visible column at position for the entry; empty when
  // the entry or position is none.
  std::string EntryCellText(std::int32_t itemIndex, std::int32_t position) const;
  // The same for the entry a row shows, without a copy where the cell
  // shows the list's own bytes (a name, a path): a view into the list, or
  // else into buffer. Valid until the list or buffer changes.
  std::string_view RowCellTextView(std::int32_t row, std::int32_t position, std::string& buffer) const;

  // The list's size rule (FileSizeType, FileSizeDecimalPlaces,
  // FileSizeIncludeUnit, thousands on).
  std::string SizeText(std::int64_t bytes) const;

 private:
  const TFileListModel& list_;
  TColumnTextOptions options_;
};

}  // namespace qb
