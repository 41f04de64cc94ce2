/*
 * Keeps images that all share the list's size and format, so drawing one by its index needs no
 * scaling. New pictures pass through Fit on their way in, and SetSize empties the list because the
 * old images would no longer match. AddCheckBoxImages fills a list from a widget style.
 */
#include "controls/imagelist.h"

#include <QIcon>
#include <QPainter>
#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace qb {

TImageList::TImageList(int width, int height) : size_(std::max(1, width), std::max(1, height)) {}

void TImageList::SetSize(int width, int height) {
  size_ = QSize(std::max(1, width), std::max(1, height));
  images_.clear();
}

void AddCheckBoxImages(TImageList& list, const QStyle* style) {
  if (!style) style = QApplication::style();
  QStyleOptionButton opt;
  const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt);
  const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt);
  list.SetSize(w, h);
  // The order fixes the indices: SetSize has just emptied the list, so off becomes 0 and on
  // becomes 1.
  for (QStyle::StateFlag check : {QStyle::State_Off, QStyle::State_On}) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    opt.rect = QRect(0, 0, w, h);
    opt.state = QStyle::State_Enabled | check;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p);
    // Ends the painting before the list takes the image, as Add may share its pixels instead of
    // copying them.
    p.end();
    list.Add(img);
  }
}

QImage TImageList::Fit(const QImage& image) const {
  QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (argb.size() == size_) return argb;
  // For a 16 x 16 list a 32 x 16 picture becomes 16 x 8 and is drawn at (0, 4), leaving clear
  // bands above and below.
  const QImage scaled = argb.scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage fitted(size_, QImage::Format_ARGB32_Premultiplied);
  fitted.fill(Qt::transparent);
  QPainter p(&fitted);
  p.drawImage((size_.width() - scaled.width()) / 2, (size_.height() - scaled.height()) / 2, scaled);
  return fitted;
}

int TImageList::Add(const QImage& image) {
  if (image.isNull()) return -1;
  images_.push_back(Fit(image));
  return Count() - 1;
}

int TImageList::AddIcon(const QIcon& icon) {
  if (icon.isNull()) return -1;
  // An icon may give a smaller pixmap than asked for; Add then brings it to the list's size.
  return Add(icon.pixmap(size_).toImage());
}

int TImageList::Replace(int index, const QImage& image) {
  if (index == -1) return Add(image);
  if (image.isNull() || index < 0 || index >= Count()) return -1;
  images_[static_cast<std::size_t>(index)] = Fit(image);
  return index;
}

QImage TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return QImage();
  return images_[static_cast<std::size_t>(index)];
}

QPixmap TImageList::Pixmap(int index) const { return QPixmap::fromImage(Image(index)); }

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  painter.drawImage(x, y, images_[static_cast<std::size_t>(index)]);
}

}  // namespace qb
