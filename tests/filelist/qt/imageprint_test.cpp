// The list through the image and print renderer: what is drawn, real image
// files checked by their readers, printing to PDF, the clipboard, failures.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>

#include <dirent.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/safewrite.h"
#include "filelist/filelistmodel.h"
#include "filelist/qt/imageprint.h"
#include "filelist/export/textexport.h"
#include "tests/support/file_items.h"
#include "tests/controls/recording_canvas.h"
#include "tests/support/filelist_access.h"
#include "tests/support/gui.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

void Fill(TFileListModel& list, int rows) {
  for (int i = 0; i < rows; ++i)
    test::FileListModelAccess::AppendEntry(
        list, test::Entry("/data/row" + std::to_string(i) + ".txt", 1000 + i, 3));
  list.RefreshItemCount();
  list.MutableOptions().ExportColumns = {{flvColName, 0}, {flvColSize, 0}};
  list.MutableOptions().ExportFormatInfo.Columns[flvColName].Caption = "Name";
  list.MutableOptions().ExportFormatInfo.Columns[flvColSize].Caption = "Size";
}

// The preview's two halves in one.
std::unique_ptr<TImageAndPrintObj> RenderPreview(const TFileListModel& list, int mode, std::int32_t maxRows,
                                                 std::int32_t& shown, std::int32_t& total,
                                                 const TExportProgress& progress = {}) {
  shown = total = 0;
  const auto rows = GatherPreview(list, mode, maxRows, progress);
  return rows ? DrawPreview(*rows, shown, total, progress) : nullptr;
}

std::vector<std::string> DrawnTexts(const test::CanvasLog& log) {
  std::vector<std::string> out;
  for (const auto& d : log.Texts()) out.push_back(d.text);
  return out;
}

std::size_t FilesIn(const std::string& folder) {
  std::size_t n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

class ImagePrint : public test::GuiTest {
 protected:
  TFileListModel list;
  test::TempDir dir;
  void SetUp() override { Fill(list, 3); }
};

TEST_F(ImagePrint, TextStyleDrawsTheTxtExport) {
  list.MutableOptions().ExportFormatInfo.ImageTextStyle = true;
  list.MutableOptions().ExportFormatInfo.TextStyleFontName = "DejaVu Sans Mono";
  auto log = std::make_shared<test::CanvasLog>();
  auto r = RenderToImageAndPrintObj(list, kRenderBitmap, {}, test::Recorder(log));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetFontName(), "DejaVu Sans Mono");
  std::string txt;
  ASSERT_TRUE(ExportTXT(list, txt));
  TStrArray lines;
  Explode(lines, "\r\n", txt);
  std::vector<std::string> expected;
  for (const std::string& l : lines)
    if (!l.empty()) expected.push_back(l);
  EXPECT_EQ(DrawnTexts(*log), expected);
}

// A long list is drawn in slices: the progress is told while rows are
// drawn (the caller turns its event loop there), and a cancel there stops
// the drawing with a failure, in table and in text style, bitmap and print
// layout alike.
TEST_F(ImagePrint, LongDrawingsTellTheirProgressAndStopOnCancel) {
  TFileListModel longer;
  Fill(longer, 2000);
  for (const bool textStyle : {false, true})
    for (const int mode : {kRenderBitmap, kRenderMeasured}) {
      SCOPED_TRACE(std::string(textStyle ? "text" : "table") + " style, mode " + std::to_string(mode));
      longer.MutableOptions().ExportFormatInfo.ImageTextStyle =
          longer.MutableOptions().ExportFormatInfo.PrintTextStyle = textStyle;
      std::size_t all = 0;  // the texts of the whole drawing
      for (const bool cancel : {false, true}) {
        auto log = std::make_shared<test::CanvasLog>();
        std::vector<std::size_t> drawnAtStep;
        const auto progress = [&](std::int64_t, std::int64_t) {
          drawnAtStep.push_back(log->Texts().size());
          // Cancelled once a few hundred texts are drawn.
          return !(cancel && drawnAtStep.back() > 300);
        };
        auto r = RenderToImageAndPrintObj(longer, mode, progress, test::Recorder(log));
        if (!cancel) {
          ASSERT_TRUE(r);
          all = log->Texts().size();
          EXPECT_GE(all, 2000u);
          std::size_t midway = 0;
          for (std::size_t d : drawnAtStep) midway += d > 0 && d < all;
          EXPECT_GE(midway, 3u);
        } else {
          EXPECT_FALSE(r);
          EXPECT_GT(log->Texts().size(), 300u);
          EXPECT_LT(log->Texts().size(), all);
        }
      }
    }
}

// Heading, caption row, rows, info line; grouped with group captions the
// table carries its own caption rows; without info flags nothing follows.
TEST_F(ImagePrint, TableStyleParts) {
  struct Case {
    const char* name;
    bool grouped, groupCaptions, info;
    std::size_t nameCaptions;
  } cases[] = {
      {"plain", false, false, true, 1},
      {"grouped with own captions", true, true, true, 1},
      {"grouped, one caption row", true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileListModel l;
    Fill(l, 3);
    l.ChangeEntry(2, [](TFileListViewItem& it) { it.FullPath = "/data/other.log"; });
    l.MutableOptions().ExportFormatInfo.OverallHeading = true;
    l.MutableOptions().ExportFormatInfo.OverallHeadingText = "My Heading";
    l.MutableOptions().GroupingOn = c.grouped;
    l.MutableOptions().GroupingColumns = {flvColExt};
    l.MutableOptions().ExportFormatInfo.GroupColumnHeaders = c.groupCaptions;
    auto& o = l.MutableOptions().ExportFormatInfo;
    o.InfoNumber = o.InfoSize = o.InfoDuration = o.InfoLineCount = o.InfoCharCount =
        o.InfoWordCount = c.info;
    auto log = std::make_shared<test::CanvasLog>();
    ASSERT_TRUE(RenderToImageAndPrintObj(l, kRenderBitmap, {}, test::Recorder(log)));
    const auto texts = log->Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, "My Heading");
    EXPECT_TRUE(texts.front().bold);
    std::size_t names = 0;
    for (const auto& t : texts) names += t.text == "Name";
    const std::size_t groups = c.grouped ? 2 : 1;
    EXPECT_EQ(names, c.grouped && c.groupCaptions ? groups : c.nameCaptions);
    if (c.info) EXPECT_EQ(texts.back().text, GetInfoLine(l));
    else EXPECT_EQ(texts.back().text.find("1002") != std::string::npos ||
                       texts.back().text.find("KB") != std::string::npos ||
                       texts.back().text.find("B") != std::string::npos,
                   true)
        << texts.back().text;
  }
}

// A save streams the list through the renderer without holding its table;
// the preview draws from the table. Both draw the same picture, pixel for
// pixel, in every layout (right-aligned sizes, groups, heading, totals).
TEST_F(ImagePrint, StreamedDrawingEqualsTheTableDrawing) {
  struct Case {
    const char* name;
    bool grouped, groupCaptions, heading, info;
  } cases[] = {
      {"plain", false, false, false, false},
      {"plain with heading and totals", false, false, true, true},
      {"grouped with own captions", true, true, true, true},
      {"grouped, one caption row", true, false, false, true},
  };
  for (const Case& c : cases)
    for (const int mode : {kRenderBitmap, kRenderMeasured}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      TFileListModel l;
      Fill(l, 40);
      for (int i = 0; i < 40; i += 3)
        l.ChangeEntry(i, [i](TFileListViewItem& it) {
          it.FullPath = "/data/other" + std::to_string(i) + ".log";
        });
      l.MutableOptions().ExportColumns.push_back({flvColExt, 0});
      l.MutableOptions().GroupingOn = c.grouped;
      l.MutableOptions().GroupingColumns = {flvColExt};
      auto& o = l.MutableOptions().ExportFormatInfo;
      o.GroupColumnHeaders = c.groupCaptions;
      o.OverallHeading = c.heading;
      o.OverallHeadingText = "Heading";
      o.InfoNumber = o.InfoSize = c.info;
      auto streamed = RenderToImageAndPrintObj(l, mode);
      std::int32_t shown = 0, total = 0;
      auto fromTable = RenderPreview(l, mode, 1000, shown, total);
      ASSERT_TRUE(streamed && fromTable);
      EXPECT_EQ(shown, total);
      const QImage a = streamed->GetBitmap(), b = fromTable->GetBitmap();
      ASSERT_FALSE(a.isNull());
      EXPECT_EQ(a.size(), b.size());
      EXPECT_TRUE(a == b);
    }
}

// The preview's rows are measured and drawn with progress told between
// them (the window turns its loop there), and a Cancel there ends the
// drawing with no picture.
TEST_F(ImagePrint, APreviewTellsProgressWhileDrawingAndStopsOnCancel) {
  TFileListModel l;
  Fill(l, 100);
  for (const int mode : {kRenderBitmap, kRenderMeasured}) {
    SCOPED_TRACE(mode);
    std::int64_t calls = 0;
    std::int32_t shown = 0, total = 0;
    auto r = RenderPreview(l, mode, 1000, shown, total, [&](std::int64_t, std::int64_t) {
      ++calls;
      return true;
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(shown, 100);
    EXPECT_GE(calls, 2 * 100 / 16);
    std::int64_t told = 0;
    auto stopped = RenderPreview(l, mode, 1000, shown, total, [&](std::int64_t, std::int64_t) {
      return ++told < 8;
    });
    EXPECT_EQ(stopped, nullptr);
  }
}

// A preview's rows, once taken, are drawn on another thread with nothing of
// the list read (it is gone by then, and a read of it is caught in a
// sanitizer build): the same picture and counts as the preview drawn from
// the list, for a table with heading and information line and for text
// style, in both modes.
TEST_F(ImagePrint, APreviewsTakenRowsDrawTheSameOnAnotherThreadWithoutTheList) {
  for (const bool textStyle : {false, true})
    for (const int mode : {kRenderBitmap, kRenderMeasured}) {
      SCOPED_TRACE(std::to_string(mode) + (textStyle ? " text style" : " table"));
      auto l = std::make_unique<TFileListModel>();
      Fill(*l, 40);
      auto& o = l->MutableOptions().ExportFormatInfo;
      o.OverallHeading = true;
      o.OverallHeadingText = "Heading";
      o.InfoNumber = o.InfoSize = true;
      o.ImageTextStyle = o.PrintTextStyle = textStyle;
      std::int32_t shown = 0, total = 0;
      auto expected = RenderPreview(*l, mode, 25, shown, total);
      ASSERT_TRUE(expected);
      const auto rows = GatherPreview(*l, mode, 25);
      ASSERT_TRUE(rows);
      l.reset();
      std::unique_ptr<TImageAndPrintObj> drawn;
      std::int32_t drawnShown = 0, drawnTotal = 0;
      std::thread([&] { drawn = DrawPreview(*rows, drawnShown, drawnTotal); }).join();
      ASSERT_TRUE(drawn);
      EXPECT_EQ(drawnShown, shown);
      EXPECT_EQ(drawnTotal, total);
      EXPECT_EQ(shown, 25);
      EXPECT_GT(total, 25);
      const QImage a = drawn->GetBitmap(), b = expected->GetBitmap();
      ASSERT_FALSE(a.isNull());
      EXPECT_EQ(a.size(), b.size());
      EXPECT_TRUE(a == b);
    }
}

// A preview's bitmap of megabytes grows while the loop turns: progress is
// told with the measuring done (the rows' count, of twice it), a value the
// steps between rows never tell for 500 rows; the picture is the one made
// without progress.
TEST_F(ImagePrint, APreviewTellsProgressWhileItsLargeBitmapGrows) {
  TFileListModel l;
  Fill(l, 500);
  std::vector<std::int64_t> told;
  std::int32_t shown = 0, total = 0;
  auto r = RenderPreview(l, kRenderBitmap, 1000, shown, total, [&](std::int64_t done, std::int64_t) {
    told.push_back(done);
    return true;
  });
  auto plain = RenderPreview(l, kRenderBitmap, 1000, shown, total);
  ASSERT_TRUE(r && plain);
  ASSERT_EQ(shown, 500);
  const QImage a = r->GetBitmap(), b = plain->GetBitmap();
  ASSERT_GE(std::int64_t{a.width()} * a.height() * 4, TImageAndPrintObj::kBitmapOffThreadBytes);
  EXPECT_NE(std::find(told.begin(), told.end(), 500), told.end());
  EXPECT_TRUE(a == b);
}

TEST_F(ImagePrint, ImageGrowsWithRowsAndKeepsMarginsAndBackground) {
  list.MutableOptions().ExportFormatInfo.ImageBackgroundColor =
      0x00FFEE;  // TColor: red + green*256 + blue*65536
  list.MutableOptions().ExportFormatInfo.ImageMarginLeft = 30;
  list.MutableOptions().ExportFormatInfo.ImageMarginTop = 25;
  const std::string small = dir.file("small.png"), big = dir.file("big.png");
  ASSERT_TRUE(SaveAsPNG(list, small));
  TFileListModel longer;
  Fill(longer, 60);
  longer.MutableOptions().ExportFormatInfo = list.MutableOptions().ExportFormatInfo;
  ASSERT_TRUE(SaveAsPNG(longer, big));
  QImage a(QString::fromStdString(small)), b(QString::fromStdString(big));
  ASSERT_FALSE(a.isNull());
  EXPECT_GT(b.height(), a.height() * 5);
  const QRgb background = qRgb(0xEE, 0xFF, 0x00);
  EXPECT_EQ(a.pixel(0, 0), background);
  int firstX = a.width(), firstY = a.height();
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != background) {
        firstX = std::min(firstX, x);
        firstY = std::min(firstY, y);
      }
  EXPECT_GE(firstX, 30);
  EXPECT_GE(firstY, 25);
  EXPECT_LT(firstX, a.width());
}

TEST_F(ImagePrint, FormatsAsTheirReadersSeeThem) {
  QB_REQUIRE_TOOL("identify");
  const std::string png = dir.file("l.png"), jpg = dir.file("l.jpg"), bmp = dir.file("l.bmp");
  ASSERT_TRUE(SaveAsPNG(list, png));
  ASSERT_TRUE(SaveAsJPG(list, jpg));
  ASSERT_TRUE(SaveAsBMP(list, bmp));
  const QImage shown = RenderToImageAndPrintObj(list, kRenderBitmap)->GetBitmap();
  const std::string size = std::to_string(shown.width()) + " " + std::to_string(shown.height());
  for (const std::string& f : {png, jpg, bmp})
    EXPECT_EQ(test::RunCommand("identify -format '%w %h' " + test::ShellQuote(f)), size) << f;
  const std::string quality = test::RunCommand("identify -format '%Q' " + test::ShellQuote(jpg));
  EXPECT_GE(std::stoi(quality), 98);
  EXPECT_FALSE(SaveAsGIF(list, dir.file("l.gif")));
  EXPECT_EQ(FilesIn(dir.path()), 3u);
}

TEST_F(ImagePrint, FailuresAreReportedAndLeaveOldFiles) {
  const std::string old = dir.file("old.png");
  test::WriteFile(old, "old picture");
  SetSafeWriteFaultHook([](std::uint64_t) { return true; });
  EXPECT_FALSE(SaveAsPNG(list, old));
  SetSafeWriteFaultHook({});
  EXPECT_TRUE(test::SameLines(test::ReadFile(old), "old picture"));
  EXPECT_EQ(FilesIn(dir.path()), 1u);  // no temporary left

  EXPECT_FALSE(SaveAsJPG(list, dir.file("missing/folder/x.jpg")));

  TFileListModel huge;  // about 5,000 rows: taller than JPEG allows
  Fill(huge, 5000);
  const std::string tall = dir.file("tall.jpg");
  EXPECT_FALSE(SaveAsJPG(huge, tall));
  EXPECT_EQ(FilesIn(dir.path()), 1u);

  bool asked = false;
  EXPECT_FALSE(SaveAsPNG(list, dir.file("c.png"), [&](std::int64_t, std::int64_t) {
    asked = true;
    return false;
  }));
  EXPECT_TRUE(asked);
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A printer as the print dialog sets one up to print into a file.
std::unique_ptr<QPrinter> PdfPrinter(const std::string& path) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(path));
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

TEST_F(ImagePrint, PrintToPdf) {
  QB_REQUIRE_TOOL("pdfinfo");
  QB_REQUIRE_TOOL("pdftotext");
  TFileListModel l;
  Fill(l, 150);
  l.MutableOptions().ExportFormatInfo.OverallHeading = true;
  l.MutableOptions().ExportFormatInfo.OverallHeadingText = "Printed Heading";
  l.MutableOptions().ExportFormatInfo.PrintFontName = "DejaVu Sans";
  const std::string pdf = dir.file("out.pdf");
  ASSERT_TRUE(PrintFileList(l, "File List", PdfPrinter(pdf)));
  const std::string info = test::RunCommand("pdfinfo " + test::ShellQuote(pdf));
  // 150 rows of 12 pt do not fit on one A4 page.
  EXPECT_EQ(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
  const std::string text = test::RunCommand("pdftotext -layout " + test::ShellQuote(pdf) + " -");
  const auto heading = text.find("Printed Heading");
  const auto first = text.find("row0.txt"), last = text.find("row149.txt");
  const auto infoLine = text.find(GetInfoLine(l).substr(0, 9));
  EXPECT_EQ(heading, text.find_first_not_of(" \n"));
  EXPECT_LT(heading, first);
  EXPECT_LT(first, last) << text.substr(0, 600);
  EXPECT_LT(last, infoLine);
  EXPECT_NE(infoLine, std::string::npos);
}

TEST_F(ImagePrint, PrintJobThatCannotStartIsFalse) {
  EXPECT_FALSE(PrintFileList(list, "File List", PdfPrinter("/proc/no/such/folder/out.pdf")));
}

TEST_F(ImagePrint, ClipboardGetsTheRenderedBitmap) {
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(CopyImageToClipboard(list, false));
  const QImage shown = RenderToImageAndPrintObj(list, kRenderBitmap)->GetBitmap();
  const QImage got = QGuiApplication::clipboard()->image();
  EXPECT_EQ(got.size(), shown.size());
  ASSERT_TRUE(CopyImageToClipboard(list, true));
  const QImage measured = RenderToImageAndPrintObj(list, kRenderMeasured)->GetBitmap();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), measured.size());
  EXPECT_NE(measured.size(), shown.size());
}

// Runs an X client while our event loop serves the clipboard it asks for.
QByteArray RunServed(const std::string& command) {
  return QByteArray::fromStdString(test::RunServed(command).output);
}

// Under Xvfb (its own CTest entry): what another X client reads.
TEST_F(ImagePrint, XServerClipboardTargetsAndImage) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the xcb platform";
  QB_REQUIRE_TOOL("xclip");
  ASSERT_TRUE(CopyImageToClipboard(list, false));
  const QImage shown = RenderToImageAndPrintObj(list, kRenderBitmap)->GetBitmap();
  const QByteArray targets = RunServed("xclip -selection clipboard -o -t TARGETS");
  EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
  const QByteArray png = RunServed("xclip -selection clipboard -o -t image/png");
  QImage got;
  ASSERT_TRUE(got.loadFromData(png, "PNG"));
  EXPECT_EQ(got.size(), shown.size());
}

}  // namespace
}  // namespace qb
