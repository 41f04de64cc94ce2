#include "framework/qt/packed_picture.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QResource>

#include <cstdint>
#include <cstring>

namespace qb {

namespace {
constexpr qint64 kHeaderBytes = 2 * sizeof(std::uint32_t);
// Larger than any picture of the program; keeps the size arithmetic small.
constexpr std::uint32_t kMaxSide = 16384;
constexpr qint64 kMaxBytes = kHeaderBytes + qint64{kMaxSide} * kMaxSide * 4;

// The picture of a packed file's bytes. Bytes that stay for the program's
// lifetime and hold the pixels 4-byte aligned are shown where they lie
// (read-only: a write detaches a copy); others are copied once.
QImage FromPackedBytes(const uchar* data, qint64 size, bool bytesStay) {
  if (size < kHeaderBytes) return {};
  std::uint32_t dims[2];
  std::memcpy(dims, data, kHeaderBytes);
  if (dims[0] == 0 || dims[1] == 0 || dims[0] > kMaxSide || dims[1] > kMaxSide) return {};
  const qint64 count = qint64{dims[0]} * dims[1];
  if (size != kHeaderBytes + count * 4) return {};
  const int w = static_cast<int>(dims[0]), h = static_cast<int>(dims[1]);
  const uchar* pixels = data + kHeaderBytes;
  const bool inPlace = bytesStay && reinterpret_cast<std::uintptr_t>(pixels) % alignof(QRgb) == 0;
  QImage copy;
  if (!inPlace) {
    copy = QImage(w, h, QImage::Format_ARGB32);
    if (copy.isNull()) return {};
    std::memcpy(copy.bits(), pixels, static_cast<std::size_t>(count) * 4);
    pixels = copy.constBits();
  }
  bool opaque = true;
  const auto* pixel = reinterpret_cast<const QRgb*>(pixels);
  for (qint64 i = 0; i < count && opaque; ++i) opaque = qAlpha(pixel[i]) == 255;
  // The same bits as RGB32, the screen's own format: a pixmap takes it as it is.
  const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32;
  if (inPlace) return QImage(pixels, w, h, qsizetype{w} * 4, format);
  copy.reinterpretAsFormat(format);
  return copy;
}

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
  // A resource stored uncompressed lies in the program's memory as long as
  // it runs: the pixels are read where they are, page by page as drawn.
  if (path.startsWith(QLatin1Char(':'))) {
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
      return FromPackedBytes(resource.data(), resource.size(), true);
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return {};
  const QByteArray bytes = file.readAll();
  return FromPackedBytes(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), false);
}

}  // namespace qb
