// The stretch image: the picture's outer rows and columns fill the rest of
// the control, corners take the corner pixels, a larger picture is clipped,
// borders only with a picture.
#include "controls/stretchimage.h"

#include <QTest>

#include "tests/support/gui.h"

namespace qb {
namespace {

class StretchImageTest : public test::GuiTest {};

// 4 x 3: each pixel its own colour, so every filled pixel names its source.
QImage Coded() {
  QImage img(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgb(x * 60, y * 100, 7));
  return img;
}

QRgb Source(int x, int y) { return qRgb(x * 60, y * 100, 7); }

TEST_F(StretchImageTest, OuterPixelsExtendToEveryEdgeAndCorner) {
  TStretchImage img;
  img.resize(20, 15);
  img.SetPicture(Coded());
  img.SetOrientationHorizontal(ohCenter);
  img.SetOrientationVertical(ovMiddle);
  const QImage out = test::Render(img);
  // x0 = (20 - 4) / 2 = 8, y0 = (15 - 3) / 2 = 6.
  EXPECT_EQ(out.pixel(8, 6), Source(0, 0));
  EXPECT_EQ(out.pixel(11, 8), Source(3, 2));
  EXPECT_EQ(out.pixel(19, 7), Source(3, 1));  // right strip
  EXPECT_EQ(out.pixel(0, 7), Source(0, 1));   // left strip
  EXPECT_EQ(out.pixel(9, 0), Source(1, 0));   // top strip
  EXPECT_EQ(out.pixel(10, 14), Source(2, 2)); // bottom strip
  EXPECT_EQ(out.pixel(0, 0), Source(0, 0));   // corners
  EXPECT_EQ(out.pixel(19, 0), Source(3, 0));
  EXPECT_EQ(out.pixel(0, 14), Source(0, 2));
  EXPECT_EQ(out.pixel(19, 14), Source(3, 2));
  EXPECT_EQ(out.pixel(12, 5), Source(3, 0));  // right of the picture, above it
}

TEST_F(StretchImageTest, OnePixelFillsAllAndALargerPictureIsClipped) {
  TStretchImage one;
  one.resize(30, 20);
  QImage dot(1, 1, QImage::Format_RGB32);
  dot.fill(qRgb(10, 200, 30));
  one.SetPicture(dot);
  const QImage a = test::Render(one);
  for (QPoint p : {QPoint(0, 0), QPoint(29, 19), QPoint(15, 10), QPoint(29, 0)}) EXPECT_EQ(a.pixel(p), qRgb(10, 200, 30));

  // 4 px wide in a 2 px control, centred: x0 = -1; columns 1 and 2 show.
  TStretchImage clipped;
  clipped.resize(2, 3);
  clipped.SetPicture(Coded());
  clipped.SetOrientationHorizontal(ohCenter);
  const QImage b = test::Render(clipped);
  EXPECT_EQ(b.pixel(0, 0), Source(1, 0));
  EXPECT_EQ(b.pixel(1, 2), Source(2, 2));

  // Exactly the picture's size: only the picture, and the borders over it.
  TStretchImage exact;
  exact.resize(4, 3);
  exact.SetPicture(Coded());
  exact.SetBorderColor(RGBToColor(255, 255, 0));
  exact.SetDrawBorderBottom(true);
  exact.SetDrawBorderRight(true);
  const QImage c = test::Render(exact);
  EXPECT_EQ(c.pixel(0, 0), Source(0, 0));
  EXPECT_EQ(c.pixel(2, 1), Source(2, 1));
  EXPECT_EQ(c.pixel(3, 0), qRgb(255, 255, 0));
  EXPECT_EQ(c.pixel(0, 2), qRgb(255, 255, 0));
  EXPECT_EQ(exact.OriginalImageWidth(), 4);
  EXPECT_EQ(exact.OriginalImageHeight(), 3);
}

TEST_F(StretchImageTest, WithoutAPictureNoBorderIsDrawn) {
  TStretchImage img;
  img.resize(10, 10);
  img.SetBorderColor(RGBToColor(255, 0, 0));
  img.SetDrawBorderTop(true);
  img.SetDrawBorderLeft(true);
  const QImage out = test::Render(img);
  EXPECT_NE(out.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_NE(out.pixel(5, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.OriginalImageHeight(), 0);
  // The border lines run the whole side once a picture is there.
  img.SetPicture(Coded());
  const QImage with = test::Render(img);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(with.pixel(i, 0), qRgb(255, 0, 0));
    EXPECT_EQ(with.pixel(0, i), qRgb(255, 0, 0));
  }
  EXPECT_EQ(with.pixel(9, 9), Source(3, 2));
}

TEST_F(StretchImageTest, AClickReachesTheControl) {
  // The control takes no input of its own; a click passes it unharmed.
  TStretchImage img;
  img.SetPicture(Coded());
  img.show();
  QTest::mouseClick(&img, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(test::Render(img).pixel(50, 50), Source(3, 2));
}

}  // namespace
}  // namespace qb
