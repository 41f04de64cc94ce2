// A list of images of one fixed size, appended and read by index: the
// check-box pictures of the list views and the system icons fill one.
#pragma once

#include <QImage>
#include <QSize>

#include <vector>

class QIcon;
class QPainter;
class QPixmap;
class QStyle;

namespace qb {

class TImageList {
 public:
  // Images of width x height pixels (at least 1 x 1).
  explicit TImageList(int width = 16, int height = 16);

  int Width() const { return size_.width(); }
  int Height() const { return size_.height(); }
  int Count() const { return static_cast<int>(images_.size()); }

  // Appends the picture and returns its index; a picture of another size is
  // scaled to fit, keeping its proportions, centred on transparency. A null
  // picture appends nothing and gives -1.
  int Add(const QImage& image);
  // The icon at the list's size; -1 for a null icon.
  int AddIcon(const QIcon& icon);
  // Replaces the image at index, or appends when index is -1; the index
  // used, or -1 when index is out of range or the picture null.
  int Replace(int index, const QImage& image);
  void Clear() { images_.clear(); }
  // New image size (at least 1 x 1); the images are removed.
  void SetSize(int width, int height);

  // The image at index; a null image out of range.
  QImage Image(int index) const;
  QPixmap Pixmap(int index) const;
  // Draws the image at index with its top left at (x, y); nothing out of
  // range.
  void Draw(QPainter& painter, int x, int y, int index) const;

 private:
  QImage Fit(const QImage& image) const;
  QSize size_;
  std::vector<QImage> images_;
};

// Sets the list's size to the style's check-box indicator and appends the
// box drawn on white: unchecked at index 0, checked at index 1. The
// application's style when style is null.
void AddCheckBoxImages(TImageList& list, const QStyle* style = nullptr);

}  // namespace qb
