// The image scroll box: the zoom types and the centred placement, the frame
// around a loaded picture, Ctrl + wheel zoom with its floor and touchpad
// deltas, and the selection frame dragged with the mouse.
#include "controls/imagescrollbox.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "controls/imageandprintobj.h"
#include "controls/limits.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class ImageScrollBoxTest : public test::GuiTest {};

QImage Plain(int w, int h, QColor color = Qt::red) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  return img;
}

TEST_F(ImageScrollBoxTest, ZoomTypesFitThePictureAndCentreIt) {
  struct Case {
    QSize picture;
    TImageScrollBoxZoomType type;
    double factor;
    QRect shown;
  };
  const Case cases[] = {
      {{1000, 500}, isZoomTypeAdjust, 0.4, {2, 102, 400, 200}},
      {{100, 50}, isZoomTypeAdjust, 1.0, {152, 177, 100, 50}},
      {{100, 50}, isZoomTypeWindowSize, 4.0, {2, 102, 400, 200}},
      {{100, 50}, isZoomTypeOriginalSize, 1.0, {152, 177, 100, 50}},
  };
  for (const Case& c : cases) {
    TImageScrollBox box;
    box.resize(408, 408);
    box.SetZoomType(c.type);
    box.LoadGraphic(Plain(c.picture.width(), c.picture.height()));
    EXPECT_DOUBLE_EQ(box.ZoomFactor(), c.factor) << c.picture.width() << " type " << c.type;
    EXPECT_EQ(box.PictureRect(), c.shown) << c.picture.width() << " type " << c.type;
  }
  // Top-left placement; a box too small for its allowance still gives a
  // picture of at least one pixel.
  TImageScrollBox box;
  box.resize(408, 408);
  box.SetPosition(isPositionTopLeft);
  box.LoadGraphic(Plain(1000, 500));
  EXPECT_EQ(box.PictureRect(), QRect(0, 0, 400, 200));
  box.show();
  box.resize(4, 4);
  EXPECT_DOUBLE_EQ(box.ZoomFactor(), limits::kMinZoomFactor);
  EXPECT_EQ(box.PictureRect().size(), QSize(50, 25));
}

TEST_F(ImageScrollBoxTest, AFrameColourRingsThePicture) {
  TImageScrollBox box;
  box.SetImageBorderColor(RGBToColor(0, 0, 255));
  box.LoadGraphic(Plain(10, 10, Qt::red));
  const QImage& pic = box.Picture();
  ASSERT_EQ(pic.size(), QSize(12, 12));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(pic.pixel(i, 0), qRgb(0, 0, 255));
    EXPECT_EQ(pic.pixel(i, 11), qRgb(0, 0, 255));
    EXPECT_EQ(pic.pixel(0, i), qRgb(0, 0, 255));
    EXPECT_EQ(pic.pixel(11, i), qRgb(0, 0, 255));
  }
  EXPECT_EQ(pic.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(pic.pixel(10, 10), qRgb(255, 0, 0));
}

TEST_F(ImageScrollBoxTest, FactorSetterIgnoresZeroAndWaitsForTheNextLayout) {
  TImageScrollBox box;
  box.resize(408, 408);
  box.SetZoomType(isZoomTypeFactor);
  box.LoadGraphic(Plain(100, 50));
  box.SetZoomFactor(0);
  EXPECT_DOUBLE_EQ(box.ZoomFactor(), 1.0);
  box.SetZoomFactor(2);
  EXPECT_EQ(box.PictureRect().size(), QSize(100, 50));  // not laid out yet
  box.show();
  box.resize(410, 410);
  EXPECT_EQ(box.PictureRect().size(), QSize(200, 100));
  box.SetZoomFactor(-3);
  EXPECT_DOUBLE_EQ(box.ZoomFactor(), limits::kMinZoomFactor);
}

TEST_F(ImageScrollBoxTest, CtrlWheelZoomsInStepsWithAFloorAndTouchpadDeltasAddUp) {
  TImageScrollBox box;
  box.resize(408, 408);
  box.LoadGraphic(Plain(100, 50));
  box.show();
  for (int i = 0; i < 3; ++i) test::SendWheel(box.viewport(), 120, Qt::ControlModifier);
  EXPECT_NEAR(box.ZoomFactor(), 1.15, 1e-9);
  EXPECT_EQ(box.ZoomType(), isZoomTypeFactor);
  EXPECT_EQ(box.PictureRect().size(), QSize(115, 57));
  box.resize(300, 300);  // a resize keeps the factor now
  EXPECT_NEAR(box.ZoomFactor(), 1.15, 1e-9);

  // Four touchpad deltas of 30 make one step; 90 make none.
  for (int i = 0; i < 3; ++i) test::SendWheel(box.viewport(), -30, Qt::ControlModifier);
  EXPECT_NEAR(box.ZoomFactor(), 1.15, 1e-9);
  test::SendWheel(box.viewport(), -30, Qt::ControlModifier);
  EXPECT_NEAR(box.ZoomFactor(), 1.10, 1e-9);

  // Many notches down stop at the floor: the picture keeps a size.
  for (int i = 0; i < 40; ++i) test::SendWheel(box.viewport(), -120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(box.ZoomFactor(), limits::kMinZoomFactor);
  EXPECT_GE(box.PictureRect().width(), 1);
  EXPECT_GE(box.PictureRect().height(), 1);

  // Without Ctrl the wheel scrolls by its raw delta.
  box.LoadGraphic(Plain(100, 2000));
  box.SetZoomType(isZoomTypeOriginalSize);
  box.LoadGraphic(Plain(100, 2000));
  test::SendWheel(box.viewport(), -120);
  EXPECT_EQ(box.verticalScrollBar()->value(), 120);
  EXPECT_NEAR(box.ZoomFactor(), 1.0, 1e-9);
}

TEST_F(ImageScrollBoxTest, AUserZoomsAndDragsASelectionFrameRightToLeft) {
  TImageScrollBox box;
  box.resize(408, 408);
  box.SetAllowMouseSelectionFrame(true);
  box.SetZoomType(isZoomTypeFactor);
  box.LoadGraphic(Plain(200, 100, Qt::white));
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, test::BudgetMs(10)));
  QSignalSpy frames(&box, &TImageScrollBox::OnSelectFrame);
  // Zoom to 2 with twenty notches: the picture shows at 400 x 200.
  for (int i = 0; i < 20; ++i) test::SendWheel(box.viewport(), 120, Qt::ControlModifier);
  ASSERT_NEAR(box.ZoomFactor(), 2.0, 1e-9);
  const QRect shown = box.PictureRect();
  ASSERT_EQ(shown.size(), QSize(400, 200));
  const QPoint origin = shown.topLeft() - QPoint(box.horizontalScrollBar()->value(), box.verticalScrollBar()->value());
  // From picture-control (300, 150) to (100, 50), then past the left edge.
  QTest::mousePress(box.viewport(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(300, 150));
  QTest::mouseMove(box.viewport(), origin + QPoint(200, 100));
  QTest::mouseMove(box.viewport(), origin + QPoint(100, 50));
  // The band shows while dragging: it inverts the white picture.
  const QImage during = box.viewport()->grab().toImage();
  EXPECT_EQ(QColor(during.pixel(origin + QPoint(100, 60))).rgb(), qRgb(0, 0, 0));
  QTest::mouseRelease(box.viewport(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(100, 50));
  ASSERT_EQ(frames.count(), 1);
  const QList<QVariant> args = frames.takeFirst();
  EXPECT_EQ(args[0].toRect(), QRect(50, 25, 100, 50));  // picture pixels
  EXPECT_EQ(args[1].toInt(), 50);
  EXPECT_EQ(args[2].toInt(), 25);
  EXPECT_EQ(args[3].toInt(), 200 - 150);
  EXPECT_EQ(args[4].toInt(), 100 - 75);
  EXPECT_TRUE(box.HasSelectionFrame());

  // A drag out of the picture is clamped to its edges.
  QTest::mousePress(box.viewport(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(10, 10));
  QTest::mouseMove(box.viewport(), origin + QPoint(-50, 500));
  QTest::mouseRelease(box.viewport(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(-50, 500));
  ASSERT_EQ(frames.count(), 1);
  EXPECT_EQ(frames.takeFirst()[0].toRect(), QRect(0, 5, 5, 95));

  // Loading clears the frame.
  box.LoadGraphic(Plain(20, 20));
  EXPECT_FALSE(box.HasSelectionFrame());
}

TEST_F(ImageScrollBoxTest, ShowsARenderersBitmapAsACopyAndClears) {
  QImage shown;
  TImageScrollBox box;
  box.resize(200, 200);
  box.SetZoomType(isZoomTypeOriginalSize);
  {
    auto obj = TImageAndPrintObj::CreateImage(50, 40, RGBToColor(0, 128, 0));
    box.LoadFromImageAndPrintObj(*obj);
  }
  ASSERT_EQ(box.Picture().size(), QSize(50, 40));
  EXPECT_EQ(box.Picture().pixel(10, 10), qRgb(0, 128, 0));
  box.show();
  const QImage img = box.viewport()->grab().toImage();
  const QRect r = box.PictureRect();
  EXPECT_EQ(QColor(img.pixel(r.x() + 5, r.y() + 5)).rgb(), qRgb(0, 128, 0));
  box.ClearImage();
  EXPECT_EQ(box.PictureRect().size(), QSize(0, 0));
  box.resize(300, 300);
  EXPECT_EQ(box.PictureRect().size(), QSize(0, 0));
}

// Taken over, the renderer's bitmap is shown as a copy would be and
// outlives the renderer; with a frame around it, it is copied as before.
TEST_F(ImageScrollBoxTest, TakesARenderersBitmapOverWithoutACopy) {
  for (const bool framed : {false, true}) {
    SCOPED_TRACE(framed ? "framed" : "plain");
    TImageScrollBox box;
    box.resize(200, 200);
    box.SetZoomType(isZoomTypeOriginalSize);
    if (framed) box.SetImageBorderColor(RGBToColor(255, 0, 0));
    const uchar* pixels = nullptr;
    {
      auto obj = TImageAndPrintObj::CreateImage(50, 40, RGBToColor(0, 0, 128));
      pixels = obj->GetBitmap().constBits();
      box.TakeFromImageAndPrintObj(*obj);
      EXPECT_EQ(obj->GetBitmap().isNull(), !framed);
    }
    const QSize want = framed ? QSize(52, 42) : QSize(50, 40);
    ASSERT_EQ(box.Picture().size(), want);
    EXPECT_EQ(box.Picture().constBits() == pixels, !framed);
    const int inset = framed ? 1 : 0;
    EXPECT_EQ(box.Picture().pixel(inset + 10, inset + 10), qRgb(0, 0, 128));
    EXPECT_EQ(box.Picture().pixel(inset + 49, inset + 39), qRgb(0, 0, 128));
    box.show();
    const QImage img = box.viewport()->grab().toImage();
    const QRect r = box.PictureRect();
    EXPECT_EQ(QColor(img.pixel(r.x() + inset + 5, r.y() + inset + 5)).rgb(), qRgb(0, 0, 128));
  }
}

}  // namespace
}  // namespace qb
