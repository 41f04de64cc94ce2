#include "framework/qt/packed_picture.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <cstdint>
#include <cstring>

namespace qb {

namespace {
constexpr qint64 kHeaderBytes = 2 * sizeof(std::uint32_t);
// Larger than any picture of the program; keeps the size arithmetic small.
constexpr std::uint32_t kMaxSide = 16384;
}  // namespace

bool WritePackedPicture(const QImage& image, QIODevice& out) {
  if (image.isNull()) return false;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const std::uint32_t dims[2] = {static_cast<std::uint32_t>(argb.width()),
                                 static_cast<std::uint32_t>(argb.height())};
  if (out.write(reinterpret_cast<const char*>(dims), kHeaderBytes) != kHeaderBytes) return false;
  const qint64 rowBytes = qint64{argb.width()} * 4;
  for (int y = 0; y < argb.height(); ++y)
    if (out.write(reinterpret_cast<const char*>(argb.constScanLine(y)), rowBytes) != rowBytes)
      return false;
  return true;
}

QImage ReadPackedPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  if (size < kHeaderBytes) return {};
  const uchar* data = file.map(0, size);
  QByteArray bytes;
  if (!data) {
    bytes = file.readAll();
    if (bytes.size() != size) return {};
    data = reinterpret_cast<const uchar*>(bytes.constData());
  }
  std::uint32_t dims[2];
  std::memcpy(dims, data, kHeaderBytes);
  if (dims[0] == 0 || dims[1] == 0 || dims[0] > kMaxSide || dims[1] > kMaxSide) return {};
  const qint64 pixelBytes = qint64{dims[0]} * dims[1] * 4;
  if (size != kHeaderBytes + pixelBytes) return {};
  QImage image(static_cast<int>(dims[0]), static_cast<int>(dims[1]), QImage::Format_ARGB32);
  if (image.isNull()) return {};
  // The file's bytes need not be 4-byte aligned (a resource's are not), so
  // the pixels are copied once, into the image's own rows.
  std::memcpy(image.bits(), data + kHeaderBytes, static_cast<std::size_t>(pixelBytes));
  bool opaque = true;
  const auto* pixel = reinterpret_cast<const QRgb*>(image.constBits());
  for (qint64 i = 0, n = qint64{dims[0]} * dims[1]; i < n && opaque; ++i) opaque = qAlpha(pixel[i]) == 255;
  // The same bits as RGB32, the screen's own format: a pixmap takes it as it is.
  if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace qb
