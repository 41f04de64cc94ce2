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

// What drawing a table takes of the list besides its rows.
struct TTableFrame {
  TIPOColumnInfoRecArr Columns;
  std::size_t CellCount = 0;
  bool CaptionRow = false, Grouped = false, HasInfo = false;
  std::string Heading, Info;  // Heading: none when empty
};

// A preview's rows as taken from the list, with everything their drawing
// reads: the drawing may run on any thread while the list changes.
struct TPreviewRows {
  int Mode = kRenderBitmap;  // the bitmap takes the image options, the print layout the print options
  TFileListViewExportFormatInfo Format;
  std::string Text;  // text style: the lines drawn
  TTableFrame Frame;
  TStrArray2D Table;
  std::int32_t Shown = 0, Total = 0;
};

namespace {

// The image or print options onto the renderer; true for text style.
bool ApplyFormat(const TFileListViewExportFormatInfo& o, bool printSettings, TImageAndPrintObj& r) {
  if (printSettings) {
    r.SetFontSize(o.PrintFontSize);
    r.SetFontName(o.PrintFontName);
    r.SetFontColor(o.PrintFontColor);
    r.SetLineSpacing(o.PrintLineSpacing);
    r.SetMarginTop(o.PrintMarginTop);
    r.SetMarginRight(o.PrintMarginRight);
    r.SetMarginLeft(o.PrintMarginLeft);
    r.SetMarginBottom(o.PrintMarginBottom);
    return o.PrintTextStyle;
  }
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
  return o.ImageTextStyle;
}

// The TXT export's text in TextStyleFontName; on paper, which cannot grow as
// a bitmap does, a text wider than the page is printed smaller rather than
// cut at the right margin.
bool DrawTextStyle(const TFileListViewExportFormatInfo& o, const std::string& text, TImageAndPrintObj& r,
                   const TExportProgress& progress) {
  r.SetFontName(o.TextStyleFontName);
  if (r.Mode() == kRenderPrinter) {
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

TTableFrame FrameOf(const TFileListModel& list) {
  const TFileListViewExportFormatInfo& o = list.Options().ExportFormatInfo;
  TTableFrame f;
  f.Grouped = list.Options().GroupingOn && !list.Options().GroupingColumns.empty();
  f.CaptionRow = o.ColumnHeaders && !(f.Grouped && o.GroupColumnHeaders);
  for (const TFileListViewExportColumnFormatInfo& c : GetExportColumnFormatInfos(list))
    f.Columns.push_back({RendererAlignment(c.Alignment), c.Caption});
  f.CellCount = list.Options().ExportColumns.size();
  if (o.OverallHeading) f.Heading = o.OverallHeadingText;
  f.HasInfo = HasInfoLines(list);
  if (f.HasInfo) f.Info = GetInfoLine(list);
  return f;
}

// Once the table's widths stand: the paper's scale (every column on the
// paper: a table, heading or totals wider than the printable width scales
// the pages down to it), then the heading.
void StartTable(const TTableFrame& f, TImageAndPrintObj& r) {
  if (r.Mode() == kRenderPrinter) {
    std::int64_t widest = r.MeasuredTableWidth();
    if (!f.Heading.empty()) {
      r.SetFontBold(true);
      widest = std::max<std::int64_t>(widest, r.TextWidth(f.Heading));
      r.SetFontBold(false);
    }
    if (!f.Info.empty()) {
      r.SetFontItalic(true);
      widest = std::max<std::int64_t>(widest, r.TextWidth(f.Info));
      r.SetFontItalic(false);
    }
    r.FitToPrintableWidth(widest);
  }
  r.ResetPosition();
  if (!f.Heading.empty()) {
    r.SetFontBold(true);
    r.WriteLine(f.Heading, 0, true);
    r.WriteLine(std::string(), 0, true);
    r.SetFontBold(false);
  }
}

void FinishTable(const TTableFrame& f, TImageAndPrintObj& r) {
  if (!f.HasInfo) return;
  if (f.Grouped) r.WriteLine(std::string(), 0, true);
  r.SetFontItalic(true);
  r.WriteLine(f.Info, 0, true);
}

// The renderer outlives the work whose progress it is told.
struct ProgressScope {
  TImageAndPrintObj& r;
  ~ProgressScope() { r.Progress = nullptr; }
};

// A preview's rows drawn: the same steps as the whole list's stream, over
// the rows held; text is slow to measure and draw, so the work's progress
// is told between rows.
bool DrawRows(const TPreviewRows& p, TImageAndPrintObj& r, const TExportProgress& progress) {
  ProgressScope progressScope{r};
  if (ApplyFormat(p.Format, p.Mode != kRenderBitmap, r)) return DrawTextStyle(p.Format, p.Text, r, progress);
  const TStrArray2D& table = p.Table;
  const auto turn = [&](std::size_t step) {
    return !progress || step % 16 != 0 ||
           progress(static_cast<std::int64_t>(step), 2 * static_cast<std::int64_t>(table.size()));
  };
  r.MeasureTable(p.Frame.CaptionRow, p.Frame.Columns, p.Frame.CellCount);
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (!turn(k)) return false;
    r.MeasureTableRow(table[k]);
  }
  // The bitmap grows to the table's size here, a large growth on a thread of
  // its own while progress is told.
  if (progress)
    r.Progress = [&](std::int64_t, std::int64_t) {
      return progress(static_cast<std::int64_t>(table.size()), 2 * static_cast<std::int64_t>(table.size()));
    };
  StartTable(p.Frame, r);
  if (!table.empty()) r.WriteTableStart(table.size());
  r.Progress = nullptr;
  if (r.Stopped()) return false;
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (!turn(table.size() + k)) return false;
    r.WriteTableRow(table[k]);
  }
  FinishTable(p.Frame, r);
  return true;
}

}  // namespace

std::shared_ptr<const TPreviewRows> GatherPreview(const TFileListModel& list, int mode, std::int32_t maxRows,
                                                  const TExportProgress& progress) {
  auto p = std::make_shared<TPreviewRows>();
  p->Mode = mode == kRenderPrinter ? kRenderMeasured : mode;
  p->Format = list.Options().ExportFormatInfo;
  maxRows = std::max<std::int32_t>(1, maxRows);
  if (p->Mode != kRenderBitmap ? p->Format.PrintTextStyle : p->Format.ImageTextStyle) {
    std::string text;
    if (!ExportTXT(list, text, progress)) return nullptr;
    p->Text = FirstLines(text, maxRows, p->Total);
    p->Shown = std::min(p->Total, maxRows);
    return p;
  }
  // Only the rows drawn are formatted: the table's first maxRows rows, as
  // the whole table lays them out.
  std::int64_t total = 0;
  TExportTableLayout head(list, false, true, false);
  head.Limit = maxRows;
  head.OnBegin = [&](std::int64_t rows, std::size_t) { total = rows; };
  head.OnRow = [&](const TStrArray& cells, const TStrArray*) { p->Table.push_back(cells); };
  if (!StreamExport(list, head, progress)) return nullptr;
  p->Total = static_cast<std::int32_t>(total);
  p->Shown = static_cast<std::int32_t>(p->Table.size());
  p->Frame = FrameOf(list);
  return p;
}

std::unique_ptr<TImageAndPrintObj> DrawPreview(const TPreviewRows& rows, std::int32_t& shownRows,
                                               std::int32_t& totalRows, const TExportProgress& progress) {
  shownRows = rows.Shown;
  totalRows = rows.Total;
  std::unique_ptr<TImageAndPrintObj> r =
      rows.Mode == kRenderBitmap
          ? TImageAndPrintObj::CreateImage(10, 10, rows.Format.ImageBackgroundColor, nullptr)
          : TImageAndPrintObj::CreatePrinter(true, std::string(), std::string(), nullptr);
  if (!r) return nullptr;
  if (r->IsValid() && !DrawRows(rows, *r, progress)) return nullptr;
  return r;
}

bool DrawToImageAndPrintObj(const TFileListModel& list, bool printSettings, TImageAndPrintObj& r,
                            const TExportProgress& progress) {
  ProgressScope progressScope{r};
  const TFileListViewExportFormatInfo& o = list.Options().ExportFormatInfo;
  if (ApplyFormat(o, printSettings, r)) {
    std::string text;
    if (!ExportTXT(list, text, progress)) return false;
    return DrawTextStyle(o, text, r, progress);
  }
  // The whole list streams through the renderer: measured in a first pass,
  // drawn in the second, no table held.
  const TTableFrame frame = FrameOf(list);
  TExportTableLayout layout(list, false, true, false);
  layout.Step = 256;  // drawing is slower a row than writing text
  r.MeasureTable(frame.CaptionRow, frame.Columns, frame.CellCount);
  layout.OnMeasure = [&](const TStrArray& cells) { r.MeasureTableRow(cells); };
  layout.OnBegin = [&](std::int64_t rows, std::size_t) {
    if (progress) r.Progress = [&, rows](std::int64_t, std::int64_t) { return progress(rows, 2 * rows); };
    StartTable(frame, r);
    if (rows > 0) r.WriteTableStart(static_cast<std::size_t>(rows));
    r.Progress = nullptr;
  };
  layout.OnRow = [&](const TStrArray& cells, const TStrArray*) { r.WriteTableRow(cells); };
  if (!StreamExport(list, layout, progress)) return false;
  FinishTable(frame, r);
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
