/*
 * Streams the file list through a TExportTableLayout into a spreadsheet file. XLSX and ODS share
 * one template, in which the writer is given a row source and pulls the rows by calling back into
 * StreamExport while SaveToFile runs. DIF states no column widths, so it makes a single pass
 * straight into a file writer. A false from StreamExport is reported as a cancel without a reason,
 * while other failures carry a text.
 */
#include "filelist/export/savespreadsheet.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"
#include "core/safewrite.h"
#include "core/utf8.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/spreadsheet/dif.h"
#include "filelist/export/spreadsheet/ods.h"
#include "filelist/export/spreadsheet/xlsx.h"
#include "filelist/export/textexport.h"

namespace qb {

namespace {

// A caller may pass no result, so the null test sits here and not at each exit.
void Report(TExportSaveResult* result, std::string error, bool cancelled) {
  if (!result) return;
  result->LastError = std::move(error);
  result->WasCancelled = cancelled;
}

// The steps XLSX and ODS share; the sheet is named "File List" in every
// language. The rows are streamed twice: first to count them and measure
// the columns, whose widths the sheet states before its rows, then into
// the sheet as it is written. Only the hyperlinks a format lists after its
// rows are held.
template <typename Writer>
bool SaveWorkbook(const TFileListModel& list, const std::string& fileName,
                  const TExportProgress& progress, TExportSaveResult* result,
                  const FormatSettings& fs) {
  const auto& e = list.Options().ExportFormatInfo;
  Writer w;
  w.DynamicCellFormat = false;
  w.DynamicColumnWidth = true;
  w.CreateLinks = e.NameLinkSpreadsheet;
  w.SheetName = "File List";
  w.ColumnSpecifications().Assign(*GetExportColumnSpecifications(list));
  TDocBaseSpreadsheetMinimal::TRowSource source;
  std::vector<std::size_t> widths;
  {
    TExportTableLayout measure(list, true, true, false);
    measure.OnBegin = [&](std::int64_t rows, std::size_t columns) {
      source.Rows = rows;
      source.Columns = static_cast<std::int32_t>(columns);
    };
    measure.OnRow = [&](const TStrArray& cells, const TStrArray*) {
      // A later row may have more cells than the rows before it; the new columns start at width 0.
      if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
      for (std::size_t c = 0; c < cells.size(); ++c) {
        // With a width of 12 so far, a cell of 12 bytes is passed over undecoded; one of 14 bytes
        // is counted and, if it holds 10 characters, leaves the 12.
        if (cells[c].size() <= widths[c]) continue;  // no more characters than bytes
        widths[c] = std::max(widths[c], utf8::CountChars(cells[c]));
      }
    };
    // SaveToFile has not been called yet, so a cancel in this pass ends before any output.
    if (!StreamExport(list, measure, StageProgress(progress, 0, 2), fs)) {
      Report(result, "", true);
      return false;
    }
  }
  for (const auto width : widths)
    source.ContentWidths.push_back(static_cast<std::int32_t>(std::min<std::size_t>(width, INT32_MAX)));
  const TExportProgress writing = StageProgress(progress, 1, 2);
  bool cancelled = false;
  // Called from inside w.SaveToFile and borrows locals of this function by reference, so it must
  // not be kept beyond this call. Each call makes a fresh layout and starts again at the first
  // row.
  source.ForEach = [&](const TDocBaseSpreadsheetMinimal::TRowCallback& row) {
    TExportTableLayout layout(list, true, true, e.NameLinkSpreadsheet);
    layout.OnRow = [&](const TStrArray& cells, const TStrArray* links) { row(cells, links); };
    const bool ok = StreamExport(list, layout, writing, fs);
    cancelled = !ok;
    return ok;
  };
  w.SetRowSource(std::move(source));
  // Without a caption row the first row is content and must scroll with the rest.
  if (e.ColumnHeaders && e.SpreadsheetFixedHeader) w.FreezePositionVertical = 1;
  const bool ok = w.SaveToFile(fileName);
  Report(result, ok ? std::string() : w.LastError(), !ok && (w.WasCancelled() || cancelled));
  return ok;
}

}  // namespace

TExportProgress StageProgress(const TExportProgress& progress, int stage, int stages) {
  if (!progress) return {};
  // Stages count their own units (items, rows with the caption row): each
  // is scaled to a fixed share so the total never changes.
  static constexpr std::int64_t kUnit = 10000;
  return [progress, stage, stages](std::int64_t done, std::int64_t total) {
    // Stage 1 of 2 with 50 of 200 done gives part 2500, reported as 12500 of 20000. A total of 0
    // counts as no progress, and done beyond total is held at the end of the stage.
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
  try {
    TSafeFileWriter file(fileName);
    if (!file.Open(false, true)) {
      Report(result, "cannot create " + fileName, false);
      return false;
    }
    TExportTextOut out;
    out.Consume = [&](std::string_view bytes) { file.Write(bytes); };
    TExportTableLayout layout(list, true, true, false);
    const std::string sheetName = FileListTitle(list);
    layout.OnBegin = [&](std::int64_t rows, std::size_t columns) {
      // The header states both counts before the first row, hence OnBegin. A table without rows
      // states 0 columns too, as TDocDIF::GetText does.
      AppendDifHeader(out.Text, sheetName, rows > 0 ? columns : 0, static_cast<std::size_t>(rows));
    };
    layout.OnRow = [&](const TStrArray& cells, const TStrArray*) {
      AppendDifRow(out.Text, cells);
      out.Check();
    };
    if (!StreamExport(list, layout, progress, fs)) {
      Report(result, "", true);
      return false;
    }
    out.Text += "EOD";
    // The end mark is still in the text buffer, so the flush has to come before the commit or the
    // file would lack its tail.
    out.Flush();
    file.Commit();
  } catch (const FileError& e) {
    Report(result, e.what(), false);
    return false;
  }
  Report(result, "", false);
  return true;
}

}  // namespace qb
