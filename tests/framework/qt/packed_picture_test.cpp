/*
 * Checks that pictures written in the packed format read back unchanged and that files of a wrong
 * size are refused. Packed writes into memory, and the tests put those bytes, whole or damaged,
 * into a temporary file for the reader. The layout they rely on is width and height as two 32-bit
 * numbers, then four bytes for each pixel.
 */
#include "framework/qt/packed_picture.h"

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class PackedPicture : public test::GuiTest {};

// Each channel follows its own formula, so swapped channels or shifted rows show up. Pixel (1, 2)
// has red 37, green 106, blue 33 and, if not opaque, alpha 99.
QImage Pattern(int w, int h, bool opaque) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgba(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256, opaque ? 255 : (x * 97 + y) % 256));
  return image;
}

// Has a colour under its zero alpha; a translucent Pattern of one pixel would be black and could
// not show a lost colour.
QImage TransparentPixel() {
  QImage image(1, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(200, 100, 50, 0));
  return image;
}

std::string Packed(const QImage& image) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(WritePackedPicture(image, buffer));
  return buffer.data().toStdString();
}

// Written and read back, a picture keeps every pixel, also where the alpha
// is 0 (a premultiplied store would lose the colour) and in rows whose
// width is odd; an opaque one comes back in the screen's own format.
TEST_F(PackedPicture, RoundTripKeepsEveryPixel) {
  const struct {
    const char* name;
    QImage image;
    QImage::Format format;
  } cases[] = {
      {"opaque", Pattern(480, 27, true), QImage::Format_RGB32},
      {"translucent", Pattern(33, 17, false), QImage::Format_ARGB32},
      {"one pixel", Pattern(1, 1, true), QImage::Format_RGB32},
      {"one transparent pixel", TransparentPixel(), QImage::Format_ARGB32},
      {"from RGB888", Pattern(7, 3, true).convertToFormat(QImage::Format_RGB888), QImage::Format_RGB32},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage& image = c.image;
    const std::string bytes = Packed(image);
    // For 480 x 27 this is 8 + 51840 bytes. Rows carry no padding, whatever the source format
    // uses.
    EXPECT_EQ(bytes.size(), 8u + std::size_t(image.width()) * image.height() * 4);
    test::WriteFile(dir.file("p.argb"), bytes);
    const QImage read = ReadPackedPicture(QString::fromStdString(dir.file("p.argb")));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.format(), c.format);
    EXPECT_EQ(read.size(), image.size());
    // Images of different formats do not compare equal, so both sides are converted first.
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
  }
}

// A file that is not a packed picture of its own size reads as no
// picture, never as a partial or out-of-bounds one.
TEST_F(PackedPicture, FilesThatDoNotAddUpReadAsNone) {
  const std::string good = Packed(Pattern(4, 3, false));
  auto header = [](std::uint32_t w, std::uint32_t h) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &w, 4);
    std::memcpy(s.data() + 4, &h, 4);
    return s;
  };
  // 65536 x 65536 is 2^32, which is 0 in 32 bits, so a reader that multiplied in 32 bits would
  // take the bare header for a complete file. 20000 x 20000 needs 1.6 billion bytes, while the
  // file holds 64 after its header.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than its header", good.substr(0, 7)},
      {"header only", good.substr(0, 8)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte over", good + "x"},
      {"zero width", header(0, 3)},
      {"zero height", header(4, 0)},
      {"sides whose product overflows 32 bits", header(65536, 65536)},
      {"a side beyond any picture", header(1u << 31, 1) + std::string(16, '\0')},
      {"huge sides over a small file", header(20000, 20000) + std::string(64, '\0')},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir.file("p.argb"), c.bytes);
    EXPECT_TRUE(ReadPackedPicture(QString::fromStdString(dir.file("p.argb"))).isNull());
  }
  EXPECT_TRUE(ReadPackedPicture(QString::fromStdString(dir.file("missing.argb"))).isNull());
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The buffer is open for writing, so only the null picture can be the reason for the refusal.
  EXPECT_FALSE(WritePackedPicture(QImage(), buffer));
}

}  // namespace
}  // namespace qb
