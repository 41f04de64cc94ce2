/*
 * Draws a scrolling list of font samples, each row showing text in its own font with an optional
 * subtitle below. Row contents are not stored: a callback supplies name, text and subtitle
 * whenever a row is measured or painted, and a row keeps just its selected flag, height and last
 * font name. Heights are worked out on demand and dropped when a size or spacing setter changes
 * something. Painting first settles the scroll range, then draws from the top row down and records
 * the heights that mouse hits are tested against. Keys and clicks move the selection and then
 * announce the current font.
 */
#include "controls/fontlistbox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "controls/hexcolor.h"
#include "core/basic.h"

namespace qb {

namespace {

QColor Q(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Splits at CR LF pairs; a lone LF stays inside its line. The result always has at least one
// entry, so an empty text still takes up one line of height, and "a\r\n" gives "a" and an empty
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

// Measured from the ink of two sample letters, not from the font's line spacing. Measure and the
// painting both use it, so the measured and the drawn heights agree.
int LineHeight(const QFont& font) { return QFontMetrics(font).boundingRect(QStringLiteral("Wg")).height(); }

}  // namespace

TFontListBox::TFontListBox(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::Box);
  verticalScrollBar()->setRange(0, 0);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Every item starts afresh, so selection, heights and remembered names are lost, while the scroll
// position survives if it is still inside the list. The range set here is provisional: rows have
// no heights yet, and UpdateFitting narrows it at the next paint.
void TFontListBox::SetCount(int count) {
  if (!ownerData_ || count == count_) return;
  count_ = std::max(0, count);
  items_.assign(static_cast<std::size_t>(count_), Item{});
  itemIndex_ = -1;
  fitting_ = 0;
  if (top_ >= count_) top_ = 0;
  verticalScrollBar()->setRange(0, count_);
  verticalScrollBar()->setValue(top_);
  viewport()->update();
}

bool TFontListBox::Selected(int index) const {
  return index >= 0 && index < count_ && items_[static_cast<std::size_t>(index)].selected;
}

int TFontListBox::SelectedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

int TFontListBox::ItemHeight(int index) const {
  return index >= 0 && index < count_ ? items_[static_cast<std::size_t>(index)].height : 0;
}

// A height of 0 means not measured and a fitting_ of 0 means not counted, so the next paint works
// out both again. Until then ItemAt finds no row under the mouse.
void TFontListBox::ClearHeights() {
  for (Item& i : items_) i.height = 0;
  fitting_ = 0;
  viewport()->update();
}

void TFontListBox::SetShowFont(bool on) {
  if (showFont_ == on) return;
  showFont_ = on;
  ClearHeights();
}
void TFontListBox::SetShowSubTitle(bool on) {
  if (showSubTitle_ == on) return;
  showSubTitle_ = on;
  ClearHeights();
}
void TFontListBox::SetFontSize(int size) {
  if (fontSize_ == size) return;
  fontSize_ = size;
  ClearHeights();
}
void TFontListBox::SetSpacingBetweenItems(int v) {
  if (spacingBetween_ == v) return;
  spacingBetween_ = v;
  ClearHeights();
}
void TFontListBox::SetSpacingInItems(int v) {
  if (spacingIn_ == v) return;
  spacingIn_ = v;
  ClearHeights();
}

// Colours and the subtitle's family leave the heights alone; a new
// subtitle size changes them.
void TFontListBox::SetFontColor(TColor color) {
  if (fontColor_ == color) return;
  fontColor_ = color;
  viewport()->update();
}
void TFontListBox::SetSubTitleFont(const std::string& family) {
  if (subTitleFont_ == family) return;
  subTitleFont_ = family;
  viewport()->update();
}
void TFontListBox::SetSubTitleFontColor(TColor color) {
  if (subTitleColor_ == color) return;
  subTitleColor_ = color;
  viewport()->update();
}
void TFontListBox::SetSubTitleFontSize(int size) {
  if (subTitleSize_ == size) return;
  subTitleSize_ = size;
  ClearHeights();
}

// Goes through SetHighlightColor with the unchanged highlight because the selection colour depends
// on the background too.
void TFontListBox::SetBackgroundColor(TColor color) {
  background_ = color;
  SetHighlightColor(highlight_);
}

void TFontListBox::SetHighlightColor(TColor color) {
  highlight_ = color;
  // The highlight colour shows on a white background only; on any other, selected rows get a
  // shifted shade of the background.
  selection_ = background_ == clWhite ? highlight_ : GetShiftedColor(background_);
  viewport()->update();
}

// The index must be valid, as it is not checked here. Without owner data or a callback the strings
// stay empty. The name is also kept in the item, which lets NotifySelect usually do without
// another call.
TFontListBox::Data TFontListBox::Ask(int index) {
  Data d;
  if (ownerData_ && onData_) onData_(index, d.name, d.text, d.subTitle);
  items_[static_cast<std::size_t>(index)].fontName = d.name;
  return d;
}

QFont TFontListBox::SampleFont(const std::string& name) const {
  QFont f(QString::fromStdString(name));
  if (fontSize_ > 0) f.setPointSize(fontSize_);
  return f;
}

QFont TFontListBox::SubTitleTextFont() const {
  QFont f = font();
  if (!subTitleFont_.empty()) f.setFamily(QString::fromStdString(subTitleFont_));
  if (subTitleSize_ > 0) f.setPointSize(subTitleSize_);
  return f;
}

// The row's height as drawn: spacing, sample lines, the gap, subtitle
// lines, spacing.
int TFontListBox::Measure(int index) {
  Item& item = items_[static_cast<std::size_t>(index)];
  if (item.height > 0) return item.height;
  const Data d = Ask(index);
  int h = 2 * spacingBetween_;
  if (showFont_) h += static_cast<int>(Lines(d.text).size()) * LineHeight(SampleFont(d.name));
  if (showFont_ && showSubTitle_) h += spacingIn_;
  if (showSubTitle_) h += static_cast<int>(Lines(d.subTitle).size()) * LineHeight(SubTitleTextFont());
  item.height = h;
  return h;
}

// How many items fit from the bottom; the scroll range ends there.
void TFontListBox::UpdateFitting() {
  if (fitting_ > 0 || count_ == 0) return;
  const int room = viewport()->height();
  int sum = 0;
  // Counting from the end measures no more rows than fit, plus one. With 10 rows of 30 px and 100
  // px of room, three fit (90) and the fourth makes 120, so the range becomes 0 to 7.
  for (int i = count_ - 1; i >= 0; --i) {
    sum += Measure(i);
    if (sum > room) break;
    ++fitting_;
  }
  verticalScrollBar()->setRange(0, std::max(0, count_ - fitting_));
}

void TFontListBox::paintEvent(QPaintEvent*) {
  // Has to come before the drawing loop: a narrower range can move the scroll bar, which changes
  // top_ through scrollContentsBy.
  UpdateFitting();
  QPainter p(viewport());
  const int w = viewport()->width(), h = viewport()->height();
  p.fillRect(viewport()->rect(), Q(background_));
  const bool rtl = isRightToLeft();
  int y = 0;
  for (int i = top_; i < count_; ++i) {
    const int start = y;
    const int height = Measure(i);
    p.fillRect(QRect(0, y, w, height), Q(items_[static_cast<std::size_t>(i)].selected ? selection_ : background_));
    const Data d = Ask(i);
    y += spacingBetween_;
    auto drawLines = [&](const std::string& text, const QFont& font, TColor colour) {
      p.setFont(font);
      p.setPen(Q(colour));
      const int lh = LineHeight(font);
      for (const std::string& line : Lines(text)) {
        // Text starts 8 px in; mirrored, it ends 8 px before the edge.
        const QRect r(8, y, w - 16, lh);
        p.drawText(r, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, QString::fromStdString(line));
        y += lh;
      }
    };
    if (showFont_) drawLines(d.text, SampleFont(d.name), fontColor_);
    if (showFont_ && showSubTitle_) y += spacingIn_;
    if (showSubTitle_) drawLines(d.subTitle, SubTitleTextFont(), subTitleColor_);
    y += spacingBetween_;
    // Stores what was really drawn, so that ItemAt matches the picture.
    items_[static_cast<std::size_t>(i)].height = y - start;
    if (y > h) {
      // Row i is the first to cross the bottom edge. With top_ 4 and i 10, rows 4 to 9 are whole
      // and the step is 5, which leaves one row of overlap between pages.
      pageStep_ = std::max(1, i - top_ - 1);
      verticalScrollBar()->setPageStep(pageStep_);
      break;
    }
  }
}

void TFontListBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Lines are not wrapped, so the row heights stay valid and just the number of fitting rows has
  // to be counted again.
  fitting_ = 0;
}

void TFontListBox::scrollContentsBy(int, int) {
  const int v = verticalScrollBar()->value();
  // The provisional range from SetCount reaches count_, one past the last row; that value must not
  // become the top.
  if (v < count_) top_ = v;
  viewport()->update();
}

void TFontListBox::SetTop(int index) {
  // The inner max keeps the upper bound from dropping below the lower one when the list is empty.
  top_ = std::clamp(index, 0, std::max(0, count_ - 1));
  verticalScrollBar()->setValue(top_);
  viewport()->update();
}

void TFontListBox::ClearSelection() {
  for (Item& i : items_) i.selected = false;
}

void TFontListBox::SelectIndex(int index) {
  ClearSelection();
  if (index < 0 || index >= count_) return;
  itemIndex_ = index;
  items_[static_cast<std::size_t>(index)].selected = true;
  ScrollIntoView(index);
  viewport()->update();
}

void TFontListBox::MoveSelection(int delta, bool keep) {
  if (count_ == 0) return;
  if (!keep) ClearSelection();
  // With no current item (-1) both directions land on row 0.
  itemIndex_ = std::clamp(itemIndex_ + delta, 0, count_ - 1);
  items_[static_cast<std::size_t>(itemIndex_)].selected = true;
  ScrollIntoView(itemIndex_);
  viewport()->update();
}

void TFontListBox::ScrollIntoView(int index) {
  if (index < top_) {
    SetTop(index);
    return;
  }
  // The last item at least partly visible; when everything fits nothing
  // scrolls.
  const int room = viewport()->height();
  // With 100 px of room, rows of 30 and top_ 0, row 3 is cut off but counts as visible; row 4 or
  // later becomes the new top row.
  int sum = 0;
  for (int i = top_; i < count_; ++i) {
    sum += Measure(i);
    if (sum > room) {
      if (index > i) SetTop(index);
      return;
    }
  }
}

void TFontListBox::NotifySelect() {
  if (itemIndex_ < 0 || itemIndex_ >= count_) return;
  std::string name = items_[static_cast<std::size_t>(itemIndex_)].fontName;
  if (name.empty()) name = Ask(itemIndex_).name;
  // A name equal to the last announced one is not sent again, even when it belongs to a different
  // row.
  if (name == initialFontName_) return;
  initialFontName_ = name;
  emit OnSelectFont(QString::fromStdString(name));
}

// Sums the stored heights without measuring, so it relies on a paint having filled them in.
// Returns -1 below the last row.
int TFontListBox::ItemAt(int y) const {
  int sum = 0;
  for (int i = top_; i < count_; ++i) {
    sum += items_[static_cast<std::size_t>(i)].height;
    if (y < sum) return i;
  }
  return -1;
}

void TFontListBox::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up: MoveSelection(-1, ctrl); NotifySelect(); break;
    case Qt::Key_Down: MoveSelection(1, ctrl); NotifySelect(); break;
    case Qt::Key_Home:
      if (count_ > 0) { SelectIndex(0); NotifySelect(); }
      break;
    case Qt::Key_End:
      if (count_ > 0) { SelectIndex(count_ - 1); NotifySelect(); }
      break;
    case Qt::Key_PageUp:
      if (count_ > 0) { SelectIndex(std::max(0, itemIndex_ - pageStep_)); NotifySelect(); }
      break;
    case Qt::Key_PageDown:
      if (count_ > 0) {
        const int c = std::max(0, std::min(count_ - 1, itemIndex_ + pageStep_));
        SelectIndex(c);
        // Selecting may have put row c at the top; this moves the view back so that c ends the
        // page. From row 10 with a step of 5, c is 15 and row 11 is brought into view.
        ScrollIntoView(std::max(0, std::min(count_ - 1, c - pageStep_ + 1)));
        NotifySelect();
      }
      break;
    case Qt::Key_A:
      if (event->modifiers() == Qt::ControlModifier || event->modifiers() == Qt::MetaModifier) {
        for (Item& i : items_) i.selected = true;
        viewport()->update();
      }
      break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void TFontListBox::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() == Qt::RightButton) return;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (!(multiSelect_ && ctrl)) ClearSelection();
  const int hit = ItemAt(event->position().toPoint().y());
  // Shift selects from the current row to the clicked one, both included: current 2 and a hit on 5
  // give 2 to 5. The clicked row then becomes current, so the next range starts there.
  if (multiSelect_ && shift && itemIndex_ >= 0 && itemIndex_ < count_ && hit >= 0) {
    for (int i = std::min(hit, itemIndex_); i <= std::max(hit, itemIndex_); ++i)
      items_[static_cast<std::size_t>(i)].selected = true;
  }
  itemIndex_ = hit;
  if (hit >= 0) items_[static_cast<std::size_t>(hit)].selected = true;
  NotifySelect();
  viewport()->update();
}

void TFontListBox::wheelEvent(QWheelEvent* event) {
  // Deltas add up to whole notches of 120 (touchpads send small steps).
  wheelRest_ += event->angleDelta().y();
  // Division rounds toward zero, so the remainder keeps its sign: three steps of 50 make 150, one
  // notch with 30 left over.
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  event->accept();
  for (int n = 0; n < std::abs(notches); ++n) {
    const bool up = notches > 0;
    if (event->modifiers() & Qt::ControlModifier) {
      if (up) {
        ++fontSize_;
      } else if (fontSize_ > 1) {
        --fontSize_;
      }
      viewport()->update();
    } else {
      SetTop(std::clamp(top_ + (up ? -3 : 3), 0, count_));
    }
  }
}

}  // namespace qb
