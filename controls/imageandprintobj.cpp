/*
 * Lays out lines of text, tables, headers and footers from a running position and draws them
 * through a replaceable canvas onto a growing bitmap (mode 0) or a print job (mode 1); mode 2 lays
 * out a print without a printer. The creation functions set mode, size, font and margins, and
 * conversion to pixels happens as a value is set. Writing a line moves the position down, and in
 * print mode may start a new page. Tables take two passes, measuring all rows before drawing them,
 * and both passes report progress and can be stopped. Bitmap pixels live in a malloc block that
 * the image only wraps, so canvas, painter, image and block must be released in that order.
 */
#include "controls/imageandprintobj.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIODevice>
#include <QImageReader>
#include <QImageWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <optional>

#include "controls/colors.h"
#include "controls/largeimage.h"
#include "controls/limits.h"
#include "core/qtstrings.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/safewrite.h"

namespace qb {

namespace {

// Used by mode 2, which has no printer to ask: about 72 pixels to the inch, so a margin of 1.5 cm
// is 42.525, rounded to 43 pixels.
constexpr double kPrintLayoutPxPerCm = 28.35;
// 96 dpi, so point sizes give the same pixels on every machine.
constexpr int kBitmapDotsPerMeter = 3780;

// One factory for the whole process, built on first use. While it is empty, the constructor makes
// a real QPrinter.
TImageAndPrintObj::TPrinterFactory& PrinterFactory() {
  static TImageAndPrintObj::TPrinterFactory factory;
  return factory;
}

QColor FontQColor(TColor c) { return ToQColor(c, QPalette(), Qt::black); }
QColor BackgroundQColor(TColor c) { return ToQColor(c, QPalette(), Qt::white); }

// Starts from the application's font, so an empty name keeps its family. The size is held at 1 or
// more because Qt refuses point sizes of zero and below.
QFont MakeQFont(const TIPOFont& f) {
  QFont font = QGuiApplication::font();
  if (!f.name.empty()) font.setFamily(QString::fromStdString(f.name));
  font.setPointSize(std::max(1, f.sizePt));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  return font;
}

// Remembers font and colours itself, so they can be set while no painter is attached and carry
// over from one painter to the next. Without a painter it still measures, and drawing calls do
// nothing.
class TIPOPainterCanvas final : public TIPOCanvas {
 public:
  // The painter receives the drawing and the device gives the resolution for measuring; neither is
  // owned, and both must stay alive until the next Attach. A painter that has just begun has
  // default settings, so font, pen and background are set on it again here.
  void Attach(QPainter* painter, QPaintDevice* device) override {
    painter_ = painter;
    device_ = device;
    metrics_.reset();
    if (!painter_) return;
    painter_->setFont(font_);
    painter_->setPen(FontQColor(color_));
    // Opaque mode paints the background colour behind the text, so new text covers what was there.
    painter_->setBackgroundMode(Qt::OpaqueMode);
    painter_->setBackground(BackgroundQColor(background_));
  }
  void SetFont(const TIPOFont& f) override {
    font_ = MakeQFont(f);
    color_ = f.color;
    // Both caches hold answers for the old font.
    metrics_.reset();
    slanted_.clear();
    if (!painter_) return;
    painter_->setFont(font_);
    painter_->setPen(FontQColor(color_));
  }
  void SetBackground(TColor color) override {
    background_ = color;
    if (painter_) painter_->setBackground(BackgroundQColor(color));
  }
  // Must pick the same face as DrawText; otherwise right-aligned and centred text would be placed
  // by a width it does not have.
  int TextWidth(const std::string& text) override {
    const QString s = ToQStringAsSaved(text);
    if (SlantUpright(s)) return QFontMetrics(Upright(), device_).horizontalAdvance(s);
    return Metrics().horizontalAdvance(s);
  }
  int TextHeight() override { return Metrics().height(); }
  void DrawText(int x, int y, const std::string& text) override {
    if (!painter_ || text.empty()) return;
    const QString s = ToQStringAsSaved(text);
    // Callers give the top of the line, while Qt draws from the baseline, which lies one ascent
    // lower.
    const QPoint baseline(x, y + Metrics().ascent());
    if (!SlantUpright(s)) {
      painter_->drawText(baseline, s);
      return;
    }
    painter_->save();
    painter_->setFont(Upright());
    painter_->translate(baseline);
    // Y grows downwards, so the shear is negative to lean the text to the right: a point 10 pixels
    // above the baseline moves by -0.2 * -10 = 2 pixels. The origin was moved to the baseline
    // first, so the baseline itself stays in place.
    painter_->shear(-kSlant, 0);
    painter_->drawText(QPoint(0, 0), s);
    painter_->restore();
  }
  void DrawHorizontalLine(int x0, int x1, int y) override {
    // Filled rather than stroked, so the line is black whatever the font colour. x1 is excluded,
    // and an empty or reversed range draws nothing.
    if (painter_ && x1 > x0) painter_->fillRect(QRect(x0, y, x1 - x0, 1), Qt::black);
  }
  void DrawPicture(const QImage& picture, const QRect& target) override {
    if (!painter_) return;
    // A picture already at the target size is copied without scaling.
    if (target.size() == picture.size())
      painter_->drawImage(target.topLeft(), picture);
    else
      painter_->drawImage(target, picture);
  }

 private:
  // About the slope of a typical italic face.
  static constexpr double kSlant = 0.2;

  QFont Upright() const {
    QFont f = font_;
    f.setItalic(false);
    return f;
  }
  // An italic face can lack a script its family claims (DejaVu Sans Oblique
  // has no Arabic, the upright face has), and the text then comes out as
  // nothing or empty boxes. Such text is drawn upright and slanted instead.
  bool SlantUpright(const QString& s) {
    if (!font_.italic()) return false;
    bool beyondLatin = false;
    for (QChar ch : s) {
      // U+0370 opens the Greek block. Text wholly below it skips the costly glyph check; surrogate
      // halves start at U+D800 and so count as beyond.
      if (ch.unicode() >= 0x0370) {
        beyondLatin = true;
        break;
      }
    }
    if (!beyondLatin) return false;
    if (auto it = slanted_.find(s); it != slanted_.end()) return it->second;
    // Slanting helps only if the upright face has what the italic one lacks. If both lack a glyph,
    // the text is drawn the normal way.
    const bool missing = HasMissingGlyph(s, font_) && !HasMissingGlyph(s, Upright());
    // Keeps a long table of distinct texts from growing the cache without limit: once it holds 257
    // entries it is emptied and starts again.
    if (slanted_.size() > 256) slanted_.clear();
    slanted_.emplace(s, missing);
    return missing;
  }
  bool HasMissingGlyph(const QString& s, const QFont& font) const {
    // Lays the text out as a single line and looks at the glyphs chosen. Index 0 is the glyph a
    // font shows for a character it lacks.
    QTextLayout layout(s, font, device_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
      for (quint32 glyph : run.glyphIndexes())
        if (glyph == 0) return true;
    return false;
  }

  const QFontMetrics& Metrics() {
    // Built on first use after a change of font or device, since measuring is frequent. The
    // reference holds only until the next SetFont or Attach.
    if (!metrics_) {
      if (device_)
        metrics_.emplace(font_, device_);
      else
        metrics_.emplace(font_);
    }
    return *metrics_;
  }

  // Null while the canvas only measures.
  QPainter* painter_ = nullptr;
  QPaintDevice* device_ = nullptr;
  QFont font_;
  TColor color_ = 0;
  // A fresh canvas paints on white, like the platform's default brush.
  TColor background_ = clWhite;
  std::optional<QFontMetrics> metrics_;
  std::map<QString, bool> slanted_;  // per font; cleared with it
};

// Forwards the encoder's bytes to the safe writer, so a bitmap is never held
// twice in memory as an encoded copy.
class TSafeWriterDevice final : public QIODevice {
 public:
  // Opens itself because QImageWriter needs a device that can be written to. The writer is held by
  // reference and must outlive the device.
  explicit TSafeWriterDevice(TSafeFileWriter& writer) : writer_(writer) { open(QIODevice::WriteOnly); }
  bool failed() const { return failed_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    // After one failure further writes are refused, so no later part lands behind a gap.
    if (failed_) return -1;
    try {
      writer_.Write(std::string_view(data, static_cast<std::size_t>(len)));
    } catch (const FileError&) {
      // The exception is turned into Qt's error return here instead of passing through the image
      // encoder. The flag lets SaveToFile notice the failure even if the encoder reports success.
      failed_ = true;
      return -1;
    }
    return len;
  }

 private:
  TSafeFileWriter& writer_;
  bool failed_ = false;
};

// Only the three formats of the allow-list are decoded, by the decoder the
// extension names; content sniffing would reach every installed plugin.
QImage LoadHeaderPicture(const std::string& path) {
  QByteArray format;
  if (HasFileExt(path, "bmp"))
    format = "bmp";
  else if (HasFileExt(path, "jpg") || HasFileExt(path, "jpeg"))
    format = "jpeg";
  else if (HasFileExt(path, "png"))
    format = "png";
  else
    return {};
  // Anything but a regular file gives a null image, which DrawHeader skips.
  if (!IsRegularFile(path)) return {};
  QImageReader reader(QString::fromStdString(path), format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace

// Affects only objects built afterwards; passing an empty factory restores the use of QPrinter.
void TImageAndPrintObj::SetPrinterFactory(TPrinterFactory factory) { PrinterFactory() = std::move(factory); }

// A mode outside 0 to 2 becomes 0, and a null canvas is replaced by the painter canvas, so the
// rest of the class can use the canvas without a check.
TImageAndPrintObj::TImageAndPrintObj(int mode, std::unique_ptr<TIPOCanvas> canvas)
    : mode_(mode < 0 || mode > 2 ? 0 : mode), canvas_(std::move(canvas)) {
  if (!canvas_) canvas_ = std::make_unique<TIPOPainterCanvas>();
  // Its single pixel is never drawn on. It carries the fixed resolution, so that text can be
  // measured before a bitmap exists.
  measureDevice_ = QImage(1, 1, QImage::Format_RGB32);
  measureDevice_.setDotsPerMeterX(kBitmapDotsPerMeter);
  measureDevice_.setDotsPerMeterY(kBitmapDotsPerMeter);
  if (mode_ == 1) {
    auto& factory = PrinterFactory();
    printer_ = factory ? factory() : std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Text is measured at the printer's resolution from the start, even before a job begins.
    canvas_->Attach(nullptr, printer_.get());
  } else {
    canvas_->Attach(nullptr, &measureDevice_);
  }
  SetFontSize(10);
}

TImageAndPrintObj::~TImageAndPrintObj() {
  // The last page may still lack its footer and header. They need the painter, so they come before
  // the teardown.
  if (!footerDrawn_) DrawFooter();
  if (!headerDrawn_) DrawHeader();
  // The order matters: the canvas lets go of the painter, the painter ends before the image it
  // paints on is dropped, and the block goes last because the image only wraps it. Ending the
  // painter also finishes a print job.
  canvas_->Attach(nullptr, nullptr);
  if (painter_.isActive()) painter_.end();
  image_ = QImage();
  std::free(buffer_);
}

std::unique_ptr<TImageAndPrintObj> TImageAndPrintObj::CreateImage(std::int32_t width, std::int32_t height,
                                                                  TColor color,
                                                                  std::unique_ptr<TIPOCanvas> canvas) {
  auto obj = std::make_unique<TImageAndPrintObj>(0, std::move(canvas));
  // The colour comes before the size because ResizeBitmap fills newly visible pixels with it.
  obj->background_ = color;
  obj->canvas_->SetBackground(color);
  obj->SetWidth(width);
  obj->SetHeight(height);
  obj->SetFontSize(12);
  // In mode 0 these values are pixels, not centimetres.
  obj->SetMarginTop(12);
  obj->SetMarginBottom(12);
  obj->SetMarginLeft(12);
  obj->SetMarginRight(12);
  obj->SetLineSpacing(0);
  obj->SetColSpacing(15);
  obj->ResetPosition();
  return obj;
}

std::unique_ptr<TImageAndPrintObj> TImageAndPrintObj::CreatePrinter(bool measureOnly, const std::string& title,
                                                                    const std::string& printerName,
                                                                    std::unique_ptr<TIPOCanvas> canvas) {
  std::unique_ptr<TImageAndPrintObj> obj;
  if (measureOnly) {
    obj = std::make_unique<TImageAndPrintObj>(2, std::move(canvas));
    // The size starts at 1 by 1 and is meant to grow with what is written.
    obj->AutoSize = true;
    obj->background_ = clWhite;
    obj->SetWidth(1);
    obj->SetHeight(1);
  } else {
    obj = std::make_unique<TImageAndPrintObj>(1, std::move(canvas));
    // The object is returned even when the job did not start; valid_ carries the outcome.
    obj->valid_ = obj->BeginPrintJob(title, printerName);
  }
  obj->SetFontSize(12);
  // Centimetres here. They are set after the job has begun because their conversion uses the
  // resolution of the printer finally chosen.
  obj->SetMarginTop(1.5);
  obj->SetMarginBottom(1.5);
  obj->SetMarginLeft(1.3);
  obj->SetMarginRight(1.3);
  obj->SetLineSpacing(0);
  obj->SetColSpacing(0.7);
  // Stored only: the canvas keeps its brush until ColorBackground is set.
  obj->background_ = clWhite;
  obj->ResetPosition();
  return obj;
}

bool TImageAndPrintObj::BeginPrintJob(const std::string& title, const std::string& printerName) {
  printer_->setDocName(QString::fromStdString(title));
  if (!printerName.empty()) {
    const QString name = QString::fromStdString(printerName);
    // A name that is not installed is ignored and the printer already set stays. The choice has to
    // come before the painter begins, since an active job cannot change its printer.
    if (QPrinterInfo::availablePrinterNames().contains(name)) printer_->setPrinterName(name);
  }
  // Qt falls back to PDF output without a file when there is no printer, and
  // then begin fails; that is a job that did not start, not a success.
  if (!painter_.begin(printer_.get())) return false;
  canvas_->Attach(&painter_, printer_.get());
  int w = printer_->width();
  int h = printer_->height();
  if (w <= 0 || h <= 0) {
    // If the device reports no size, the printable area of the page layout stands in for the
    // missing side.
    const QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
    if (w <= 0) w = r.width();
    if (h <= 0) h = r.height();
  }
  // The page size keeps the paper's real pixels, while width_ and height_ may later be enlarged by
  // FitToPrintableWidth.
  width_ = pageWidth_ = std::max(0, w);
  height_ = pageHeight_ = std::max(0, h);
  return true;
}

void TImageAndPrintObj::ApplyScale() {
  if (mode_ != 1 || !painter_.isActive()) return;
  QTransform t;
  if (scale_ != 1) {
    // Shifts by the part of the margin that scaling takes away, so the top left corner of the
    // content stays fixed: with a margin of 100 and a scale of 0.5, 100 * 0.5 + 50 is 100 again.
    t.translate(marginLeftPx_ * (1 - scale_), marginTopPx_ * (1 - scale_));
    t.scale(scale_, scale_);
  }
  painter_.setTransform(t);
}

// Shrinks the output so that wide content fits between the margins; content that fits is not
// enlarged. Margins must be set first. With a page 1000 wide, margins of 100 and content of 1600,
// the scale is 800 / 1600 = 0.5 and width_ becomes 1800.
void TImageAndPrintObj::FitToPrintableWidth(std::int64_t contentWidthPx) {
  if (mode_ != 1) return;
  const std::int64_t printable = std::int64_t{pageWidth_} - marginLeftPx_ - marginRightPx_;
  if (printable <= 0 || contentWidthPx <= printable) return;
  scale_ = static_cast<double>(printable) / static_cast<double>(contentWidthPx);
  // The page in scaled units: the margins keep their place on the paper,
  // the area between them holds 1 / scale as much.
  width_ = ClampInt32(std::int64_t{marginLeftPx_} + contentWidthPx + marginRightPx_);
  // Continuing that example, a page 1400 high with margins of 100 has 1200 between them, which
  // holds 2400 scaled units, so height_ becomes 2600. Page breaks are then reckoned in these
  // units.
  const double printableHeight = pageHeight_ - marginTopPx_ - marginBottomPx_;
  height_ = ClampInt32(std::int64_t{marginTopPx_} + static_cast<std::int64_t>(printableHeight / scale_) +
                       marginBottomPx_);
  ApplyScale();
}

// ---- Properties ----

void TImageAndPrintObj::ApplyFont() { canvas_->SetFont(font_); }

// Changes only the canvas and leaves font_ alone, so ApplyFont undoes it. The four styles replace
// those of font_ rather than adding to them: a bold caption in an italic font is not italic.
void TImageAndPrintObj::ApplyStyle(bool bold, bool italic, bool underline, bool strikeOut) {
  TIPOFont f = font_;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.strikeOut = strikeOut;
  canvas_->SetFont(f);
}

void TImageAndPrintObj::SetFontName(const std::string& name) {
  // An unchanged value returns early here and in the setters below, because handing a font to the
  // canvas throws away its cached metrics.
  if (name == font_.name) return;
  font_.name = name;
  ApplyFont();
}
void TImageAndPrintObj::SetFontSize(std::int32_t sizePt) {
  if (sizePt == font_.sizePt) return;
  font_.sizePt = sizePt;
  ApplyFont();
}
void TImageAndPrintObj::SetFontColor(TColor color) {
  if (color == font_.color) return;
  font_.color = color;
  ApplyFont();
}
void TImageAndPrintObj::SetFontBold(bool on) {
  if (on == font_.bold) return;
  font_.bold = on;
  ApplyFont();
}
void TImageAndPrintObj::SetFontItalic(bool on) {
  if (on == font_.italic) return;
  font_.italic = on;
  ApplyFont();
}
void TImageAndPrintObj::SetFontUnderline(bool on) {
  if (on == font_.underline) return;
  font_.underline = on;
  ApplyFont();
}
void TImageAndPrintObj::SetFontStrikeOut(bool on) {
  if (on == font_.strikeOut) return;
  font_.strikeOut = on;
  ApplyFont();
}
// Applies to text drawn and bitmap areas uncovered from now on; pixels already there keep their
// colour.
void TImageAndPrintObj::SetColorBackground(TColor color) {
  if (color == background_) return;
  background_ = color;
  canvas_->SetBackground(color);
}

// Mode 0 takes the value as pixels, the other modes as centimetres. At 600 dpi, 1.5 cm is 1.5 *
// 600 / 2.54 = 354.33, so 354 pixels. The axes are kept apart because a printer's resolution can
// differ between them.
std::int32_t TImageAndPrintObj::UnitToPixels(bool horizontal, double value) const {
  double px = value;
  if (mode_ == 1) {
    const int dpi = printer_ ? (horizontal ? printer_->logicalDpiX() : printer_->logicalDpiY()) : 0;
    px = value * dpi / 2.54;
  } else if (mode_ == 2) {
    px = value * kPrintLayoutPxPerCm;
  }
  return ClampInt32(RoundHalfEven(px));
}

// Like the margin setters, keeps the value as given for the comparison and its pixels for the
// layout. The writing position does not move, so a margin set later needs ResetPosition to take
// effect there.
void TImageAndPrintObj::SetLineSpacing(double value) {
  if (value == lineSpacing_) return;
  lineSpacing_ = value;
  lineSpacingPx_ = UnitToPixels(false, value);
}
void TImageAndPrintObj::SetColSpacing(double value) {
  if (value == colSpacing_) return;
  colSpacing_ = value;
  colSpacingPx_ = UnitToPixels(true, value);
}
void TImageAndPrintObj::SetMarginTop(double value) {
  if (value == marginTop_) return;
  marginTop_ = value;
  marginTopPx_ = UnitToPixels(false, value);
}
void TImageAndPrintObj::SetMarginBottom(double value) {
  if (value == marginBottom_) return;
  marginBottom_ = value;
  marginBottomPx_ = UnitToPixels(false, value);
}
void TImageAndPrintObj::SetMarginLeft(double value) {
  if (value == marginLeft_) return;
  marginLeft_ = value;
  marginLeftPx_ = UnitToPixels(true, value);
}
void TImageAndPrintObj::SetMarginRight(double value) {
  if (value == marginRight_) return;
  marginRight_ = value;
  marginRightPx_ = UnitToPixels(true, value);
}

void TImageAndPrintObj::SetWidth(std::int32_t width) {
  // Negative sizes count as 0. For a bitmap, width_ changes only inside ResizeBitmap, so a refused
  // resize leaves size and pixels as they were.
  width = std::max(0, width);
  if (width == width_) return;
  if (IsBitmapMode()) {
    if (!ResizeBitmap(width, height_)) return;
  } else {
    width_ = width;
  }
}

void TImageAndPrintObj::SetHeight(std::int32_t height) {
  height = std::max(0, height);
  if (height == height_) return;
  if (IsBitmapMode()) {
    if (!ResizeBitmap(width_, height)) return;
  } else {
    height_ = height;
  }
}

// ---- The bitmap ----

void TImageAndPrintObj::BeginBitmapPainter() {
  // A bitmap with a side of 0 has no image. The canvas then goes on measuring without a painter.
  if (image_.isNull()) {
    canvas_->Attach(nullptr, &measureDevice_);
    return;
  }
  if (painter_.begin(&image_))
    canvas_->Attach(&painter_, &measureDevice_);
  else
    canvas_->Attach(nullptr, &measureDevice_);
}

void TImageAndPrintObj::EndBitmapPainter() {
  // The canvas is detached first so that it never holds a painter that has ended.
  canvas_->Attach(nullptr, &measureDevice_);
  if (painter_.isActive()) painter_.end();
}

// Hands the bitmap to the caller and leaves this object without one. The pixels are passed on
// rather than copied.
QImage TImageAndPrintObj::TakeBitmap() {
  EndBitmapPainter();
  // Marks both as done, so the destructor does not try to draw them.
  headerDrawn_ = footerDrawn_ = true;
  QImage taken;
  // Only an image that still wraps the block needs the handover; any other is passed on as it is.
  if (buffer_ && !image_.isNull() && image_.constBits() == buffer_) {
    // image_ was made without a clean-up function, so a second wrapper is built that frees the
    // block when its last copy goes. The row length is kept, since rows may have spare pixels at
    // their end.
    taken = QImage(buffer_, image_.width(), image_.height(), image_.bytesPerLine(), image_.format(),
                   [](void* block) { std::free(block); }, buffer_);
    taken.setDotsPerMeterX(image_.dotsPerMeterX());
    taken.setDotsPerMeterY(image_.dotsPerMeterY());
    // The block now belongs to the returned image; clearing the pointer keeps the destructor from
    // freeing it a second time.
    buffer_ = nullptr;
    capacityWidth_ = capacityHeight_ = 0;
    width_ = height_ = 0;
  } else {
    taken = image_;
  }
  image_ = QImage();
  return taken;
}

// Changes the visible size within a block that may be larger. Shrinking keeps the block, and
// growing within its capacity only fills the strips. On refusal the old bitmap stays in use and
// truncated_ is set, which makes SaveToFile decline.
bool TImageAndPrintObj::ResizeBitmap(std::int32_t width, std::int32_t height) {
  const std::int64_t bytes = std::int64_t{width} * height * 4;
  if (width > limits::kMaxBitmapSidePx || height > limits::kMaxRenderBitmapHeightPx ||
      bytes > limits::kMaxBitmapBytes) {
    truncated_ = true;
    return false;
  }
  const std::int32_t oldWidth = width_;
  const std::int32_t oldHeight = height_;
  // The painter must not be active on pixels that may move.
  EndBitmapPainter();
  auto wrap = [this](std::int32_t w, std::int32_t h) {
    image_ = QImage();
    if (w > 0 && h > 0) {
      // The row length comes from the capacity, not the visible width, so widening within the
      // capacity leaves the rows where they are.
      image_ = QImage(buffer_, w, h, static_cast<qsizetype>(capacityWidth_) * 4, QImage::Format_RGB32);
      image_.setDotsPerMeterX(kBitmapDotsPerMeter);
      image_.setDotsPerMeterY(kBitmapDotsPerMeter);
    }
  };
  // Out of memory: the bitmap stays as it was.
  auto refuse = [&]() {
    truncated_ = true;
    BeginBitmapPainter();
    return false;
  };
  // image_ keeps wrapping the old block until the new one is wrapped; it is
  // not read in between. The block's work reads and writes nothing but the
  // block and these copies, so a large one runs on a thread of its own.
  struct Block {
    unsigned char* buffer;
    std::int32_t capacityWidth, capacityHeight;
    // False means the allocation failed and the other fields still describe the old, valid block.
    bool ok = true;
  };
  const QRgb fill = BackgroundQColor(background_).rgb();
  auto grow = [width, height, oldWidth, oldHeight, fill](Block b) {
    // With a capacity of 1000 pixels, a width of 1100 gives rows of 1500 and a width of 2000 gives
    // rows of 2000.
    if (width > b.capacityWidth) {
      // Longer rows: a new buffer, rows copied; the row length grows by half
      // so that line-by-line growth stays linear.
      const std::int32_t newCapWidth = static_cast<std::int32_t>(
          std::min<std::int64_t>(limits::kMaxBitmapSidePx,
                                 std::max<std::int64_t>(width, std::int64_t{b.capacityWidth} * 3 / 2)));
      std::int32_t newCapHeight = std::max(height, b.capacityHeight);
      // Spare rows of a tall bitmap at the longer row length could pass the
      // byte cap; then only the rows in use are kept.
      if (std::int64_t{newCapWidth} * 4 * newCapHeight > limits::kMaxBitmapBytes) newCapHeight = height;
      // At least one row is requested, because malloc may answer a size of 0 with null, which
      // would pass for being out of memory.
      auto* fresh = static_cast<unsigned char*>(
          std::malloc(static_cast<std::size_t>(newCapWidth) * 4 * std::max(1, newCapHeight)));
      if (!fresh) return Block{b.buffer, b.capacityWidth, b.capacityHeight, false};
      // Only rows visible both before and after are worth copying.
      const int rows = std::min(oldHeight, height);
      for (int r = 0; r < rows; ++r)
        std::memcpy(fresh + static_cast<std::size_t>(r) * newCapWidth * 4,
                    b.buffer + static_cast<std::size_t>(r) * b.capacityWidth * 4,
                    static_cast<std::size_t>(oldWidth) * 4);
      AdviseHugePages(fresh, static_cast<std::size_t>(newCapWidth) * 4 * std::max(1, newCapHeight));
      std::free(b.buffer);
      b = {fresh, newCapWidth, newCapHeight};
    } else if (height > b.capacityHeight) {
      // More rows: realloc moves large blocks by remapping pages, not copying,
      // and the spare rows cost no memory until drawn on. A sixteenth more
      // than asked leaves room for the lines after a table (a blank and the
      // information line): a block from the heap rather than its own pages
      // is copied whole by realloc.
      const std::int64_t wanted = std::max<std::int64_t>(std::int64_t{height} + height / 16 + 1,
                                                         std::int64_t{b.capacityHeight} * 3 / 2);
      // Held to the rows that fit the byte limit, but not below the height asked for. From a
      // capacity of 1000 rows, asking for 1010 reserves 1500, and asking for 1600 reserves 1600 +
      // 100 + 1 = 1701.
      const std::int32_t newCapHeight = static_cast<std::int32_t>(std::min<std::int64_t>(
          wanted, std::max<std::int64_t>(height, limits::kMaxBitmapBytes / (std::int64_t{b.capacityWidth} * 4))));
      auto* grown = static_cast<unsigned char*>(
          std::realloc(b.buffer, static_cast<std::size_t>(b.capacityWidth) * 4 * newCapHeight));
      // A failed realloc leaves the old block untouched, so it is returned as it was.
      if (!grown) return Block{b.buffer, b.capacityWidth, b.capacityHeight, false};
      b.buffer = grown;
      b.capacityHeight = newCapHeight;
      AdviseHugePages(b.buffer, static_cast<std::size_t>(b.capacityWidth) * 4 * newCapHeight);
    }
    // The strips that came into view take the background colour (rows below
    // the old height over the full width; columns right of the old width over
    // the old height).
    const std::size_t stride = static_cast<std::size_t>(b.capacityWidth);
    // Rows are addressed as QRgb, so the stride counts pixels. Going from 100 x 50 to 120 x 80,
    // this loop fills columns 100 to 119 of rows 0 to 49 and the next one rows 50 to 79 in full,
    // so no pixel is filled twice.
    if (width > oldWidth && height > 0) {
      for (int r = 0; r < std::min(oldHeight, height); ++r) {
        auto* row = reinterpret_cast<QRgb*>(b.buffer) + r * stride;
        std::fill(row + oldWidth, row + width, fill);
      }
    }
    if (height > oldHeight && width > 0) {
      for (int r = oldHeight; r < height; ++r) {
        auto* row = reinterpret_cast<QRgb*>(b.buffer) + r * stride;
        std::fill(row, row + width, fill);
      }
    }
    return b;
  };
  const Block before{buffer_, capacityWidth_, capacityHeight_};
  // Most of a fresh block's time is the kernel handing out zeroed pages,
  // which grows with the machine's load: the loop turns meanwhile, as
  // between lines. A Cancel then still waits for the block.
  const std::int64_t touched = (std::int64_t{width} * height - std::int64_t{std::min(width, oldWidth)} *
                                                                  std::min(height, oldHeight)) * 4;
  Block after{};
  // The threshold looks at newly visible bytes: growing from 1000 x 1000 to 1000 x 3000 counts
  // 2,000,000 pixels, or 8,000,000 bytes. Without a Progress callback there is nothing to keep
  // turning, so the work stays on this thread.
  if (Progress && !stopped_ && touched >= kBitmapOffThreadBytes) {
    auto future = std::async(std::launch::async, grow, before);
    do {
      // Repeats the last figures given to Tell, since no line is finished meanwhile. The callback
      // runs while the block is being changed, so it must not draw on or resize this bitmap. A
      // stop is only noted; the resize still completes.
      if (!stopped_ && !Progress(toldDone_, toldTotal_)) stopped_ = true;
    } while (future.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready);
    after = future.get();
  } else {
    after = grow(before);
  }
  // Taken over on failure too, as the result then holds the old block. The capacities must be
  // stored before wrap reads the row length from them.
  buffer_ = after.buffer;
  capacityWidth_ = after.capacityWidth;
  capacityHeight_ = after.capacityHeight;
  if (!after.ok) return refuse();
  width_ = width;
  height_ = height;
  wrap(width, height);
  BeginBitmapPainter();
  return true;
}

// ---- Positions and lines ----

void TImageAndPrintObj::ResetPosition() {
  // firstLine_ is left alone, so the first line on a later page still gets the line spacing above
  // it.
  x_ = marginLeftPx_;
  y_ = marginTopPx_;
}

// Asks the canvas, so it follows a style set for the moment by ApplyStyle.
int TImageAndPrintObj::LineHeight() { return canvas_->TextHeight(); }

// Spacing lies between lines only: 3 lines of 20 with a spacing of 5 take 70. A size of 0 means
// the current font; another size is set on the canvas just for the measurement. A count of 0
// yields minus one spacing, not 0.
int TImageAndPrintObj::GetLinesHeight(int lineCount, std::int32_t fontSizePt) {
  const bool other = fontSizePt != 0 && fontSizePt != font_.sizePt;
  if (other) {
    TIPOFont f = font_;
    f.sizePt = fontSizePt;
    canvas_->SetFont(f);
  }
  const int h = LineHeight();
  if (other) ApplyFont();
  return lineCount * h + (lineCount - 1) * lineSpacingPx_;
}

// Counts as WriteText splits, at "\r\n" only; a lone "\n" does not end a line. Empty text has 0
// lines, while "a\r\n" has 2, the second one empty.
int TImageAndPrintObj::GetLineCount(const std::string& text) {
  if (text.empty()) return 0;
  int count = 1;
  for (std::size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2)) ++count;
  return count;
}

void TImageAndPrintObj::NewLine() {
  const int h = LineHeight();
  y_ += h;
  // Checks room for a following line of the same height, so the page changes right after the last
  // line that fits, not when the next one is written.
  if (mode_ == 1) CheckPageBreak(h);
  firstLine_ = false;
}

void TImageAndPrintObj::CheckPageBreak(int lineHeight) {
  if (mode_ != 1) return;
  // With a height of 2600 and a margin of 100 the limit is 2500: a line that would end at 2510
  // moves to a new page, one that ends exactly at 2500 stays.
  if (height_ - marginBottomPx_ < y_ + lineHeight) NewPage();
}

void TImageAndPrintObj::NewPage() {
  // Completes the page being left while PageNumber still holds its number.
  if (!footerDrawn_) DrawFooter();
  if (!headerDrawn_) DrawHeader();
  ++PageNumber;
  if (mode_ == 1) {
    if (painter_.isActive()) {
      printer_->newPage();
      // Sets the fit-to-width transform for the new page as well.
      ApplyScale();
    }
    footerDrawn_ = false;
    headerDrawn_ = false;
  }
  DrawFooter();
  DrawHeader();
  // Comes last because drawing the footer and header moves the position.
  ResetPosition();
}

void TImageAndPrintObj::DrawTextLine(const std::string& text, int x0, int right, std::int32_t alignment,
                                     bool advance, int textWidth) {
  // Spacing goes above a line, not below it, so none precedes the first line. Between 100 and 500,
  // a text 100 wide starts at 400 when right-aligned (1) and at 250 when centred (2); other values
  // align left.
  if (!firstLine_) y_ += lineSpacingPx_;
  int x = x0;
  if (alignment == 1)
    x = right - textWidth;
  else if (alignment == 2)
    x = x0 + (right - x0 - textWidth) / 2;
  canvas_->DrawText(x, y_, text);
  if (advance) NewLine();
}

void TImageAndPrintObj::WriteLine(const std::string& text, std::int32_t alignment, bool advance) {
  const int textWidth = canvas_->TextWidth(text);
  // Grows before drawing, as text beyond the edge would be lost. If the growth is refused, the
  // line is still drawn, cut at the edge, and truncated_ records it.
  if (AutoSize && IsBitmapMode()) {
    const std::int64_t needWidth = std::int64_t{x_} + textWidth + marginRightPx_;
    if (needWidth > width_) SetWidth(ClampInt32(needWidth));
    const std::int64_t needHeight = std::int64_t{y_} + LineHeight() + lineSpacingPx_ + marginBottomPx_;
    if (needHeight > height_) SetHeight(ClampInt32(needHeight));
  }
  DrawTextLine(text, x_, Right(), alignment, advance, textWidth);
}

// Returns false once the work should stop, and keeps doing so for later calls on this object. The
// callback is asked at steps 0, 256, 512 and so on, and the figures are kept for ResizeBitmap to
// repeat.
bool TImageAndPrintObj::Tell(std::size_t done, std::size_t total) {
  if (stopped_) return false;
  if (!Progress || done % 256 != 0) return true;
  toldDone_ = static_cast<std::int64_t>(done);
  toldTotal_ = static_cast<std::int64_t>(total);
  if (!Progress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total))) stopped_ = true;
  return !stopped_;
}

void TImageAndPrintObj::WriteLines(const TStrArray& lines, std::int32_t alignment, bool advance) {
  const int savedY = y_;
  // Makes room for all lines in one step, which spares a resize per line.
  if (AutoSize && IsBitmapMode()) {
    const std::int64_t need =
        std::int64_t{GetLinesHeight(static_cast<int>(std::min<std::size_t>(lines.size(), INT32_MAX / 2)))} + y_ +
        marginBottomPx_;
    if (need > height_) SetHeight(ClampInt32(need));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Writing counts as the second half of the work, so 1000 lines run from 1000 to 1999 of 2000.
    // A stop leaves the lines written so far and the position below them.
    if (!Tell(lines.size() + i, 2 * lines.size())) return;
    WriteLine(lines[i], alignment, true);
  }
  // Going back to the starting height lets another text be set beside this one, as DrawHeader does
  // with its three.
  if (!advance) y_ = savedY;
}

void TImageAndPrintObj::WriteText(const std::string& text, std::int32_t alignment, bool advance) {
  if (text.find("\r\n") == std::string::npos) {
    WriteLine(text, alignment, advance);
    return;
  }
  TStrArray lines;
  Explode(lines, "\r\n", text);
  WriteLines(lines, alignment, advance);
}

int TImageAndPrintObj::TextWidth(const std::string& text) { return canvas_->TextWidth(text); }

void TImageAndPrintObj::MeasureTable(bool withHeader, const TIPOColumnInfoRecArr& columns,
                                     std::size_t cellCount) {
  // Begins a table: then come MeasureTableRow for the rows, WriteTableStart, and WriteTableRow for
  // the rows. Columns without a cell and cells without a column are left out.
  const std::size_t c = std::min(cellCount, columns.size());
  table_.withHeader = withHeader;
  table_.columns.assign(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(c));
  table_.widths.assign(c, 0);
  table_.captionWidths.assign(c, 0);
  table_.edges.clear();
  if (!withHeader) return;
  // The captions are drawn bold.
  ApplyStyle(true, false, false, false);
  // The caption widths are kept separately because the cells will widen the columns, while
  // aligning a caption needs its own width.
  for (std::size_t i = 0; i < c; ++i) table_.widths[i] = table_.captionWidths[i] = canvas_->TextWidth(columns[i].Caption);
  ApplyFont();
}

// A cell that was not measured may run into the next column. Short rows leave the remaining widths
// as they are.
void TImageAndPrintObj::MeasureTableRow(const TStrArray& cells) {
  const std::size_t n = std::min(table_.widths.size(), cells.size());
  for (std::size_t i = 0; i < n; ++i) table_.widths[i] = std::max(table_.widths[i], canvas_->TextWidth(cells[i]));
}

// Counts spacing only between columns: widths of 50, 60 and 70 with a spacing of 10 give 200.
std::int64_t TImageAndPrintObj::MeasuredTableWidth() const {
  if (table_.widths.empty()) return 0;
  std::int64_t w = std::int64_t{colSpacingPx_} * static_cast<std::int64_t>(table_.widths.size() - 1);
  for (int x : table_.widths) w += x;
  return w;
}

bool TImageAndPrintObj::MeasureRows(bool withHeader, const TIPOColumnInfoRecArr& columns, const TStrArray2D& rows) {
  // The first row decides the number of columns for the whole table.
  MeasureTable(withHeader, columns, rows.empty() ? 0 : rows.front().size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Measuring is the first half of the progress; WriteTable continues from there.
    if (!Tell(r, 2 * rows.size())) return false;
    MeasureTableRow(rows[r]);
  }
  return true;
}

// Needs the edges set by WriteTableStart. In a column starting at 100 and 80 wide, a text of 30
// starts at 150 when right-aligned and at 125 when centred.
int TImageAndPrintObj::CellX(std::size_t i, int textWidth) const {
  const std::int64_t left = table_.edges[i];
  switch (table_.columns[i].Alignment) {
    case 1: return ClampInt32(left + table_.widths[i] - textWidth);
    case 2: return ClampInt32(left + (table_.widths[i] - textWidth) / 2);
    default: return ClampInt32(left);
  }
}

void TImageAndPrintObj::WriteTableStart(std::size_t rowCount) {
  const std::size_t c = table_.widths.size();
  // The extra last edge lies one spacing beyond the table. From x 12 with widths 50 and 60 and a
  // spacing of 15 the edges are 12, 77 and 152.
  table_.edges.assign(c + 1, x_);
  for (std::size_t i = 1; i <= c; ++i) table_.edges[i] = table_.edges[i - 1] + table_.widths[i - 1] + colSpacingPx_;

  if (AutoSize && IsBitmapMode()) {
    // Takes the spacing after the last column off again: 152 + 12 - 15 = 149 for a right margin of
    // 12.
    const std::int64_t needWidth = table_.edges[c] + marginRightPx_ - colSpacingPx_;
    if (needWidth > width_) SetWidth(ClampInt32(needWidth));
    const std::size_t lineCount = rowCount + (table_.withHeader ? 1 : 0);
    const std::int64_t needHeight =
        std::int64_t{GetLinesHeight(static_cast<int>(std::min<std::size_t>(lineCount, INT32_MAX / 2)))} + y_ +
        marginBottomPx_;
    if (needHeight > height_) SetHeight(ClampInt32(needHeight));
  }
  if (table_.withHeader) {
    // Captions are drawn once, at the start of the table; a page break does not repeat them.
    ApplyStyle(true, false, false, false);
    if (!firstLine_) y_ += lineSpacingPx_;
    for (std::size_t i = 0; i < c; ++i) canvas_->DrawText(CellX(i, table_.captionWidths[i]), y_, table_.columns[i].Caption);
    // Still in bold, so the line advances by the height of the caption font; the normal font
    // returns afterwards.
    NewLine();
    ApplyFont();
  }
}

// Cells are placed by the stored edges, not by x_, so a page break between rows does not shift the
// columns.
void TImageAndPrintObj::WriteTableRow(const TStrArray& cells) {
  if (!firstLine_) y_ += lineSpacingPx_;
  const std::size_t n = std::min(table_.widths.size(), cells.size());
  for (std::size_t i = 0; i < n; ++i) {
    // A left-aligned cell's place does not depend on its width.
    const int w = table_.columns[i].Alignment == 0 ? 0 : canvas_->TextWidth(cells[i]);
    canvas_->DrawText(CellX(i, w), y_, cells[i]);
  }
  NewLine();
}

void TImageAndPrintObj::WriteTable(bool withHeader, const TIPOColumnInfoRecArr& columns, const TStrArray2D& rows) {
  // Without rows nothing is drawn, not even the captions.
  if (rows.empty()) return;
  // A stop while measuring leaves the output untouched; one during the loop below leaves the rows
  // drawn so far.
  if (!MeasureRows(withHeader, columns, rows)) return;
  WriteTableStart(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!Tell(rows.size() + r, 2 * rows.size())) return;
    WriteTableRow(rows[r]);
  }
}

// ---- Header and footer ----

std::string TImageAndPrintObj::ReplacePageNumber(const std::string& text) const {
  return StrReplaceAll(text, "%PAGE_NUMBER%", std::to_string(PageNumber));
}

void TImageAndPrintObj::DrawHorizontalLine() { canvas_->DrawHorizontalLine(x_, Right(), y_); }

// Builds upwards from the top margin: the rule first, then the text block above it. At 600 dpi a
// margin of 1.5 cm is 354, which puts the rule at 354 - 118 = 236 and the bottom of the text at
// 236 - 47 = 189. It moves x_ and y_, so the caller has to reset the position.
void TImageAndPrintObj::DrawHeader() {
  if (!Header) return;
  x_ = marginLeftPx_;
  y_ = marginTopPx_ - UnitToPixels(false, 0.5);
  if (HeaderLine) DrawHorizontalLine();
  y_ -= UnitToPixels(false, 0.2);
  // The tallest of the three texts sets the height of the block, and all three start at its top.
  const int n = std::max({GetLineCount(HeaderTextRight), GetLineCount(HeaderTextCenter), GetLineCount(HeaderTextLeft)});
  const int blockHeight = GetLinesHeight(n);
  y_ -= blockHeight;
  // Kept for the pictures, because a text written without advance can still move y_ by the line
  // spacing.
  const int top = y_;
  if (!HeaderTextLeft.empty()) WriteText(ReplacePageNumber(HeaderTextLeft), 0, false);
  if (!HeaderTextCenter.empty()) WriteText(ReplacePageNumber(HeaderTextCenter), 2, false);
  if (!HeaderTextRight.empty()) WriteText(ReplacePageNumber(HeaderTextRight), 1, false);

  if (!HeaderGraphicFile.empty()) {
    TStrArray files;
    // Several picture paths may be given, separated by "|".
    Explode(files, "|", HeaderGraphicFile);
    // Pictures that do not load or have no size are skipped and take no room.
    struct Placed {
      QImage picture;
      QSize size;
    };
    std::vector<Placed> placed;
    int total = 0;
    for (const std::string& file : files) {
      QImage picture = LoadHeaderPicture(file);
      if (picture.isNull() || picture.width() < 1 || picture.height() < 1) continue;
      // Height of the text block, width in proportion; a block of no height
      // (pictures without texts) shows the pictures at their own size.
      QSize size = picture.size();
      if (blockHeight >= 1) {
        // A picture of 400 x 200 beside a block 60 high becomes 120 x 60. Very narrow pictures
        // keep a width of at least 1.
        const double w = static_cast<double>(picture.width()) * blockHeight / picture.height();
        size = QSize(std::max<int>(1, ClampInt32(RoundHalfEven(w))), blockHeight);
      }
      // Centring needs the width of the whole row, so pictures are loaded and sized before the
      // first is drawn.
      total += size.width();
      placed.push_back({std::move(picture), size});
    }
    int offset = 0;
    for (const Placed& p : placed) {
      int x = 0;
      // Position 1 fills from the right margin leftwards, so the first file ends up outermost. For
      // position 2 on a page 1000 wide, pictures of 100 and 60 start at 500 - 80 = 420 and at 520.
      switch (HeaderGraphicPosition) {
        case 1: x = width_ - (marginRightPx_ + offset) - p.size.width(); break;
        // The row of centred pictures sits on the page's centre.
        case 2: x = width_ / 2 - total / 2 + offset; break;
        default: x = marginLeftPx_ + offset; break;
      }
      canvas_->DrawPicture(p.picture, QRect(QPoint(x, top), p.size));
      offset += p.size.width();
    }
  }
  headerDrawn_ = true;
}

// Draws downwards inside the bottom margin, so that margin must be high enough for the gaps and
// one line of text.
void TImageAndPrintObj::DrawFooter() {
  if (!Footer) return;
  x_ = marginLeftPx_;
  y_ = height_ - marginBottomPx_ + UnitToPixels(false, 0.5);
  if (FooterLine) DrawHorizontalLine();
  y_ += UnitToPixels(false, 0.2);
  // Written without advance: this lies below the page-break limit, so NewLine would start a new
  // page, which draws a footer again. The texts are single lines and are not split at "\r\n".
  if (!FooterTextLeft.empty()) WriteLine(ReplacePageNumber(FooterTextLeft), 0, false);
  if (!FooterTextCenter.empty()) WriteLine(ReplacePageNumber(FooterTextCenter), 2, false);
  if (!FooterTextRight.empty()) WriteLine(ReplacePageNumber(FooterTextRight), 1, false);
  footerDrawn_ = true;
}

// ---- Output ----

bool TImageAndPrintObj::SaveToFile(const std::string& fileName, const char* format, int quality) {
  // A bitmap that could not grow as needed is not saved, so no cut-off picture passes for a
  // complete one. These checks and the JPEG size limit come before the file is opened.
  if (fileName.empty() || !IsBitmapMode() || truncated_ || image_.isNull()) return false;
  if (std::strcmp(format, "jpeg") == 0 &&
      (image_.width() > limits::kMaxJpegSidePx || image_.height() > limits::kMaxJpegSidePx))
    return false;
  TSafeFileWriter writer(fileName);
  if (!writer.Open(false, false)) return false;
  bool ok = false;
  {
    // The encoder copies the image it is given; with the painter ended that
    // copy shares the pixels instead of duplicating them.
    EndBitmapPainter();
    TSafeWriterDevice device(writer);
    QImageWriter encoder(&device, format);
    if (quality >= 0) encoder.setQuality(quality);
    // Both answers count, since the device remembers a failed write whatever the encoder returns.
    ok = encoder.write(image_) && !device.failed();
    // Starts the painter again, on success or failure, so drawing can go on after saving.
    BeginBitmapPainter();
  }
  if (!ok) {
    writer.Abort();
    return false;
  }
  try {
    // Committing can fail even after a complete encoding, so success is reported only after it.
    writer.Commit();
  } catch (const FileError&) {
    return false;
  }
  return true;
}

bool TImageAndPrintObj::SaveToFileBMP(const std::string& fileName) { return SaveToFile(fileName, "bmp", -1); }
bool TImageAndPrintObj::SaveToFilePNG(const std::string& fileName) { return SaveToFile(fileName, "png", -1); }
// Quality 100 asks for the least compression loss; the -1 of the other formats leaves the
// encoder's default.
bool TImageAndPrintObj::SaveToFileJPEG(const std::string& fileName) { return SaveToFile(fileName, "jpeg", 100); }
// Fails for every name: Qt reads GIF but brings no encoder for it.
bool TImageAndPrintObj::SaveToFileGIF(const std::string&) { return false; }

}  // namespace qb
