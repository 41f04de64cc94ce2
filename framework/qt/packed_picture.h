// The program's own pictures packed at build time as the pixels a QImage
// holds. Reading a PNG through QImageReader first asks every image plugin
// whether it reads the file, which loads all of them (and libjpeg); the
// start shows the splash and gives every window the icon, and reads none.
//
// Layout: width and height (32-bit, the build machine's byte order), then
// width x height ARGB32 pixels, not premultiplied, row by row. The build
// packs for itself only, so the order is always the reader's.
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

namespace qb {

// Writes the image in the packed layout; false if it is null or the device
// refuses the bytes.
bool WritePackedPicture(const QImage& image, QIODevice& out);

// The picture of a packed file: RGB32 when every pixel is opaque, else
// ARGB32. A resource stored uncompressed is not copied: the image reads
// the program's own memory (a write to it detaches a copy). Null when the
// file is missing or its size does not match its dimensions.
QImage ReadPackedPicture(const QString& path);

}  // namespace qb
