// The renderer's layout without fonts or printers: units of the bitmap
// modes, growth, lines, texts, tables and header pictures through a
// recording canvas; the caps on the bitmap.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/imageandprintobj.h"
#include "controls/limits.h"
#include "tests/controls/recording_canvas.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::CanvasLog;
using test::Drawn;
using test::Recorder;

TEST(ImageAndPrintObjPure, UnitToPixelsInTheBitmapModesRoundsHalvesToEven) {
  struct Case {
    int mode;
    double value;
    int px;
  };
  TImageAndPrintObj image(0, Recorder(std::make_shared<CanvasLog>()));
  auto measure = TImageAndPrintObj::CreatePrinter(true, "", "", Recorder(std::make_shared<CanvasLog>()));
  const Case cases[] = {
      {2, 1.5, 43}, {2, 1.3, 37}, {2, 0.7, 20}, {2, 0.5, 14}, {2, 0.2, 6},
      {0, 12.5, 12}, {0, 13.5, 14}, {0, 0.5, 0}, {0, -2.5, -2},
  };
  for (const Case& c : cases) {
    TImageAndPrintObj& obj = c.mode == 0 ? image : *measure;
    EXPECT_EQ(obj.UnitToPixels(true, c.value), c.px) << "mode " << c.mode << " value " << c.value;
    EXPECT_EQ(obj.UnitToPixels(false, c.value), c.px) << "mode " << c.mode << " value " << c.value;
  }
  // The margins of CreatePrinter are converted when set.
  EXPECT_EQ(measure->X(), 37);
  EXPECT_EQ(measure->Y(), 43);
}

TEST(ImageAndPrintObjPure, GrowingKeepsWhatWasDrawnAndFillsTheNewStrip) {
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0x0000FF, Recorder(std::make_shared<CanvasLog>()));  // red
  obj->SetColorBackground(0x00FF00);                               // green
  obj->SetWidth(300);
  const QImage& img = obj->GetBitmap();
  ASSERT_EQ(img.size(), QSize(300, 10));
  for (int y : {0, 9}) {
    EXPECT_EQ(img.pixel(0, y), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(9, y), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(10, y), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(299, y), qRgb(0, 255, 0));
  }
  // Row growth many times over keeps the first rows and is background below.
  for (int h = 20; h <= 2000; h += 20) obj->SetHeight(h);
  const QImage& tall = obj->GetBitmap();
  ASSERT_EQ(tall.size(), QSize(300, 2000));
  EXPECT_EQ(tall.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(tall.pixel(5, 1999), qRgb(0, 255, 0));
  // A copy taken now stays intact when the renderer grows again.
  const QImage copy = obj->GetBitmap();
  obj->SetWidth(5000);
  obj->SetHeight(5000);
  EXPECT_EQ(copy.size(), QSize(300, 2000));
  EXPECT_EQ(copy.pixel(5, 5), qRgb(255, 0, 0));
}

// A growth that writes megabytes (a preview's fresh bitmap) is done with
// Progress told meanwhile, so the caller's loop turns; the bitmap is the
// same as without: what was drawn kept, every new pixel the background.
TEST(ImageAndPrintObjPure, LargeGrowthTellsProgressAndLeavesOnlyTheBackground) {
  struct Case {
    const char* what;
    bool progress;
    int width, height;  // grown from 10 x 10
  } cases[] = {
      {"more rows, told", true, 10, 200'000},
      {"longer rows, told", true, 3000, 10},
      {"both, told", true, 1500, 1500},
      {"both, no progress", false, 1500, 1500},
      {"a small growth, told", true, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto obj = TImageAndPrintObj::CreateImage(10, 10, 0x0000FF, Recorder(std::make_shared<CanvasLog>()));  // red
    obj->SetColorBackground(0x00FF00);  // green
    int told = 0;
    if (c.progress)
      obj->Progress = [&](std::int64_t, std::int64_t) {
        ++told;
        return true;
      };
    obj->SetWidth(c.width);
    obj->SetHeight(c.height);
    const std::int64_t written = (std::int64_t{c.width} * c.height - 100) * 4;
    if (c.progress && written >= TImageAndPrintObj::kBitmapOffThreadBytes) {
      EXPECT_GT(told, 0);
    } else {
      EXPECT_EQ(told, 0);
    }
    const QImage& img = obj->GetBitmap();
    ASSERT_EQ(img.size(), QSize(c.width, c.height));
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < c.width; ++x)
        if (row[x] != (x < 10 && y < 10 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ImageAndPrintObjPure, SettersDoNothingForTheStoredValue) {
  auto log = std::make_shared<CanvasLog>();
  TImageAndPrintObj obj(0, Recorder(log));
  const int changes = log->fontChanges;
  obj.SetFontColor(0);  // black is the initial colour
  obj.SetFontSize(10);  // the constructor's size
  obj.SetFontName("");
  EXPECT_EQ(log->fontChanges, changes);
  obj.SetFontBold(true);
  EXPECT_EQ(log->fontChanges, changes + 1);
  obj.SetFontBold(true);
  EXPECT_EQ(log->fontChanges, changes + 1);
}

TEST(ImageAndPrintObjPure, LinesLandAtTopThenEveryLineHeightPlusSpacing) {
  auto log = std::make_shared<CanvasLog>();
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(log));
  obj->AutoSize = true;
  obj->SetLineSpacing(5);
  obj->ResetPosition();
  for (const char* t : {"one", "two", "three"}) obj->WriteLine(t, 0, true);
  const auto texts = log->Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].y, 12);
  EXPECT_EQ(texts[1].y, 12 + 16 + 5);
  EXPECT_EQ(texts[2].y, 12 + 2 * 16 + 2 * 5);
  // Growth is checked before the spacing above a line is added and counts
  // the spacing below it: Y + h + s + bottom margin before the third line.
  EXPECT_EQ(obj->GetHeight(), (12 + 16 + 5 + 16) + 16 + 5 + 12);
  EXPECT_EQ(obj->GetWidth(), 12 + 5 * 7 + 12);
}

TEST(ImageAndPrintObjPure, TextsSplitAtCrLfKeepingEmptyLines) {
  EXPECT_EQ(TImageAndPrintObj::GetLineCount(""), 0);
  EXPECT_EQ(TImageAndPrintObj::GetLineCount("a"), 1);
  EXPECT_EQ(TImageAndPrintObj::GetLineCount("a\r\n\r\nb"), 3);
  EXPECT_EQ(TImageAndPrintObj::GetLineCount("a\r\n"), 2);
  EXPECT_EQ(TImageAndPrintObj::GetLineCount("a\nb"), 1);

  auto log = std::make_shared<CanvasLog>();
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(log));
  obj->AutoSize = true;
  obj->WriteText("a\r\n\r\nb", 0, true);
  const auto texts = log->Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "a");
  EXPECT_EQ(texts[1].text, "");
  EXPECT_EQ(texts[2].text, "b");
  EXPECT_EQ(texts[2].y, 12 + 32);
  EXPECT_EQ(obj->Y(), 12 + 48);
  // Without advance the position returns.
  obj->WriteText("c\r\nd\r\n", 0, false);
  EXPECT_EQ(obj->Y(), 12 + 48);
  EXPECT_EQ(obj->GetLinesHeight(0), 0);  // -s with spacing 0
  obj->SetLineSpacing(3);
  EXPECT_EQ(obj->GetLinesHeight(0), -3);
  EXPECT_EQ(obj->GetLinesHeight(3), 3 * 16 + 2 * 3);
}

TEST(ImageAndPrintObjPure, TableColumnsTakeTheWidestTextAndAlign) {
  auto log = std::make_shared<CanvasLog>();
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(log));
  obj->AutoSize = true;
  // Column 0: the bold caption (10 x 8 = 80) is wider than its cells.
  // Column 1: right-aligned. Column 2: centred under a bold caption.
  const TIPOColumnInfoRecArr columns = {{0, "LongHeadin"}, {1, "R"}, {2, "Ce"}};
  const TStrArray2D rows = {{"1234567", "a", "x"}, {"1", "abc", "x"}};
  obj->WriteTable(true, columns, rows);
  const auto texts = log->Texts();
  ASSERT_EQ(texts.size(), 9u);
  // Caption row in bold at the top margin; rows below without spacing.
  EXPECT_TRUE(texts[0].bold);
  EXPECT_EQ(texts[0].y, 12);
  EXPECT_FALSE(texts[3].bold);
  EXPECT_EQ(texts[3].y, 28);
  const int col1 = 12 + 80 + 15;
  const int col2 = col1 + 21 + 15;  // "abc" is the widest of column 1
  EXPECT_EQ(texts[3].x, 12);
  EXPECT_EQ(texts[4].x, col1 + 21 - 7);  // "a" right-aligned
  EXPECT_EQ(texts[7].x, col1);           // "abc" fills the column
  // Column 2 is 16 wide ("Ce" bold); "x" (7) centred: (16 - 7) / 2 = 4.
  EXPECT_EQ(texts[5].x, col2 + 4);
  EXPECT_EQ(texts[2].x, col2);  // the caption fills it
  // Width: X + widths + (c - 1) spacing + right margin.
  EXPECT_EQ(obj->GetWidth(), 12 + 80 + 21 + 16 + 2 * 15 + 12);
  EXPECT_EQ(obj->GetHeight(), 12 + 3 * 16 + 12);

  // Centred cells: the halving truncates.
  auto log2 = std::make_shared<CanvasLog>();
  auto obj2 = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(log2));
  obj2->WriteTable(false, {{2, ""}}, {{"x"}, {"abcdefghij"}});  // 7 px and 70 px
  obj2->WriteTable(false, {{2, ""}}, {{"x"}, {"ab"}});  // 7 in 14: 3
  const auto t2 = log2->Texts();
  ASSERT_EQ(t2.size(), 4u);
  EXPECT_EQ(t2[0].x, 12 + (70 - 7) / 2);
  EXPECT_EQ(t2[2].x, 12 + 3);

  // No rows: nothing at all.
  auto log3 = std::make_shared<CanvasLog>();
  auto obj3 = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(log3));
  obj3->WriteTable(true, columns, {});
  EXPECT_TRUE(log3->drawn.empty());
}

TEST(ImageAndPrintObjPure, CentringSevenPixelsInTenLeavesOne) {
  auto log = std::make_shared<CanvasLog>();
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(log));
  // Right limit R = Width - right margin; the line runs from X = 12.
  obj->SetWidth(12 + 10 + 12);
  obj->WriteLine("x", 2, true);
  ASSERT_EQ(log->Texts().size(), 1u);
  EXPECT_EQ(log->Texts()[0].x, 12 + 1);
  obj->WriteLine("x", 1, true);
  EXPECT_EQ(log->Texts()[1].x, 12 + 10 - 7);
}

TEST(ImageAndPrintObjPure, HeaderPicturesLineUpAndModeZeroOffsetsRoundToZero) {
  test::TempDir dir;
  QImage png(20, 10, QImage::Format_RGB32);
  png.fill(Qt::red);
  ASSERT_TRUE(png.save(QString::fromStdString(dir.file("a.png")), "PNG"));
  QImage jpg(30, 10, QImage::Format_RGB32);
  jpg.fill(Qt::blue);
  ASSERT_TRUE(jpg.save(QString::fromStdString(dir.file("b.JPG")), "JPEG"));
  test::WriteFile(dir.file("broken.png"), "not a picture");
  test::WriteFile(dir.file("c.gif"), "GIF89a");

  auto log = std::make_shared<CanvasLog>();
  auto obj = TImageAndPrintObj::CreateImage(400, 300, 0xFFFFFF, Recorder(log));
  obj->Header = true;
  obj->HeaderTextLeft = "Left\r\nsecond";
  obj->HeaderGraphicPosition = 0;
  obj->HeaderGraphicFile = dir.file("a.png") + "|" + dir.file("broken.png") + "|" + dir.file("missing.png") + "|" +
                           dir.file("c.gif") + "|" + dir.file("b.JPG");
  obj->NewPage();
  std::vector<Drawn> pictures, lines;
  for (const Drawn& d : log->drawn) {
    if (d.kind == Drawn::kPicture) pictures.push_back(d);
    if (d.kind == Drawn::kLine) lines.push_back(d);
  }
  // Two headers (page 1 ending, page 2 beginning), each with two pictures as
  // tall as the two text lines (32 px), widths in proportion.
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_EQ(pictures[0].rect, QRect(12, 12 - 32, 64, 32));
  EXPECT_EQ(pictures[1].rect, QRect(12 + 64, 12 - 32, 96, 32));
  // The rule on the top margin: 0.5 and 0.2 round to 0 px in mode 0.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].y, 12);
  EXPECT_EQ(lines[0].rect.width(), 400 - 12 - 12);
  EXPECT_EQ(obj->PageNumber, 2);

  // Centred pictures sit on the page centre; right ones from the right margin.
  for (int position : {1, 2}) {
    auto log2 = std::make_shared<CanvasLog>();
    auto obj2 = TImageAndPrintObj::CreateImage(400, 300, 0xFFFFFF, Recorder(log2));
    obj2->Header = true;
    obj2->HeaderTextLeft = "Left";
    obj2->HeaderGraphicPosition = position;
    obj2->HeaderGraphicFile = dir.file("a.png") + "|" + dir.file("b.JPG");
    obj2.reset();  // the destructor draws the header of the page
    std::vector<QRect> rects;
    for (const Drawn& d : log2->drawn)
      if (d.kind == Drawn::kPicture) rects.push_back(d.rect);
    ASSERT_EQ(rects.size(), 2u);
    if (position == 1) {
      EXPECT_EQ(rects[0], QRect(400 - 12 - 32, 12 - 16, 32, 16));
      EXPECT_EQ(rects[1], QRect(400 - 12 - 32 - 48, 12 - 16, 48, 16));
    } else {
      EXPECT_EQ(rects[0].left(), 200 - 40);
      EXPECT_EQ(rects[1].right() + 1, 200 + 40);
    }
  }
}

TEST(ImageAndPrintObjPure, GrowthBeyondTheCapsIsRefusedAndTheSaveFails) {
  test::TempDir dir;
  auto obj = TImageAndPrintObj::CreateImage(10, 10, 0xFFFFFF, Recorder(std::make_shared<CanvasLog>()));
  obj->SetWidth(limits::kMaxBitmapSidePx + 1);
  EXPECT_EQ(obj->GetWidth(), 10);
  EXPECT_TRUE(obj->IsTruncated());
  obj->SetHeight(limits::kMaxRenderBitmapHeightPx + 1);
  EXPECT_EQ(obj->GetHeight(), 10);
  // Taller than a side of other bitmaps is fine while the bytes fit.
  obj->SetHeight(40000);
  EXPECT_EQ(obj->GetHeight(), 40000);
  EXPECT_FALSE(obj->SaveToFilePNG(dir.file("x.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));
  // Drawing goes on without a crash; lines beyond the bitmap are clipped.
  obj->AutoSize = true;
  obj->WriteLine("still fine", 0, true);
}

}  // namespace
}  // namespace qb
