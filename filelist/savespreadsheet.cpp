/*
 * Saves a file list as XLSX, ODS or DIF: the export table is built first, then moved into a format
 * writer that creates the file. XLSX and ODS run through one template and differ only in the
 * writer type. The outcome goes out twice, as the return value and through the optional result. A
 * table that could not be completed counts as a cancellation, with no error text and no file
 * written.
 */
#include "filelist/savespreadsheet.h"

#include <algorithm>
#include <utility>

#include "filelist/filelistmodel.h"
#include "filelist/spreadsheet/dif.h"
#include "filelist/spreadsheet/ods.h"
#include "filelist/spreadsheet/xlsx.h"
#include "filelist/textexport.h"

namespace qb {

namespace {

// Runs on success too, so a result reused from an earlier save loses its old error and cancel
// flag.
void Report(TExportSaveResult* result, std::string error, bool cancelled) {
  if (!result) return;
  result->LastError = std::move(error);
  result->WasCancelled = cancelled;
}

// The steps XLSX and ODS share; the sheet is named "File List" in every
// language.
template <typename Writer>
bool SaveWorkbook(const TFileListModel& list, const std::string& fileName,
                  const TExportProgress& progress, TExportSaveResult* result,
                  const FormatSettings& fs) {
  const auto& e = list.ExportFormatInfo;
  Writer w;
  w.DynamicCellFormat = false;
  w.DynamicColumnWidth = true;
  w.CreateLinks = e.NameLinkSpreadsheet;
  w.SheetName = "File List";
  w.ColumnSpecifications().Assign(*GetExportColumnSpecifications(list));
  TStrArray2D table, links;
  if (!GetExportTable(list, true, false, true, kExportTargetSpreadsheet, table, &links,
                      StageProgress(progress, 0, 2), fs)) {
    Report(result, "", true);
    return false;
  }
  w.SetData(std::move(table));
  w.SetLinks(std::move(links));
  // Row 1 holds the captions only when they are exported; without that check the first file would
  // be frozen instead.
  if (e.ColumnHeaders && e.SpreadsheetFixedHeader) w.FreezePositionVertical = 1;
  w.OnProgress = StageProgress(progress, 1, 2);
  const bool ok = w.SaveToFile(fileName);
  // The writer's cancel flag counts only when the save failed.
  Report(result, ok ? std::string() : w.LastError(), !ok && w.WasCancelled());
  return ok;
}

}  // namespace

TExportProgress StageProgress(const TExportProgress& progress, int stage, int stages) {
  // An empty callback stays empty, so code that tests it before calling still skips it.
  if (!progress) return {};
  // Stages count their own units (items, rows with the caption row): each
  // is scaled to a fixed share so the total never changes.
  static constexpr std::int64_t kUnit = 10000;
  return [progress, stage, stages](std::int64_t done, std::int64_t total) {
    // For stage 1 of 2 at 50 of 200 units, part is 2500 and the caller sees 12500 of 20000. A
    // total of zero gives the start of the stage, and done beyond total stops at its end.
    const std::int64_t part = total > 0 ? std::min(done, total) * kUnit / total : 0;
    return progress(stage * kUnit + part, stages * kUnit);
  };
}

bool SaveAsXLSX(const TFileListModel& list, const std::string& fileName,
                const TExportProgress& progress, TExportSaveResult* result,
                const FormatSettings& fs) {
  return SaveWorkbook<TDocXLSXMinimal>(list, fileName, progress, result, fs);
}

bool SaveAsODS(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress, TExportSaveResult* result,
               const FormatSettings& fs) {
  return SaveWorkbook<TDocODSMinimal>(list, fileName, progress, result, fs);
}

bool SaveAsDIF(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress, TExportSaveResult* result,
               const FormatSettings& fs) {
  TDocDIF dif;
  dif.ColumnSpecifications().Assign(*GetExportColumnSpecifications(list));
  TStrArray2D table;
  // Building the table takes the whole progress range, as the DIF writer gets no callback; a later
  // failure is therefore never reported as cancelled.
  if (!GetExportTable(list, true, false, true, kExportTargetOther, table, nullptr, progress, fs)) {
    Report(result, "", true);
    return false;
  }
  dif.SetData(std::move(table));
  dif.SheetName = FileListTitle(list);
  const bool ok = dif.SaveToFile(fileName);
  Report(result, ok ? std::string() : dif.LastError(), false);
  return ok;
}

}  // namespace qb
