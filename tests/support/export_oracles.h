// Whole forms of the list's outputs for tests to compare with: the export
// table as one array and the text preview as one text, each made from the
// export stream (filelist/export/exportstream.h) the outputs are written through.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/codepages.h"
#include "core/utf8.h"
#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "filelist/export/textexport.h"

namespace qb::test {

// The table's target: a spreadsheet gets the name links (with
// NameLinkSpreadsheet), any other none.
inline constexpr std::int32_t kExportTargetOther = 0;
inline constexpr std::int32_t kExportTargetSpreadsheet = 1;

// The rows TExportTableLayout hands on (captions and groupCaptions as
// there) and, for an ungrouped list with info, a last row holding the
// information line in its first cell (when the line has a part). links,
// when given, in the table's shape. False when progress cancelled; table
// and links are then empty.
inline bool ExportTable(const TFileListModel& list, bool captions, bool info, bool groupCaptions,
                        std::int32_t target, TStrArray2D& table, TStrArray2D* links = nullptr,
                        const TExportProgress& progress = {},
                        const FormatSettings& fs = SystemFormatSettings()) {
  table.clear();
  if (links) links->clear();
  const std::size_t n = list.Options().ExportColumns.size();
  const bool withLinks = links && target == kExportTargetSpreadsheet &&
                         list.Options().ExportFormatInfo.NameLinkSpreadsheet;
  TExportTableLayout layout(list, captions, groupCaptions, withLinks);
  layout.OnRow = [&](const TStrArray& cells, const TStrArray* rowLinks) {
    table.push_back(cells);
    if (links) links->push_back(rowLinks ? *rowLinks : TStrArray(n));
  };
  if (!StreamExport(list, layout, progress, fs)) {
    table.clear();
    if (links) links->clear();
    return false;
  }
  const bool grouped = list.Options().GroupingOn && !list.Options().GroupingColumns.empty();
  const std::string line = info && !grouped ? GetInfoLine(list, fs) : std::string();
  if (!line.empty()) {
    table.emplace_back(n);
    // With no columns the row exists but has no cell for the text.
    if (n > 0) table.back()[0] = line;
    if (links) links->emplace_back(n);
  }
  return true;
}

// What the text preview shows of mode as one text: the whole text with
// the rows after rowLimit left out (-1: every row); TXT and CSV with
// every cell isolated when the text holds right-to-left text; TXT as
// codePage stores it.
inline bool ExportPreviewText(const TFileListModel& list, std::int32_t mode, std::int64_t rowLimit,
                              std::string& text, const TExportProgress& progress = {},
                              const FormatSettings& fs = SystemFormatSettings(),
                              std::int32_t codePage = cpUTF8) {
  text.clear();
  if (list.Items().empty()) return true;
  const auto write = [&](bool isolate) {
    TExportTextOut out;
    out.RowLimit = rowLimit;
    TExportTextForm form;
    form.Isolate = isolate;
    form.CodePage = codePage;
    form.AsStored = true;
    const auto sink = MakeExportTextSink(list, mode, out, form, fs);
    if (sink && !StreamExport(list, *sink, progress, fs)) return false;
    text = std::move(out.Text);
    return true;
  };
  if (!write(false)) return false;
  const bool display = mode == kExportModeTXT || mode == kExportModeCSV;
  if (display && utf8::HasRightToLeft(text) && !write(true)) {
    text.clear();
    return false;
  }
  return true;
}

}  // namespace qb::test
