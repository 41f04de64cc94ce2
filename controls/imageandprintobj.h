// The renderer of text lines and tables onto a bitmap that grows to fit, or
// onto printer pages with headers, footers and page numbers.
//
// Modes: 0 bitmap in pixels; 1 printer in centimetres at the printer's
// resolution; 2 bitmap laid out like print at 28.35 px/cm. One object serves
// one output; destroying a mode-1 object ends the print job.
#pragma once

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/types.h"
#include "core/basic.h"

class QPrinter;

namespace qb {

// One table column: Alignment 0 left, 1 right, 2 centre; Caption heads it.
struct TIPOColumnInfoRec {
  std::int32_t Alignment = 0;
  std::string Caption;
};
using TIPOColumnInfoRecArr = std::vector<TIPOColumnInfoRec>;

// The canvas font as the renderer's properties describe it.
struct TIPOFont {
  std::string name;  // empty: the application font's family
  std::int32_t sizePt = 0;
  TColor color = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// What the renderer measures and draws with. The real one paints through a
// QPainter; tests swap in a recording canvas so positions are checked
// without fonts. All coordinates are pixels of the canvas in use.
class TIPOCanvas {
 public:
  virtual ~TIPOCanvas() = default;
  // The painter (nullptr: none) and the device whose resolution fonts
  // follow. Font and background are applied to a new painter.
  virtual void Attach(QPainter* painter, QPaintDevice* device) {}
  virtual void SetFont(const TIPOFont& font) = 0;
  virtual void SetBackground(TColor color) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  // The height of "Wg" in the current font.
  virtual int TextHeight() = 0;
  // Top-left corner at (x, y), the background colour behind the text.
  virtual void DrawText(int x, int y, const std::string& text) = 0;
  // Pixels x0 .. x1 - 1 of row y in black.
  virtual void DrawHorizontalLine(int x0, int x1, int y) = 0;
  // The picture at target's size (stretched unless the sizes are equal).
  virtual void DrawPicture(const QImage& picture, const QRect& target) = 0;
};

class TImageAndPrintObj {
 public:
  // Makes the printer of a mode-1 object; tests hand in PDF printers.
  using TPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
  // Empty restores the system printer.
  static void SetPrinterFactory(TPrinterFactory factory);

  // Create: an empty object of the mode (0, 1 or 2). canvas: the drawing
  // primitive (nullptr: the real one).
  explicit TImageAndPrintObj(int mode, std::unique_ptr<TIPOCanvas> canvas = nullptr);
  ~TImageAndPrintObj();
  TImageAndPrintObj(const TImageAndPrintObj&) = delete;
  TImageAndPrintObj& operator=(const TImageAndPrintObj&) = delete;

  // Mode 0: a width x height bitmap filled with color; font size 12,
  // margins 12 px, line spacing 0, column spacing 15.
  static std::unique_ptr<TImageAndPrintObj> CreateImage(std::int32_t width, std::int32_t height,
                                                        TColor color,
                                                        std::unique_ptr<TIPOCanvas> canvas = nullptr);
  // measureOnly: mode 2, a 1 x 1 white bitmap with AutoSize, no printer
  // touched. Otherwise mode 1: the job titled, the printer of that exact name
  // when listed, the job begun (see IsValid). Both: font size 12, margins
  // 1.5 cm top and bottom, 1.3 cm left and right, column spacing 0.7 cm.
  static std::unique_ptr<TImageAndPrintObj> CreatePrinter(bool measureOnly, const std::string& title,
                                                          const std::string& printerName,
                                                          std::unique_ptr<TIPOCanvas> canvas = nullptr);

  // False when a print job did not start (no printer, output refused) or a
  // bitmap could not be allocated; nothing is drawn then.
  bool IsValid() const { return valid_; }
  // True when the bitmap was to grow beyond the caps of controls/limits.h;
  // what lies outside was not drawn and the saves refuse the bitmap.
  bool IsTruncated() const { return truncated_; }
  int Mode() const { return mode_; }

  // ---- Plain properties ----
  bool AutoSize = false;
  // Told every few hundred lines while a table or a text of many lines is
  // measured and drawn: the lines done and twice the lines there are
  // (measuring is the first half). The caller may turn its event loop
  // there. false stops the drawing, which stays incomplete (Stopped()).
  std::function<bool(std::int64_t done, std::int64_t total)> Progress;
  // A bitmap's growth that writes at least this many bytes runs on a
  // thread of its own while Progress is told again (with what it last
  // heard) every 2 ms.
  static constexpr std::int64_t kBitmapOffThreadBytes = std::int64_t{4} << 20;
  bool Stopped() const { return stopped_; }
  std::int32_t PageNumber = 1;
  bool Header = false;
  bool HeaderLine = true;
  std::string HeaderTextLeft, HeaderTextCenter, HeaderTextRight;
  std::string HeaderGraphicFile;  // picture files separated by "|"
  std::int32_t HeaderGraphicPosition = 1;  // 0 left, 1 right, 2 centre
  bool Footer = false;
  bool FooterLine = true;
  std::string FooterTextLeft, FooterTextCenter, FooterTextRight;

  // ---- Properties with effects (setters do nothing for the stored value) ----
  const std::string& GetFontName() const { return font_.name; }
  void SetFontName(const std::string& name);
  std::int32_t GetFontSize() const { return font_.sizePt; }
  void SetFontSize(std::int32_t sizePt);
  TColor GetFontColor() const { return font_.color; }
  void SetFontColor(TColor color);
  bool GetFontBold() const { return font_.bold; }
  void SetFontBold(bool on);
  bool GetFontItalic() const { return font_.italic; }
  void SetFontItalic(bool on);
  bool GetFontUnderline() const { return font_.underline; }
  void SetFontUnderline(bool on);
  bool GetFontStrikeOut() const { return font_.strikeOut; }
  void SetFontStrikeOut(bool on);
  TColor GetColorBackground() const { return background_; }
  void SetColorBackground(TColor color);
  // Pixels. In the bitmap modes growing keeps the drawing and fills the new
  // strip with ColorBackground; in mode 1 they are the printer page's size.
  std::int32_t GetWidth() const { return width_; }
  void SetWidth(std::int32_t width);
  std::int32_t GetHeight() const { return height_; }
  void SetHeight(std::int32_t height);
  // In the mode's unit; converted to pixels when set.
  double GetLineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(double value);
  double GetColSpacing() const { return colSpacing_; }
  void SetColSpacing(double value);
  double GetMarginTop() const { return marginTop_; }
  void SetMarginTop(double value);
  double GetMarginRight() const { return marginRight_; }
  void SetMarginRight(double value);
  double GetMarginBottom() const { return marginBottom_; }
  void SetMarginBottom(double value);
  double GetMarginLeft() const { return marginLeft_; }
  void SetMarginLeft(double value);

  // A value of the mode's unit in whole pixels on one axis, halves to even.
  std::int32_t UnitToPixels(bool horizontal, double value) const;

  // The drawing position: top-left corner of the next line, in pixels.
  int X() const { return x_; }
  int Y() const { return y_; }
  void ResetPosition();

  // ---- Drawing ----
  // alignment 0 left, 1 right, 2 centre; advance moves below the line.
  void WriteLine(const std::string& text, std::int32_t alignment, bool advance);
  // The text split at CR LF, empty lines kept.
  void WriteText(const std::string& text, std::int32_t alignment, bool advance);
  // Cells of every row as many as the first row's; columns at least as many.
  void WriteTable(bool withHeader, const TIPOColumnInfoRecArr& columns, const TStrArray2D& rows);
  // The same table row by row, for rows not held at once: MeasureTable,
  // MeasureTableRow for every row, WriteTableStart with their count, then
  // WriteTableRow for the same rows in the same order. cellCount is the
  // cells of a row. Draws exactly what WriteTable draws.
  void MeasureTable(bool withHeader, const TIPOColumnInfoRecArr& columns, std::size_t cellCount);
  void MeasureTableRow(const TStrArray& cells);
  // The measured table's width: from its first column's left edge to its
  // last column's right edge.
  std::int64_t MeasuredTableWidth() const;
  void WriteTableStart(std::size_t rowCount);
  void WriteTableRow(const TStrArray& cells);
  void NewLine();
  void NewPage();

  // ---- Fitting print to the paper ----
  // The width of text in the current font, in pixels.
  int TextWidth(const std::string& text);
  // Mode 1: when content this wide (pixels from the left margin) does not
  // fit between the margins, every page from now on is drawn scaled by
  // (printable width / content width), the top-left corner of the margins
  // fixed, so nothing falls off the paper; Width and Height become the
  // page's size in the scaled units. Call before drawing. Other modes (the
  // bitmaps grow instead) and content that fits: no change.
  void FitToPrintableWidth(std::int64_t contentWidthPx);
  // 1 unless FitToPrintableWidth scaled the pages.
  double ContentScale() const { return scale_; }

  // n x h + (n - 1) x s; fontSizePt other than 0 measures at that size.
  int GetLinesHeight(int lineCount, std::int32_t fontSizePt = 0);
  static int GetLineCount(const std::string& text);

  // ---- Output ----
  // The bitmap at Width x Height (empty in mode 1). Valid until the next
  // drawing call or the renderer's end; copy it to keep it.
  const QImage& GetBitmap() const { return image_; }
  // The bitmap handed over with its pixel block instead of copied; the
  // renderer holds none after it and draws nothing more at its end.
  QImage TakeBitmap();
  // The encoder's result, written through a temporary file and renamed: a
  // failure (empty name, missing folder, encoder refusal, a JPEG side over
  // 65,500 px, a truncated bitmap) leaves an existing file untouched.
  bool SaveToFileBMP(const std::string& fileName);
  bool SaveToFilePNG(const std::string& fileName);
  bool SaveToFileJPEG(const std::string& fileName);  // quality 100
  bool SaveToFileGIF(const std::string& fileName);   // not supported: false, nothing written

 private:
  bool IsBitmapMode() const { return mode_ != 1; }
  int LineHeight();
  int Right() const { return width_ - marginRightPx_; }
  void ApplyFont();
  void ApplyStyle(bool bold, bool italic, bool underline, bool strikeOut);
  bool ResizeBitmap(std::int32_t width, std::int32_t height);
  void BeginBitmapPainter();
  void EndBitmapPainter();
  void DrawTextLine(const std::string& text, int x0, int right, std::int32_t alignment, bool advance,
                    int textWidth);
  void WriteLines(const TStrArray& lines, std::int32_t alignment, bool advance);
  void CheckPageBreak(int lineHeight);
  void DrawHeader();
  void DrawFooter();
  std::string ReplacePageNumber(const std::string& text) const;
  void DrawHorizontalLine();
  bool SaveToFile(const std::string& fileName, const char* format, int quality);
  bool BeginPrintJob(const std::string& title, const std::string& printerName);
  void ApplyScale();
  // Measures rows into table_ (MeasureTable and its rows); false when the
  // progress stopped it.
  bool MeasureRows(bool withHeader, const TIPOColumnInfoRecArr& columns, const TStrArray2D& rows);
  int CellX(std::size_t column, int textWidth) const;

  // The table being measured or written.
  struct Table {
    bool withHeader = false;
    TIPOColumnInfoRecArr columns;
    std::vector<int> widths, captionWidths;
    std::vector<std::int64_t> edges;  // each column's left edge, and the end
  } table_;

  int mode_;
  bool valid_ = true;
  bool truncated_ = false;
  bool stopped_ = false;
  // Progress at every 256th line; false once stopped.
  bool Tell(std::size_t done, std::size_t total);
  std::int64_t toldDone_ = 0, toldTotal_ = 0;  // what Progress last heard
  std::unique_ptr<TIPOCanvas> canvas_;
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;

  // The bitmap: a malloc'd buffer with spare rows and row length, wrapped in
  // image_ at the logical size, so growth is a realloc (pages not yet drawn
  // on cost no memory) and rows are copied only when rows get longer.
  unsigned char* buffer_ = nullptr;
  std::int32_t capacityWidth_ = 0;
  std::int32_t capacityHeight_ = 0;
  QImage image_;
  QImage measureDevice_;

  TIPOFont font_;
  TColor background_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  double lineSpacing_ = 0, colSpacing_ = 0;
  double marginTop_ = 0, marginRight_ = 0, marginBottom_ = 0, marginLeft_ = 0;
  int lineSpacingPx_ = 0, colSpacingPx_ = 0;
  int marginTopPx_ = 0, marginRightPx_ = 0, marginBottomPx_ = 0, marginLeftPx_ = 0;
  int x_ = 0;
  int y_ = 0;
  double scale_ = 1;
  std::int32_t pageWidth_ = 0, pageHeight_ = 0;  // mode 1: the paper's pixels
  bool firstLine_ = true;
  bool headerDrawn_ = false;
  bool footerDrawn_ = false;
};

}  // namespace qb
