// The renderer on real fonts, bitmaps and PDF printers: printer units, lines
// on a bitmap, the saves checked by outside decoders, print jobs and pages
// checked by the PDF tools.
#include "controls/imageandprintobj.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// PDF "printers" at 600 dpi on A4 without page margins, counted.
struct PdfPrinters {
  // Counts factory calls, which tells a job that made a printer from one that only measures.
  int made = 0;
  // Read when the factory runs, so a test sets it after constructing this object but before
  // calling CreatePrinter.
  std::string outputPath;
  PdfPrinters() {
    // The factory is static state of the renderer and captures this, so this object has to live as
    // long as the factory is installed.
    TImageAndPrintObj::SetPrinterFactory([this] {
      ++made;
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(outputPath));
      // The expected pixel numbers in the tests rest on this resolution and on the zero page
      // margins set below.
      printer->setResolution(600);
      printer->setPageSize(QPageSize(QPageSize::A4));
      printer->setPageMargins(QMarginsF(0, 0, 0, 0));
      return printer;
    });
  }
  // Resets the shared factory; otherwise a later test would call a lambda whose object is gone.
  ~PdfPrinters() { TImageAndPrintObj::SetPrinterFactory({}); }
};

class ImageAndPrintObjTest : public test::GuiTest {
 protected:
  test::TempDir dir;
};

TEST_F(ImageAndPrintObjTest, PrinterUnitsFollowThePrinterResolution) {
  PdfPrinters printers;
  printers.outputPath = dir.file("units.pdf");
  auto print = TImageAndPrintObj::CreatePrinter(false, "units", "");
  ASSERT_TRUE(print->IsValid());
  EXPECT_EQ(printers.made, 1);
  // Centimetres / 2.54 * 600, rounded: 1.5 gives 354.3 and so 354, 1.3 gives 307.1 and so 307.
  for (auto [cm, px] : {std::pair{1.5, 354}, {1.3, 307}, {0.7, 165}}) {
    EXPECT_EQ(print->UnitToPixels(true, cm), px) << cm;
    EXPECT_EQ(print->UnitToPixels(false, cm), px) << cm;
  }
  EXPECT_EQ(print->X(), 307);
  EXPECT_EQ(print->Y(), 354);
  // A4 at 600 dpi without page margins.
  EXPECT_NEAR(print->GetWidth(), 4958, 1);  // 595 pt
  // 842 pt / 72 * 600 = 7016.7, so the tolerance of 1 covers both ways of rounding.
  EXPECT_NEAR(print->GetHeight(), 7016, 1);
  EXPECT_TRUE(print->GetBitmap().isNull());
}

TEST_F(ImageAndPrintObjTest, MeasuringNeverMakesAPrinterAndHasAWhitePixel) {
  // Installed only so that a printer made by mistake would be counted.
  PdfPrinters printers;
  auto measure = TImageAndPrintObj::CreatePrinter(true, "title", "some printer");
  EXPECT_EQ(printers.made, 0);
  EXPECT_EQ(measure->Mode(), 2);
  EXPECT_TRUE(measure->AutoSize);
  // Stops the test on a wrong size, because the pixel read below needs an image with a pixel in
  // it.
  ASSERT_EQ(measure->GetBitmap().size(), QSize(1, 1));
  EXPECT_EQ(measure->GetBitmap().pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(ImageAndPrintObjTest, LinesOnARealBitmapAreOneLineHeightPlusSpacingApart) {
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF);
  obj->AutoSize = true;
  obj->SetFontName("DejaVu Sans");
  obj->SetLineSpacing(5);
  for (int i = 0; i < 3; ++i) obj->WriteLine("Wg", 0, true);
  QImage probe(1, 1, QImage::Format_RGB32);
  // 3780 dots per metre are 96 dpi. Font metrics depend on the device, so the expected height is
  // measured on a probe with this resolution.
  probe.setDotsPerMeterX(3780);
  probe.setDotsPerMeterY(3780);
  QFont font("DejaVu Sans");
  font.setPointSize(12);
  const int h = QFontMetrics(font, &probe).height();
  const QImage& img = obj->GetBitmap();
  std::vector<int> bandTops;
  bool inInk = false;
  // A band starts at a row with ink that follows a row without. W and g overlap in height, so each
  // line gives one band; a letter with a gap, such as i, would give two.
  for (int y = 0; y < img.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < img.width() && !ink; ++x) ink = img.pixel(x, y) != qRgb(255, 255, 255);
    if (ink && !inInk) bandTops.push_back(y);
    inInk = ink;
  }
  ASSERT_EQ(bandTops.size(), 3u);
  EXPECT_GE(bandTops[0], 12);
  // The ink may start below the margin, since a line has room above its capitals, but not a whole
  // line lower.
  EXPECT_LT(bandTops[0], 12 + h);
  // The lines hold the same text, so the gap above the ink cancels out and exactly one line height
  // plus the spacing of 5 remains.
  EXPECT_EQ(bandTops[1] - bandTops[0], h + 5);
  EXPECT_EQ(bandTops[2] - bandTops[1], h + 5);
}

// A name's byte that is not UTF-8 is drawn as its Latin-1 character, as
// every saved file writes it, in lines and in table cells alike.
TEST_F(ImageAndPrintObjTest, UndecodableBytesDrawAsTheirLatin1Characters) {
  // Draws the name both as a line and as a table cell, so one comparison of bitmaps covers both
  // paths.
  const auto draw = [](const std::string& name) {
    auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF);
    obj->AutoSize = true;
    obj->SetFontName("DejaVu Sans");
    obj->WriteLine(name, 0, true);
    obj->WriteTable(true, {{0, "Name"}, {1, "Size"}}, {{name, "12"}, {"x", "3"}});
    return obj->GetBitmap();
  };
  // The hex escape ends at the n of "name", which is no hex digit; before a letter from a to f it
  // would run on.
  const QImage raw = draw("bad\xFF\xFEname.txt");
  EXPECT_EQ(raw, draw("bad\u00FF\u00FEname.txt"));
  // Shows that the comparison can fail: replacement characters give a different picture.
  EXPECT_NE(raw, draw("bad\uFFFD\uFFFDname.txt"));
}

TEST_F(ImageAndPrintObjTest, SavesWriteDecodableFilesAndFailuresKeepTheOldFile) {
  QB_REQUIRE_TOOL("identify");
  QB_REQUIRE_TOOL("pngcheck");
  QB_REQUIRE_TOOL("djpeg");
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF);
  obj->AutoSize = true;
  obj->SetFontName("DejaVu Sans");
  obj->WriteLine("Quillbox renders", 0, true);
  const int w = obj->GetWidth(), h = obj->GetHeight();
  const std::string size = std::to_string(w) + " " + std::to_string(h);
  struct Case {
    const char* name;
    bool (TImageAndPrintObj::*save)(const std::string&);
    std::string identify;
  };
  // The expected strings are what identify prints: format, width, height and, for the JPEG, its
  // quality of 100.
  const Case cases[] = {
      {"list.png", &TImageAndPrintObj::SaveToFilePNG, "PNG " + size},
      {"list.bmp", &TImageAndPrintObj::SaveToFileBMP, "BMP3 " + size},
      {"list.jpg", &TImageAndPrintObj::SaveToFileJPEG, "JPEG " + size + " 100"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    // The save method is called through a member pointer, so one loop covers the three formats.
    ASSERT_TRUE(((*obj).*c.save)(path)) << c.name;
    const std::string format = std::string(c.name).ends_with("jpg") ? "%m %w %h %Q" : "%m %w %h";
    EXPECT_EQ(test::RunCommand("identify -format '" + format + "' " + test::ShellQuote(path)), c.identify);
  }
  int status = -1;
  test::RunCommand("pngcheck -q " + test::ShellQuote(dir.file("list.png")), &status);
  EXPECT_EQ(status, 0);
  // The decoded picture is thrown away; only the exit status counts.
  test::RunCommand("djpeg " + test::ShellQuote(dir.file("list.jpg")) + " > /dev/null", &status);
  EXPECT_EQ(status, 0);

  EXPECT_FALSE(obj->SaveToFileGIF(dir.file("list.gif")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("list.gif")));
  EXPECT_FALSE(obj->SaveToFilePNG(""));
  // A save does not create the missing folder, which the next line checks.
  EXPECT_FALSE(obj->SaveToFilePNG(dir.file("missing/list.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));

  // A JPEG taller than the encoder allows fails; the older file stays.
  test::WriteFile(dir.file("old.jpg"), "older content");
  // The JPEG library allows 65500 pixels a side, so this is one row too many.
  auto tall = TImageAndPrintObj::CreateImage(2, 65501, 0xFFFFFF);
  EXPECT_FALSE(tall->SaveToFileJPEG(dir.file("old.jpg")));
  EXPECT_TRUE(test::SameLines(test::ReadFile(dir.file("old.jpg")), "older content"));
  // The same bitmap as PNG is fine.
  EXPECT_TRUE(tall->SaveToFilePNG(dir.file("tall.png")));
  // An empty bitmap has nothing to encode.
  TImageAndPrintObj empty(0);
  EXPECT_FALSE(empty.SaveToFilePNG(dir.file("old.jpg")));
  EXPECT_TRUE(test::SameLines(test::ReadFile(dir.file("old.jpg")), "older content"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // A directory is listed in no fixed order, hence the sort. The full list also shows that the
  // failed saves left no stray file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"list.bmp", "list.jpg", "list.png", "old.jpg", "tall.png"}));
}

TEST_F(ImageAndPrintObjTest, APrintJobThatDidNotStartIsReported) {
  PdfPrinters printers;
  // The folder does not exist, so the printer is made but its output cannot be opened.
  printers.outputPath = dir.file("no/such/folder/out.pdf");
  auto obj = TImageAndPrintObj::CreatePrinter(false, "job", "");
  EXPECT_EQ(printers.made, 1);
  EXPECT_FALSE(obj->IsValid());
  // Writing to a job that did not start has to return without doing harm.
  obj->WriteLine("nothing happens", 0, true);
}

TEST_F(ImageAndPrintObjTest, PrintedTablePagesThroughPdf) {
  QB_REQUIRE_TOOL("pdfinfo");
  QB_REQUIRE_TOOL("pdftotext");
  PdfPrinters printers;
  printers.outputPath = dir.file("table.pdf");
  {
    // The inner block ends the job before the tools read the PDF; the file is complete only once
    // the renderer is destroyed.
    auto obj = TImageAndPrintObj::CreatePrinter(false, "Quillbox table", "");
    ASSERT_TRUE(obj->IsValid());
    obj->SetFontName("DejaVu Sans");
    obj->Footer = true;
    // The placeholder is filled in per page; pages 1 and 3 are checked for their own numbers
    // below.
    obj->FooterTextCenter = "Page %PAGE_NUMBER%";
    TStrArray2D rows;
    // 130 rows plus the caption row run over two page breaks at this font size, giving three
    // pages.
    for (int i = 0; i < 130; ++i) rows.push_back({"row" + std::to_string(i), std::to_string(i * 7)});
    obj->WriteTable(true, {{0, "Heading"}, {1, "Amount"}}, rows);
    EXPECT_EQ(obj->PageNumber, 3);
  }
  // The spaces are pdfinfo's own padding and have to match exactly.
  EXPECT_NE(test::RunCommand("pdfinfo " + test::ShellQuote(dir.file("table.pdf"))).find("Pages:           3"),
            std::string::npos);
  // Extracts the text of page n alone; the final dash sends it to standard output.
  auto page = [&](int n) {
    return test::RunCommand("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " " +
                            test::ShellQuote(dir.file("table.pdf")) + " -");
  };
  const std::string p1 = page(1), p2 = page(2), p3 = page(3);
  EXPECT_NE(p1.find("Heading"), std::string::npos);
  EXPECT_NE(p1.find("row0 "), std::string::npos);
  // The caption row is printed once and not repeated after a page break.
  EXPECT_EQ(p2.find("Heading"), std::string::npos);
  EXPECT_EQ(p2.find("Amount"), std::string::npos);
  EXPECT_NE(p2.find("row70"), std::string::npos);
  EXPECT_NE(p1.find("Page 1"), std::string::npos);
  EXPECT_NE(p3.find("Page 3"), std::string::npos);
  EXPECT_EQ(p3.find("Page 2"), std::string::npos);
}

TEST_F(ImageAndPrintObjTest, PrintedInkStartsOnTheTopMargin) {
  QB_REQUIRE_TOOL("pdftoppm");
  QB_REQUIRE_TOOL("convert");
  PdfPrinters printers;
  printers.outputPath = dir.file("margin.pdf");
  {
    auto obj = TImageAndPrintObj::CreatePrinter(false, "margin", "");
    ASSERT_TRUE(obj->IsValid());
    obj->SetFontName("DejaVu Sans");
    obj->WriteLine("\u2588\u2588", 0, true);  // full blocks ink the whole line height
  }
  // Rendering at the printer's 600 dpi makes one picture pixel equal one printer unit, so the
  // margins can be compared directly.
  test::RunCommand("pdftoppm -r 600 -x 0 -y 0 -W 1200 -H 800 -png -f 1 -l 1 " +
                   test::ShellQuote(dir.file("margin.pdf")) + " " + test::ShellQuote(dir.file("page")));
  // Trimming keeps the position of the remaining area, and the two numbers after the plus signs
  // are the left and top of the ink.
  const std::string info = test::RunCommand("convert " + test::ShellQuote(dir.file("page-1.png")) + " -trim info:");
  const QRegularExpressionMatch m =
      QRegularExpression(R"(\+(\d+)\+(\d+))").match(QString::fromStdString(info));
  ASSERT_TRUE(m.hasMatch()) << info;
  // The left edge gets more tolerance than the top: 12 pixels against 6.
  EXPECT_NEAR(m.captured(1).toInt(), 307, 12) << info;
  EXPECT_NEAR(m.captured(2).toInt(), 354, 6) << info;
}


// Dark pixels in columns [x0, x1) of the whole picture.
int InkIn(const QImage& img, int x0, int x1) {
  // Columns outside the picture are cut off, so a range beyond it counts 0. Grey values from 128
  // up, such as faint smoothed edges, are not ink.
  int ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++ink;
  return ink;
}

// The italic face of a family may lack Arabic although the upright face has
// it; the italic line must still show the word, where the layout put it.
TEST_F(ImageAndPrintObjTest, ItalicArabicIsInkedWhereTheTextIs) {
  const std::string latin = "Files: ";
  const std::string arabic = "\u0645\u0644\u0641\u0627\u062A";  // "files"
  for (const char* family : {"DejaVu Sans", "Arial", "Liberation Serif"}) {
    int uprightInk = 0;
    // Upright has to come first, because its ink count is the yardstick for the italic pass.
    for (bool italic : {false, true}) {
      SCOPED_TRACE(std::string(family) + (italic ? " italic" : " upright"));
      auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF);
      obj->AutoSize = true;
      // Without a right margin the grown bitmap ends where the text ends, so its width marks that
      // position.
      obj->SetMarginRight(0);
      obj->SetFontName(family);
      obj->SetFontItalic(italic);
      // Written without advancing, so the longer line below starts at the same place and its
      // Arabic part falls to the right of latinEnd.
      obj->WriteLine(latin, 0, false);
      const int latinEnd = obj->GetBitmap().width();  // grown to the line's end
      obj->WriteLine(latin + arabic, 0, true);
      const QImage& img = obj->GetBitmap();
      // The layout has to reserve room for the word before its ink can be looked for.
      ASSERT_GT(img.width(), latinEnd + 10);
      const int ink = InkIn(img, latinEnd, img.width());
      if (!italic) {
        uprightInk = ink;
        EXPECT_GT(ink, 40);
      } else {
        // The two faces may draw the word differently, so half is enough: with 200 dark pixels
        // upright, italic needs more than 100.
        EXPECT_GT(ink, uprightInk / 2);
      }
    }
  }
}

}  // namespace
}  // namespace qb
