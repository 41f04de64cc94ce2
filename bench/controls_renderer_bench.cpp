// The image renderer on a file list of 5,000 rows x 8 columns (mode 0,
// AutoSize), against the toolkit's floor: bare QPainter::drawText calls for
// the same cells at the same places on an image of the final size. Also the
// render of a 2,000-row preview into the preview box.
//
//   controls_renderer_bench                       drawing ratio, preview time
//   controls_renderer_bench save FORMAT OUT ROWS  renders ROWS rows and saves
//                                                 them (png, jpeg, bmp); prints
//                                                 "W H encode_ms"
//   controls_renderer_bench ppm OUT ROWS          the same bitmap as binary PPM
//                                                 for the netpbm and libjpeg
//                                                 anchors
//
// bench/renderer_vs_tools runs the encoders against pnmtopng and cjpeg and
// reads the peak memory of a save.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/imageandprintobj.h"
#include "controls/imagescrollbox.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kColumns = 8;
constexpr int kFontSizePt = 10;
const char* const kFont = "DejaVu Sans";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Rows as the file list gives them: name, extension, size, date, path,
// type, dimensions, checksum.
qb::TStrArray2D MakeRows(int count) {
  // The seed is fixed and the unsigned arithmetic wraps at 32 bits, so a given count yields the
  // same rows in every run and in every mode.
  static const char* const names[] = {"report", "Übersicht", "holiday photo", "invoice_2024", "track",
                                      "notes", "README", "Kapitel"};
  static const char* const exts[] = {"pdf", "ods", "jpeg", "txt", "flac", "docx", "md", "png"};
  qb::TStrArray2D rows;
  rows.reserve(count);
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Taken from bit 16 up, because the low three bits of such a generator repeat every 8 rows.
    // The first seed computed is 3554416254, which gives k = 4: "track 0" with the extension
    // "flac".
    const int k = (seed >> 16) % 8;
    char size[32], date[32], dims[32], sum[40];
    // For that first row: 139,254 KB.
    std::snprintf(size, sizeof size, "%u,%03u KB", (seed >> 8) % 900 + 1, seed % 1000);
    // The remainders keep month, day, hour and minute in range, and a day of 28 at most exists in
    // every month. The first row gets 2024-07-19 06:55.
    std::snprintf(date, sizeof date, "2024-%02u-%02u %02u:%02u", seed % 12 + 1, seed % 28 + 1, seed % 24,
                  (seed >> 4) % 60);
    std::snprintf(dims, sizeof dims, "%u x %u", (seed >> 3) % 4000 + 1, (seed >> 5) % 3000 + 1);
    std::snprintf(sum, sizeof sum, "%08x%08x", seed, seed * 2654435761u);
    rows.push_back({std::string(names[k]) + " " + std::to_string(i), exts[k], size, date,
                    "/home/user/Documents/folder " + std::to_string(i % 97) + "/", std::string(exts[k]) + " file",
                    dims, sum});
  }
  return rows;
}

// One entry per cell of a row from MakeRows, in the same order, and as many as kColumns, since
// BareDrawMs indexes both by column. The number is the alignment: 0 left, 1 right, 2 centred.
qb::TIPOColumnInfoRecArr Columns() {
  return {{0, "Name"}, {0, "Extension"}, {1, "Size"}, {0, "Date"}, {0, "Path"}, {0, "Type"}, {2, "Dimensions"},
          {0, "CRC"}};
}

std::unique_ptr<qb::TImageAndPrintObj> Render(const qb::TStrArray2D& rows) {
  // The 10 x 10 size is only a start: AutoSize is switched on before the table is written, and
  // callers read the final size from the object afterwards.
  auto obj = qb::TImageAndPrintObj::CreateImage(10, 10, qb::clWhite);
  obj->AutoSize = true;
  obj->SetFontName(kFont);
  obj->SetFontSize(kFontSizePt);
  obj->WriteTable(true, Columns(), rows);
  return obj;
}

// The floor: the same cells drawn at the renderer's places with nothing but
// drawText on a white image of the final size. Places are measured first,
// outside the time.
double BareDrawMs(const qb::TStrArray2D& rows, QSize size) {
  QImage probe(1, 1, QImage::Format_RGB32);
  // 3780 dots per metre is about 96 dpi. The probe and the image drawn on below carry the same
  // value, so the 10 pt font measures here as it is drawn there.
  probe.setDotsPerMeterX(3780);
  probe.setDotsPerMeterY(3780);
  QFont font(kFont);
  font.setPointSize(kFontSizePt);
  QFont bold = font;
  bold.setBold(true);
  const QFontMetrics fm(font, &probe), bm(bold, &probe);
  std::vector<QString> texts;
  std::vector<QPoint> places;
  std::vector<int> widths(kColumns, 0);
  const auto cols = Columns();
  // Captions are measured in bold, as they are drawn; the loop below then widens a column to its
  // widest cell in the normal font.
  for (int c = 0; c < kColumns; ++c) widths[c] = bm.horizontalAdvance(QString::fromStdString(cols[c].Caption));
  for (const auto& row : rows)
    for (int c = 0; c < kColumns; ++c)
      widths[c] = std::max(widths[c], fm.horizontalAdvance(QString::fromStdString(row[c])));
  // The first column starts at 12, each further one 15 pixels after the end of the one before.
  // Widths of 100 and 60 put the first three edges at 12, 127 and 202.
  std::vector<int> edges(kColumns, 12);
  for (int c = 1; c < kColumns; ++c) edges[c] = edges[c - 1] + widths[c - 1] + 15;
  const int h = fm.height();
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < kColumns; ++c) {
      const QString t = QString::fromStdString(rows[r][c]);
      const int w = fm.horizontalAdvance(t);
      // In a column at 127 that is 60 wide, a text of 40 starts at 147 when right-aligned, at 137
      // when centred and at 127 otherwise.
      const int x = cols[c].Alignment == 1 ? edges[c] + widths[c] - w
                    : cols[c].Alignment == 2 ? edges[c] + (widths[c] - w) / 2
                                             : edges[c];
      texts.push_back(t);
      // drawText takes the baseline, hence the ascent; r + 1 leaves the first line to the
      // captions. With a height of 16 and an ascent of 13, the first row's baseline is at 12 + 16
      // + 13 = 41.
      places.push_back(QPoint(x, 12 + static_cast<int>(r + 1) * h + fm.ascent()));
    }
  QImage img(size, QImage::Format_RGB32);
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  img.fill(Qt::white);
  // Cell texts are already converted and the image is allocated and filled, so the time holds
  // little but the drawing.
  const auto start = Clock::now();
  QPainter p(&img);
  p.setFont(bold);
  for (int c = 0; c < kColumns; ++c) p.drawText(QPoint(edges[c], 12 + fm.ascent()), QString::fromStdString(cols[c].Caption));
  p.setFont(font);
  for (size_t i = 0; i < texts.size(); ++i) p.drawText(places[i], texts[i]);
  p.end();
  return MsSince(start);
}

int RunComparison() {
  const qb::TStrArray2D rows = MakeRows(5000);
  // Starts above any real time, so the first run always replaces it; the fastest run counts here,
  // not the median.
  double ours = 1e300, bare = 1e300;
  QSize size;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    auto obj = Render(rows);
    ours = std::min(ours, MsSince(start));
    size = obj->GetBitmap().size();
    // A truncated bitmap would not hold all the cells that the bare drawing puts down, and the
    // ratio would compare unequal work.
    if (obj->IsTruncated() || size.isEmpty()) {
      std::fprintf(stderr, "renderer refused the bitmap (%dx%d)\n", size.width(), size.height());
      return 1;
    }
  }
  // Runs after the renderer's rounds because it needs the size they arrived at.
  for (int run = 0; run < 3; ++run) bare = std::min(bare, BareDrawMs(rows, size));
  std::printf("5000 x 8 table, %d x %d px: renderer %.1f ms, bare drawText %.1f ms, ratio %.2fx (target within 1.5x)\n",
              size.width(), size.height(), ours, bare, ours / bare);

  const qb::TStrArray2D preview = MakeRows(2000);
  qb::TImageScrollBox box;
  box.resize(800, 600);
  box.SetZoomType(qb::isZoomTypeOriginalSize);
  double previewMs = 1e300, renderMs = 1e300;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    {
      auto obj = Render(preview);
      // Stops before the load into the box. The total below also includes the load and the release
      // of the object at the end of the block. Both minima are kept separately, so they can come
      // from different runs.
      renderMs = std::min(renderMs, MsSince(start));
      box.LoadFromImageAndPrintObj(*obj);
    }
    previewMs = std::min(previewMs, MsSince(start));
  }
  std::printf("2000-row preview rendered and loaded into the preview box: %.1f ms, of which rendering %.1f ms "
              "(aim 300 ms or less)\n",
              previewMs, renderMs);
  return 0;
}

int RunSave(const char* format, const char* out, int rows) {
  auto obj = Render(MakeRows(rows));
  // Rendering is finished by now; only encoding and writing the file are timed.
  const auto start = Clock::now();
  // Stays false for a format not in the chain below, which then ends as a failed save with exit
  // code 1.
  bool ok = false;
  if (std::strcmp(format, "png") == 0) ok = obj->SaveToFilePNG(out);
  else if (std::strcmp(format, "jpeg") == 0) ok = obj->SaveToFileJPEG(out);
  else if (std::strcmp(format, "bmp") == 0) ok = obj->SaveToFileBMP(out);
  const double ms = MsSince(start);
  if (!ok) {
    std::fprintf(stderr, "save failed\n");
    return 1;
  }
  std::printf("%d %d %.1f\n", obj->GetWidth(), obj->GetHeight(), ms);
  return 0;
}

// Renders from the same fixed seed as RunSave, so equal row counts give both the same picture.
int RunPpm(const char* out, int rows) {
  auto obj = Render(MakeRows(rows));
  const QImage& img = obj->GetBitmap();
  QFile f(QString::fromLocal8Bit(out));
  if (!f.open(QIODevice::WriteOnly)) return 1;
  // A 640 x 480 picture gets the lines "P6", "640 480" and "255"; the pixel bytes follow directly.
  const QByteArray header = QByteArray("P6\n") + QByteArray::number(img.width()) + " " +
                            QByteArray::number(img.height()) + "\n255\n";
  f.write(header);
  // Three bytes per pixel without padding, as binary PPM wants it; the buffer is reused for every
  // line.
  std::vector<char> line(static_cast<size_t>(img.width()) * 3);
  for (int y = 0; y < img.height(); ++y) {
    // Reading the line as QRgb relies on the bitmap having 32 bits per pixel; another depth would
    // need a conversion first.
    const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      line[x * 3] = static_cast<char>(qRed(px[x]));
      line[x * 3 + 1] = static_cast<char>(qGreen(px[x]));
      line[x * 3 + 2] = static_cast<char>(qBlue(px[x]));
    }
    f.write(line.data(), static_cast<qint64>(line.size()));
  }
  std::printf("%d %d\n", img.width(), img.height());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, whose constructor picks the platform plugin. A value already
  // set in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "save") == 0) return RunSave(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 4 && std::strcmp(argv[1], "ppm") == 0) return RunPpm(argv[2], std::atoi(argv[3]));
  // Options beginning with --benchmark are let through and ignored, so a runner that passes them
  // to every bench still gets the comparison. Anything else, including save or ppm with the wrong
  // number of arguments, ends in the usage text and exit code 2.
  if (argc > 1 && std::strncmp(argv[1], "--benchmark", 11) != 0) {
    std::fprintf(stderr, "usage: %s | save png|jpeg|bmp OUT ROWS | ppm OUT ROWS\n", argv[0]);
    return 2;
  }
  return RunComparison();
}
