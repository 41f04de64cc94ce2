// The renderer's table shown in the preview box, the scroll box with a frame
// and a dragged selection, and the stretch image.
#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "controls/imageandprintobj.h"
#include "controls/imagescrollbox.h"
#include "controls/stretchimage.h"
#include "gallery/gallery.h"
#include "texts/text_table.h"

namespace qb::gallery {
namespace {

// The fill covers the whole image, which matters because a new QImage starts with undefined
// pixels. The ellipse takes the middle half in each direction: for 400 by 200 it lies in a 200 by
// 100 box at 100, 50.
QImage Gradient(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(40, 90, 160));
  g.setColorAt(1, QColor(230, 200, 120));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
  return img;
}

// Delivers the event directly and returns once it is handled, so a drag needs no real pointer. The
// buttons argument is what is held after the event: left for press and move, none for release.
void Press(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent ev(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

void AddRenderer(Gallery& g) {
  // A file list as the export draws it: a bold heading, a table with a bold
  // caption row (Size right-aligned), an italic totals line.
  g.Add("renderedtable", {420, 170}, [](int) {
    // The image starts at 10 by 10 pixels, far too small for the table, so AutoSize has to be on
    // before the first line is written.
    auto obj = TImageAndPrintObj::CreateImage(10, 10, clWhite);
    obj->AutoSize = true;
    obj->SetFontName("DejaVu Sans");
    obj->SetFontSize(9);
    obj->SetLineSpacing(2);
    // Font settings stay in force for later writes, hence bold is switched off again after the
    // heading and italic is set only once the table is done.
    obj->SetFontBold(true);
    obj->WriteLine(SprText(10), 0, true);
    obj->SetFontBold(false);
    obj->WriteLine("", 0, true);
    // The leading number is the alignment, 1 for the right-aligned size column. Each row below
    // needs its four cells in this column order.
    const TIPOColumnInfoRecArr columns = {{0, SprText(235)}, {0, SprText(294)}, {1, SprText(238)}, {0, SprText(241)}};
    const TStrArray2D rows = {{"report", "pdf", "1,204 KB", "/home/ana/"},
                              {"Übersicht", "ods", "86 KB", "/home/ana/Tabellen/"},
                              {"تقرير", "txt", "3 KB", "/home/ana/"},
                              {"photo", "jpeg", "2,310 KB", "/home/ana/Bilder/"}};
    obj->WriteTable(true, columns, rows);
    obj->SetFontItalic(true);
    // The count is written by hand and has to follow the number of rows above.
    obj->WriteLine("4 " + SprText(10), 0, true);
    auto box = std::make_unique<TImageScrollBox>();
    box->SetZoomType(isZoomTypeOriginalSize);
    box->SetPosition(isPositionTopLeft);
    box->resize(420, 170);
    box->LoadFromImageAndPrintObj(*obj);
    return box;
  });
  g.Add("imagescrollbox", {260, 170}, [](int) {
    auto box = std::make_unique<TImageScrollBox>();
    // The size is set before loading because the fitted scale, and with it PictureRect below,
    // depends on it.
    box->resize(260, 170);
    box->SetImageBorderColor(RGBToColor(200, 30, 30));
    box->SetAllowMouseSelectionFrame(true);
    box->LoadGraphic(Gradient(400, 200));  // Adjust: shown at 0.6
    // Drag points are relative to the picture's corner, not the box's. At 0.6 the picture covers
    // 240 by 120 pixels, so 150, 90 and 40, 20 both fall inside it.
    const QPoint at = box->PictureRect().topLeft();
    // The events go to the viewport, which is where a scroll area receives its mouse input. The
    // drag runs up and to the left, so the selection's start has the larger coordinates.
    Press(box->viewport(), QEvent::MouseButtonPress, at + QPoint(150, 90), Qt::LeftButton);
    Press(box->viewport(), QEvent::MouseMove, at + QPoint(40, 20), Qt::LeftButton);
    Press(box->viewport(), QEvent::MouseButtonRelease, at + QPoint(40, 20), Qt::NoButton);
    return box;
  });
  g.Add("stretchimage", {260, 70}, [](int) {
    auto img = std::make_unique<TStretchImage>();
    // At 80 by 40 the picture is smaller than the 260 by 70 widget, which leaves room for the
    // centring to show.
    img->SetPicture(Gradient(80, 40));
    img->SetOrientationHorizontal(ohCenter);
    img->SetOrientationVertical(ovMiddle);
    img->SetDrawBorderBottom(true);
    return img;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddRenderer);
}  // namespace qb::gallery
