// Packs a PNG of app/res/ as the program reads it at start (see
// framework/qt/packed_picture.h). Part of the build: the PNGs stay the one
// source of the pictures.
//
//   pack_pictures IN.png OUT.argb
#include <QFile>
#include <QImage>

#include <cstdio>

#include "framework/qt/packed_picture.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_pictures IN.png OUT.argb\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !qb::WritePackedPicture(image, out) ||
      !out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
