// The list saved as PNG as a whole program, for the comparison with
// ImageMagick on the same TXT export (filelistpng_vs_imagemagick):
//   filelistpng DIR ROWS text|table|txt
// fills ROWS made-up entries, writes DIR/list.txt (the TXT export) and,
// unless the mode is txt, DIR/list.png in text or table style; prints
// the image's width and height and the save's milliseconds.
#include <QGuiApplication>
#include <QImageReader>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "filelist/filelistmodel.h"
#include "filelist/qt/imageprint.h"
#include "filelist/export/textexport.h"
#include "tests/support/filelist_access.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: filelistpng DIR ROWS text|table|txt\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string dir = argv[1];
  const int rows = std::atoi(argv[2]);
  const std::string mode = argv[3];

  qb::TFileListModel list;
  list.MutableOptions().UseThreads = false;
  for (int i = 0; i < rows; ++i) {
    qb::TFileListViewItem& it = qb::test::FileListModelAccess::AppendEntryPath(
        list,
        "/data/music/album " + std::to_string(i / 12) + "/track " + std::to_string(i) + ".mp3");
    it.Size = 1000 + 37 * i;
    it.Date = 45000 + i / 1000.0;
  }
  list.RefreshItemCount();
  auto& o = list.MutableOptions().ExportFormatInfo;
  o.ImageTextStyle = mode == "text";
  o.TextStyleFontName = "DejaVu Sans Mono";
  o.ImageFontName = "DejaVu Sans";
  o.ImageFontSize = 12;

  std::string text;
  if (!qb::ExportTXT(list, text)) return 1;
  std::ofstream(dir + "/list.txt", std::ios::binary) << text;
  if (mode == "txt") return 0;

  const std::string png = dir + "/list.png";
  const auto start = std::chrono::steady_clock::now();
  const bool ok = qb::SaveAsPNG(list, png);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "save failed\n");
    return 1;
  }
  const QSize size = QImageReader(QString::fromStdString(png)).size();
  std::printf("%d %d %.1f\n", size.width(), size.height(), ms);
  return 0;
}
