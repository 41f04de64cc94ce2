// What every output of the list shares besides its rows (which the export
// stream hands out one at a time, filelist/export/exportstream.h): the column
// captions and specifications, the information lines and the groups'
// totals. The cell texts follow the export options only, never the list
// view's display texts. Everything here reads the model on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/basic.h"
#include "core/numbers.h"
#include "filelist/exportoptions.h"
#include "filelist/filelistcolumns.h"

namespace qb {

class TFileListModel;
class TColumnSpecificationObj;

// Called about every 1,000 rows with rows done and rows in all; false
// cancels the export.
using TExportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Caption and alignment per export column, copied from ExportFormatInfo.
TFileListViewExportColumnFormatInfoArray GetExportColumnFormatInfos(const TFileListModel& list);
// Every column a text column of dynamic width, aligned as exported; text
// only, so no spreadsheet cell can become a formula.
std::unique_ptr<TColumnSpecificationObj> GetExportColumnSpecifications(
    const TFileListModel& list);

bool HasInfoLines(const TFileListModel& list);
// "12 Files - 1.500 KB - 3 Lines - ..." for the whole list; "" when no part
// is asked for or none applies.
std::string GetInfoLine(const TFileListModel& list,
                        const FormatSettings& fs = SystemFormatSettings());

// One group of the grouped export: its text, the list index of each of its
// rows and the group's counters.
struct TFileListViewExportGroup {
  std::string Text;
  TIntArray ItemIndexes;
  std::int64_t FileCount = 0;
  std::int64_t TotalSize = 0;
  double TotalDuration = 0;
  std::int64_t TotalLines = 0, TotalWords = 0, TotalChars = 0;
};
using TFileListViewExportGroupArray = std::vector<TFileListViewExportGroup>;

std::string GetGroupInfoLine(const TFileListModel& list, const TFileListViewExportGroup& group,
                             const FormatSettings& fs = SystemFormatSettings());

}  // namespace qb
