#include "filelist/qt/imageprint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>

#include <algorithm>

#include "filelist/export/exportstream.h"
#include "filelist/filelistmodel.h"
#include "controls/limits.h"
#include "filelist/export/textexport.h"

namespace qb {

namespace {

std::int32_t RendererAlignment(TAlignment a) {
  switch (a) {
    case taRightJustify: return 1;
    case taCenter: return 2;
    default: return 0;
  }
}

std::unique_ptr<TImageAndPrintObj> CreateRenderer(const TFileListModel& list, int mode,
                                                  std::unique_ptr<TIPOCanvas> canvas,
                                                  const std::string& title = std::string()) {
  if (mode == kRenderBitmap)
    return TImageAndPrintObj::CreateImage(
        10, 10, list.Options().ExportFormatInfo.ImageBackgroundColor, std::move(canvas));
  return TImageAndPrintObj::CreatePrinter(mode == kRenderMeasured, title, std::string(), std::move(canvas));
}

template <typename Save>
bool SaveImage(const TFileListModel& list, const TExportProgress& progress, bool* tooLarge,
               std::int32_t sideLimit, Save save) {
  if (tooLarge) *tooLarge = false;
  std::unique_ptr<TImageAndPrintObj> r = RenderToImageAndPrintObj(list, kRenderBitmap, progress);
  if (!r || !r->IsValid()) return false;
  if (r->IsTruncated() || r->GetWidth() > sideLimit || r->GetHeight() > sideLimit) {
    if (tooLarge) *tooLarge = true;
    return false;
  }
  return save(*r);
}

// The first maxRows lines of a CR LF text.
std::string FirstLines(const std::string& text, std::int32_t maxRows, std::int32_t& total) {
  total = 0;
  std::size_t cut = std::string::npos;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    ++total;
    if (total == maxRows) cut = end == std::string::npos ? text.size() : end;
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  return cut == std::string::npos ? text : text.substr(0, cut);
}

}  // namespace

bool DrawToImageAndPrintObj(const TFileListModel& list, bool printSettings,
                            TImageAndPrintObj& r, const TExportProgress& progress,
                            std::int32_t maxRows, std::int32_t* shownRows,
                            std::int32_t* totalRows) {
  const TFileListViewExportFormatInfo& o = list.Options().ExportFormatInfo;
  // The renderer outlives the work whose progress it is told.
  struct ProgressScope {
    TImageAndPrintObj& r;
    ~ProgressScope() { r.Progress = nullptr; }
  } progressScope{r};
  bool textStyle = false;
  if (printSettings) {
    r.SetFontSize(o.PrintFontSize);
    r.SetFontName(o.PrintFontName);
    r.SetFontColor(o.PrintFontColor);
    r.SetLineSpacing(o.PrintLineSpacing);
    r.SetMarginTop(o.PrintMarginTop);
    r.SetMarginRight(o.PrintMarginRight);
    r.SetMarginLeft(o.PrintMarginLeft);
    r.SetMarginBottom(o.PrintMarginBottom);
    textStyle = o.PrintTextStyle;
  } else {
    r.AutoSize = true;
    r.SetFontSize(o.ImageFontSize);
    r.SetFontName(o.ImageFontName);
    r.SetFontColor(o.ImageFontColor);
    r.SetLineSpacing(o.ImageLineSpacing);
    r.SetColorBackground(o.ImageBackgroundColor);
    r.SetMarginTop(o.ImageMarginTop);
    r.SetMarginRight(o.ImageMarginRight);
    r.SetMarginLeft(o.ImageMarginLeft);
    r.SetMarginBottom(o.ImageMarginBottom);
    textStyle = o.ImageTextStyle;
  }

  if (textStyle) {
    std::string text;
    if (!ExportTXT(list, text, progress)) return false;
    std::int32_t total = 0;
    if (maxRows > 0) text = FirstLines(text, maxRows, total);
    if (totalRows) *totalRows = total;
    if (shownRows) *shownRows = std::min(total, maxRows);
    r.SetFontName(o.TextStyleFontName);
    if (r.Mode() == kRenderPrinter) {
      // Paper cannot grow as a bitmap does: a text wider than the page is
      // printed smaller rather than cut at the right margin.
      std::int64_t widest = 0;
      for (std::size_t pos = 0, line = 0; pos <= text.size(); ++line) {
        if (progress && line % 256 == 0 &&
            !progress(static_cast<std::int64_t>(pos), 2 * static_cast<std::int64_t>(text.size())))
          return false;
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        widest = std::max<std::int64_t>(widest, r.TextWidth(text.substr(pos, end - pos)));
        pos = end + 2;
      }
      r.FitToPrintableWidth(widest);
    }
    r.ResetPosition();
    r.Progress = progress;
    r.WriteText(text, 0, true);
    return !r.Stopped();
  }

  const bool grouped = list.Options().GroupingOn && !list.Options().GroupingColumns.empty();
  const bool captionRow = o.ColumnHeaders && !(grouped && o.GroupColumnHeaders);
  TIPOColumnInfoRecArr columns;
  for (const TFileListViewExportColumnFormatInfo& c : GetExportColumnFormatInfos(list))
    columns.push_back({RendererAlignment(c.Alignment), c.Caption});
  const bool heading = o.OverallHeading && !o.OverallHeadingText.empty();
  const std::string info = HasInfoLines(list) ? GetInfoLine(list) : std::string();
  // Once the table's widths stand: the paper's scale (every column on the
  // paper: a table, heading or totals wider than the printable width scales
  // the pages down to it), then the heading.
  const auto start = [&] {
    if (r.Mode() == kRenderPrinter) {
      std::int64_t widest = r.MeasuredTableWidth();
      if (heading) {
        r.SetFontBold(true);
        widest = std::max<std::int64_t>(widest, r.TextWidth(o.OverallHeadingText));
        r.SetFontBold(false);
      }
      if (!info.empty()) {
        r.SetFontItalic(true);
        widest = std::max<std::int64_t>(widest, r.TextWidth(info));
        r.SetFontItalic(false);
      }
      r.FitToPrintableWidth(widest);
    }
    r.ResetPosition();
    if (heading) {
      r.SetFontBold(true);
      r.WriteLine(o.OverallHeadingText, 0, true);
      r.WriteLine(std::string(), 0, true);
      r.SetFontBold(false);
    }
  };
  const auto finish = [&] {
    if (!HasInfoLines(list)) return;
    if (grouped) r.WriteLine(std::string(), 0, true);
    r.SetFontItalic(true);
    r.WriteLine(info, 0, true);
  };

  if (maxRows > 0) {
    // A preview formats and measures only the rows it draws: the table's
    // first maxRows rows, as the whole table lays them out.
    TStrArray2D table;
    std::int64_t total = 0;
    TExportTableLayout head(list, false, true, false);
    head.Limit = maxRows;
    head.OnBegin = [&](std::int64_t rows, std::size_t) { total = rows; };
    head.OnRow = [&](const TStrArray& cells, const TStrArray*) { table.push_back(cells); };
    if (!StreamExport(list, head, progress)) return false;
    if (totalRows) *totalRows = static_cast<std::int32_t>(total);
    if (shownRows) *shownRows = static_cast<std::int32_t>(table.size());
    // The same steps as the stream's below, over the rows held; text is
    // slow to measure and draw, so the loop turns between rows.
    const auto turn = [&](std::size_t step) {
      return !progress || step % 16 != 0 ||
             progress(static_cast<std::int64_t>(step), 2 * static_cast<std::int64_t>(table.size()));
    };
    r.MeasureTable(captionRow, columns, list.Options().ExportColumns.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
      if (!turn(k)) return false;
      r.MeasureTableRow(table[k]);
    }
    // The bitmap grows to the table's size here, a large growth off this
    // thread while the loop turns.
    if (progress)
      r.Progress = [&](std::int64_t, std::int64_t) {
        return progress(static_cast<std::int64_t>(table.size()), 2 * static_cast<std::int64_t>(table.size()));
      };
    start();
    if (!table.empty()) r.WriteTableStart(table.size());
    r.Progress = nullptr;
    if (r.Stopped()) return false;
    for (std::size_t k = 0; k < table.size(); ++k) {
      if (!turn(table.size() + k)) return false;
      r.WriteTableRow(table[k]);
    }
    finish();
    return true;
  }

  // The whole list streams through the renderer: measured in a first pass,
  // drawn in the second, no table held.
  TExportTableLayout layout(list, false, true, false);
  layout.Step = 256;  // drawing is slower a row than writing text
  r.MeasureTable(captionRow, columns, list.Options().ExportColumns.size());
  layout.OnMeasure = [&](const TStrArray& cells) { r.MeasureTableRow(cells); };
  layout.OnBegin = [&](std::int64_t rows, std::size_t) {
    if (progress) r.Progress = [&, rows](std::int64_t, std::int64_t) { return progress(rows, 2 * rows); };
    start();
    if (rows > 0) r.WriteTableStart(static_cast<std::size_t>(rows));
    r.Progress = nullptr;
  };
  layout.OnRow = [&](const TStrArray& cells, const TStrArray*) { r.WriteTableRow(cells); };
  if (!StreamExport(list, layout, progress)) return false;
  finish();
  return true;
}

std::unique_ptr<TImageAndPrintObj> RenderToImageAndPrintObj(const TFileListModel& list, int mode,
                                                            const TExportProgress& progress,
                                                            std::unique_ptr<TIPOCanvas> canvas) {
  std::unique_ptr<TImageAndPrintObj> r = CreateRenderer(list, mode, std::move(canvas));
  if (!r) return nullptr;
  if (r->IsValid() && !DrawToImageAndPrintObj(list, mode != kRenderBitmap, *r, progress))
    return nullptr;
  return r;
}

std::unique_ptr<TImageAndPrintObj> RenderPreviewToImageAndPrintObj(
    const TFileListModel& list, int mode, std::int32_t maxRows, std::int32_t& shownRows,
    std::int32_t& totalRows, const TExportProgress& progress) {
  shownRows = totalRows = 0;
  if (mode == kRenderPrinter) mode = kRenderMeasured;
  std::unique_ptr<TImageAndPrintObj> r = CreateRenderer(list, mode, nullptr);
  if (!r) return nullptr;
  if (r->IsValid() && !DrawToImageAndPrintObj(list, mode != kRenderBitmap, *r, progress,
                                              std::max<std::int32_t>(1, maxRows), &shownRows,
                                              &totalRows))
    return nullptr;
  return r;
}

// The renderer makes its printer through the factory: for this one job it
// hands over the printer the dialog set up.
bool PrintFileList(const TFileListModel& list, const std::string& title,
                   std::unique_ptr<QPrinter> printer, const TExportProgress& progress) {
  if (!printer) return false;
  TImageAndPrintObj::SetPrinterFactory([&printer] { return std::move(printer); });
  std::unique_ptr<TImageAndPrintObj> r = CreateRenderer(list, kRenderPrinter, nullptr, title);
  TImageAndPrintObj::SetPrinterFactory({});
  if (!r || !r->IsValid()) return false;
  return DrawToImageAndPrintObj(list, true, *r, progress) && r->IsValid();
}

bool CopyImageToClipboard(const TFileListModel& list, bool printLayout,
                          const TExportProgress& progress, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::unique_ptr<TImageAndPrintObj> r =
      RenderToImageAndPrintObj(list, printLayout ? kRenderMeasured : kRenderBitmap, progress);
  if (r && r->IsTruncated() && tooLarge) *tooLarge = true;
  if (!r || !r->IsValid() || r->IsTruncated() || r->GetBitmap().isNull()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setImage(r->GetBitmap().copy());
  return true;
}

bool SaveAsBMP(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress, bool* tooLarge) {
  return SaveImage(list, progress, tooLarge, limits::kMaxRenderBitmapHeightPx,
                   [&](TImageAndPrintObj& r) { return r.SaveToFileBMP(fileName); });
}

bool SaveAsPNG(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress, bool* tooLarge) {
  return SaveImage(list, progress, tooLarge, limits::kMaxRenderBitmapHeightPx,
                   [&](TImageAndPrintObj& r) { return r.SaveToFilePNG(fileName); });
}

bool SaveAsJPG(const TFileListModel& list, const std::string& fileName,
               const TExportProgress& progress, bool* tooLarge) {
  return SaveImage(list, progress, tooLarge, limits::kMaxJpegSidePx,
                   [&](TImageAndPrintObj& r) { return r.SaveToFileJPEG(fileName); });
}

bool SaveAsGIF(const TFileListModel&, const std::string&) { return false; }

}  // namespace qb
