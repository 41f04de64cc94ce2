// Files of the image and video categories that no reader reads (SVG, TGA,
// WMV, MPEG, ...) show empty dimension cells, as any value a reader did not
// find; a file a reader does read shows its values.
#include <gtest/gtest.h>

#include <string>

#include "filelist/export/exportstream.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// A 3 x 2 RGB PNG: the control that the same path does read values.
const char kPng3x2[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\x12\x16\xF1\x4D\x00\x00\x00\x0B\x49\x44\x41\x54\x78\x9C\x63\x60\xC0"
    "\x04\x00\x00\x14\x00\x01\x7D\xFE\x1E\xEE\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

struct Row {
  std::string Text[5];    // the list's cells
  std::string Export[5];  // the cells every file format writes
};

// The cells of one file read at once (no reader threads).
Row CellsOf(const std::string& path, const TFileListViewColumnType (&types)[5]) {
  TFileListModel list;
  list.MutableOptions().UseThreads = false;
  list.MutableOptions().ShowFileSearchProgressDialog = false;
  list.SetReadOut(flvReadImage, true);
  list.SetReadOut(flvReadVideo, true);
  list.AddItem(path, true);
  Row row;
  if (list.GetItemCount() != 1) return row;
  const TFileListCellTexts cells(list);
  for (int i = 0; i < 5; ++i) {
    row.Text[i] = cells.CellText(0, types[i]);
    row.Export[i] = GetExportCellText(list, 0, types[i]);
  }
  return row;
}

TEST(MissingValues, ImagesNoReaderReadsShowEmptyCells) {
  test::TempDir dir;
  const TFileListViewColumnType types[5] = {flvColImageWidth, flvColImageHeight, flvColCombinedWidth,
                                            flvColImageColorDepth, flvColImageImgCount};
  const struct {
    const char* name;
    std::string content;
  } files[] = {
      {"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\"/>"},
      {"picture.tga", std::string(18, '\0') + "pixels"},
      {"icon.icns", std::string("icns\0\0\0\x08", 8)},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    test::WriteFile(dir.file(f.name), f.content);
    const Row row = CellsOf(dir.file(f.name), types);
    for (const std::string& cell : row.Text) EXPECT_EQ(cell.find_first_not_of(' '), std::string::npos) << cell;
    for (const std::string& cell : row.Export) EXPECT_EQ(cell, "");
  }
  test::WriteFile(dir.file("real.png"), std::string(kPng3x2, sizeof kPng3x2 - 1));
  const Row png = CellsOf(dir.file("real.png"), types);
  EXPECT_EQ(png.Text[0], "3");
  EXPECT_EQ(png.Text[1], "2");
  EXPECT_EQ(png.Text[2], "3");
  EXPECT_EQ(png.Text[3], "24");
  EXPECT_EQ(png.Text[4], "1");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(png.Export[i], png.Text[i]) << i;
}

TEST(MissingValues, VideosNoReaderReadsShowNoDimensions) {
  test::TempDir dir;
  const TFileListViewColumnType types[5] = {flvColVideoWidth, flvColVideoHeight, flvColCombinedWidth,
                                            flvColCombinedHeight, flvColVideoAspectRatio};
  for (const char* name : {"clip.wmv", "clip.asf", "clip.mpg", "clip.mpeg", "clip.ts", "clip.m2ts",
                           "clip.vob", "clip.ogv"}) {
    SCOPED_TRACE(name);
    test::WriteFile(dir.file(name), std::string(64, '\x47'));
    const Row row = CellsOf(dir.file(name), types);
    for (const std::string& cell : row.Text) EXPECT_EQ(cell.find_first_not_of(' '), std::string::npos) << cell;
    for (const std::string& cell : row.Export) EXPECT_EQ(cell, "");
  }
}

}  // namespace
}  // namespace qb
