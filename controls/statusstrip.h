// A status line over a thin progress bar (the list's reading status). The
// line wraps; a new text that keeps its height is laid out here alone. In a
// layout every new text laid out the whole window again (a word-wrapped
// label asks its height of every widget up the chain), 20 to 40 ms of a
// busy core for each of the several texts a second that reading shows.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace qb {

class TStatusStrip : public QWidget {
 public:
  explicit TStatusStrip(QWidget* parent = nullptr);

  QLabel* Label() const { return label_; }
  QProgressBar* Bar() const { return bar_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Spacing() const;
  // Places the line and the bar; asks the window for another height only
  // when the line's height at this width changed.
  void Arrange();

  QLabel* label_;
  QProgressBar* bar_;
  int labelHeight_ = -1;
};

}  // namespace qb
