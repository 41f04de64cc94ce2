// The reading-out control's queries: whether every category has finished,
// the status figures of the running passes, and whether the auto-sort
// column must be sorted again once reading ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"
#include "filelist/filelistmodel.h"

namespace qb {

// True when no category runs or waits for another pass.
bool IsReadingOutDone(const TFileListModel& list);

struct TFileListViewReadingOutStatus {
  TFileListViewReadingOutStatusInfoArray Categories;  // running ones, in category order
  std::int32_t FileCurrent = 0;  // the sum of done + 1
  std::int32_t FileCount = 0;    // the sum of totals
};

// categoryNames: by TFileListViewReaderCategory.
TFileListViewReadingOutStatus GetReadingOutStatus(
    const TFileListModel& list,
    const std::array<std::string, kFileListViewReaderCategoryCount>& categoryNames);

// True when the column shows values a reader thread fills in (the volume
// name among them), so a list sorted by it is out of order until reading
// ends. Folder counts are read on the GUI thread and need no re-sort.
bool NeedsSortAfterReading(TFileListViewColumnType column);

}  // namespace qb
