// The image list: fixed size, appended and read by index, pictures of other
// sizes fitted, and drawing onto a widget that the user clicks through.
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include "controls/imagelist.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// The pictures here have a single colour each, so one pixel read back tells which picture an index
// holds or whether a spot was painted. The tests go from index handling through fitting to
// drawing, and expect bad indexes and null pictures to give -1, a null image or no drawing. The
// last one hands the list's pixmaps to a list widget and looks for their colour in the rendered
// view.
class ImageListTest : public test::GuiTest {};

QImage Filled(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

TEST_F(ImageListTest, ImagesAreAppendedAndReadByIndex) {
  TImageList list(16, 16);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add(Filled(16, 16, Qt::red)), 0);
  EXPECT_EQ(list.Add(Filled(16, 16, Qt::green)), 1);
  // A null picture is refused and takes up no index, so the count stays at 2.
  EXPECT_EQ(list.Add(QImage()), -1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Image(1).pixel(8, 8), qRgb(0, 255, 0));
  EXPECT_TRUE(list.Image(2).isNull());
  EXPECT_TRUE(list.Image(-1).isNull());
  EXPECT_EQ(list.Replace(0, Filled(16, 16, Qt::blue)), 0);
  EXPECT_EQ(list.Image(0).pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(list.Replace(5, Filled(16, 16, Qt::blue)), -1);
  // Index -1 appends instead of replacing and returns the new index, 2; index 5, past the end, is
  // refused.
  EXPECT_EQ(list.Replace(-1, Filled(16, 16, Qt::blue)), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ImageListTest, OtherSizesAreFittedKeepingProportions) {
  TImageList list(16, 16);
  list.Add(Filled(32, 16, Qt::blue));  // becomes 16 x 8, rows 4 to 11
  const QImage img = list.Image(0);
  ASSERT_EQ(img.size(), QSize(16, 16));
  // Rows 2 and 13 lie in the margins above and below the fitted picture, which stay transparent.
  EXPECT_EQ(qAlpha(img.pixel(8, 2)), 0);
  EXPECT_EQ(img.pixel(8, 8), qRgb(0, 0, 255));
  EXPECT_EQ(qAlpha(img.pixel(8, 13)), 0);

  QPixmap pm(48, 48);
  pm.fill(Qt::red);
  EXPECT_EQ(list.AddIcon(QIcon(pm)), 1);
  EXPECT_EQ(list.Image(1).size(), QSize(16, 16));
  EXPECT_EQ(list.AddIcon(QIcon()), -1);
  EXPECT_EQ(TImageList(0, -3).Width(), 1);
}

TEST_F(ImageListTest, ImagesDrawWhereAskedAndShowInAListTheUserClicks) {
  TImageList list(8, 8);
  list.Add(Filled(8, 8, Qt::red));
  QImage canvas = Filled(20, 20, Qt::white);
  {
    // The block destroys the painter, so painting has ended before the canvas is read.
    QPainter p(&canvas);
    list.Draw(p, 4, 6, 0);
    list.Draw(p, 0, 0, 7);  // out of range: nothing
  }
  // An 8 x 8 picture at (4, 6) covers columns 4 to 11 and rows 6 to 13: the first two points are
  // its corners, the next two lie just outside.
  EXPECT_EQ(canvas.pixel(4, 6), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(11, 13), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(3, 6), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(12, 14), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));

  QListWidget view;
  view.setIconSize(QSize(8, 8));
  view.addItem(new QListWidgetItem(QIcon(list.Pixmap(0)), test::Q("first")));
  view.addItem(new QListWidgetItem(QIcon(list.Pixmap(0)), test::Q("second")));
  view.resize(120, 80);
  view.show();
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // view itself.
  const QRect second = view.visualItemRect(view.item(1));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(view.currentRow(), 1);
  // The unselected first row shows the image untinted.
  const QImage shown = test::Render(view);
  const QRect first = view.visualItemRect(view.item(0));
  bool red = false;
  // The render covers the whole view, so the viewport's offset is added to each position. Both
  // loops stop at the first red pixel.
  for (int y = first.top(); y <= first.bottom() && !red; ++y)
    for (int x = 0; x < 30 && !red; ++x) red = shown.pixel(x + view.viewport()->x(), y + view.viewport()->y()) == qRgb(255, 0, 0);
  EXPECT_TRUE(red);
}

}  // namespace
}  // namespace qb
