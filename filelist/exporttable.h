// The export table: the one intermediate form every output of the list is
// made from (text, CSV, HTML, DIF, spreadsheets, image, print, preview).
// Each row is one output line, each cell the text of one export column.
// The cell texts follow the export options only, never the list view's
// display texts. Everything here reads the model on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/basic.h"
#include "core/numbers.h"
#include "filelist/exportformatinfo.h"
#include "filelist/filelistcolumns.h"

namespace qb {

class TFileListModel;
class TColumnSpecificationObj;

// Called about every 1,000 rows with rows done and rows in all; false
// cancels the export.
using TExportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// The target of an export table: a spreadsheet workbook gets the name
// links (in a separate link table, never inside a cell).
inline constexpr std::int32_t kExportTargetOther = 0;
inline constexpr std::int32_t kExportTargetSpreadsheet = 1;

// The export text of item index for a column type: the column's value
// (filelist/columnvalues.h) under ExportTextOptions. groupText: the form of
// a group text (the name without its last extension, whatever the name
// options say; the plural category name). Custom columns and items without
// the column's information give "".
std::string GetExportCellText(const TFileListModel& list, std::int32_t index,
                              TFileListViewColumnType columnType, bool groupText = false,
                              const FormatSettings& fs = SystemFormatSettings());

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

// The plain table: an optional caption row, one row per item in list
// order, an optional information row (text in cell 0). links, when given,
// gets the same shape: for a spreadsheet target with NameLinkSpreadsheet
// the item's full path in the name column's cells, "" elsewhere. Returns
// false when progress cancelled; table (and links) are then empty.
bool GetExportTablePlain(const TFileListModel& list, bool withCaptions, bool withInfo,
                         std::int32_t target, TStrArray2D& table, TStrArray2D* links = nullptr,
                         const TExportProgress& progress = {},
                         const FormatSettings& fs = SystemFormatSettings());

// One group of the grouped export: its rows (cell texts as in the plain
// table), the list index of each row and the group's counters.
struct TFileListViewExportGroup {
  std::string Text;
  TStrArray2D Rows;
  TIntArray ItemIndexes;
  std::int64_t FileCount = 0;
  std::int64_t TotalSize = 0;
  double TotalDuration = 0;
  std::int64_t TotalLines = 0, TotalWords = 0, TotalChars = 0;
};
using TFileListViewExportGroupArray = std::vector<TFileListViewExportGroup>;

// The group text of an item: the grouping columns' parts joined with " > ".
std::string GetGroupText(const TFileListModel& list, std::int32_t index,
                         const FormatSettings& fs = SystemFormatSettings());
// Groups in GroupOrder (0 ascending, 1 descending, else first occurrence;
// texts equal but for case stay apart, in the order of first occurrence).
// links as for the plain table, one per group in its rows' shape. False
// when progress cancelled; groups (and links) are then empty.
bool GetExportGroups(const TFileListModel& list, std::int32_t target,
                     TFileListViewExportGroupArray& groups,
                     std::vector<TStrArray2D>* links = nullptr,
                     const TExportProgress& progress = {},
                     const FormatSettings& fs = SystemFormatSettings());
// Separator rows between groups, the group text row (GroupHeaders), the
// caption row (GroupColumnHeaders and withGroupCaptions), then the rows.
// groupLinks, when given, is laid out into links the same way.
void GroupsToExportTable(const TFileListModel& list, bool withGroupCaptions, TStrArray2D& table,
                         const TFileListViewExportGroupArray& groups,
                         const std::vector<TStrArray2D>* groupLinks = nullptr,
                         TStrArray2D* links = nullptr);
bool GetExportTableGrouped(const TFileListModel& list, bool withGroupCaptions,
                           std::int32_t target, TStrArray2D& table, TStrArray2D* links = nullptr,
                           const TExportProgress& progress = {},
                           const FormatSettings& fs = SystemFormatSettings());
std::string GetGroupInfoLine(const TFileListModel& list, const TFileListViewExportGroup& group,
                             const FormatSettings& fs = SystemFormatSettings());

// The entry point: the grouped table when grouping is on with at least one
// grouping column, else the plain table.
bool GetExportTable(const TFileListModel& list, bool withCaptions, bool withInfo,
                    bool withGroupCaptions, std::int32_t target, TStrArray2D& table,
                    TStrArray2D* links = nullptr, const TExportProgress& progress = {},
                    const FormatSettings& fs = SystemFormatSettings());

// The first maxRows rows of GetExportTable's table (no caption or
// information row, group captions on, kExportTargetOther) and, in
// totalRows, how many rows the whole table has. Only the rows kept are
// formatted in an ungrouped list (a grouped one needs every row to order
// its groups). False when progress cancelled; table is then empty.
bool GetExportTableHead(const TFileListModel& list, std::size_t maxRows, TStrArray2D& table,
                        std::int64_t& totalRows, const TExportProgress& progress = {},
                        const FormatSettings& fs = SystemFormatSettings());

}  // namespace qb
