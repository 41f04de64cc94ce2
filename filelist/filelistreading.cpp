/*
 * Turns the per-category reader states kept in the list model into a finished flag and progress
 * figures, changing nothing, and tells from the column catalogue which columns depend on reader
 * threads.
 */
#include "filelist/filelistreading.h"

namespace qb {

bool IsReadingOutDone(const TFileListModel& list) {
  for (const TFileListViewReaderState& s : list.ReaderStates)
    if (s.ReaderRunning || s.ReaderRequested) return false;
  return true;
}

TFileListViewReadingOutStatus GetReadingOutStatus(
    const TFileListModel& list,
    const std::array<std::string, kFileListViewReaderCategoryCount>& categoryNames) {
  TFileListViewReadingOutStatus status;
  for (std::size_t c = 0; c < list.ReaderStates.size(); ++c) {
    const TFileListViewReaderState& s = list.ReaderStates[c];
    if (!s.ReaderRunning) continue;
    TFileListViewReadingOutStatusInfoRec rec;
    rec.CategoryName = categoryNames[c];
    // ReaderDone is a zero-based position, so 4 shows as 5; a pass started with base 0 shows 1
    // before its first hand-over.
    rec.DoneCount = s.ReaderDone + 1;
    rec.TotalCount = s.ReaderTotal;
    status.FileCurrent += rec.DoneCount;
    status.FileCount += rec.TotalCount;
    status.Categories.push_back(std::move(rec));
  }
  return status;
}

bool NeedsSortAfterReading(TFileListViewColumnType column) {
  if (column == flvColNone) return false;
  return (ColumnCatalogueRow(column).Needs & ~static_cast<std::uint32_t>(flvReadFolder)) != 0;
}

}  // namespace qb
