/*
 * Shows a flat model as rows of one height under a header with movable columns, and finds rows by
 * arithmetic instead of storing a position for each. The height is measured on row 0 and kept in
 * rowHeight_, where -1 means it must be measured again. The vertical scroll bar and the header
 * hold the two offsets, which hit testing, rectangles and painting all go by. updateGeometries
 * sets the scroll ranges, so scrollTo and moveCursor first run a layout that is still waiting.
 * Changes of data are cut to the rows in view before Qt's base class gets them.
 */
#include "controls/flatrowsview.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "controls/flatrowsaccessible.h"

namespace qb {

namespace {

// Coordinates and scroll values are int, but rows times height may not fit: 100,000,000 rows of 30
// pixels make 3,000,000,000, which is held at INT_MAX instead of wrapping to a negative number.
int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

TFlatRowsView::TFlatRowsView(QWidget* parent)
    : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this)) {
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  // Columns scroll by pixels, as a tree view's do; rows follow the style.
  setHorizontalScrollMode(ScrollPerPixel);
  setAttribute(Qt::WA_MacShowFocusRect);
  // Without this attribute the viewport gets no hover events, and viewportEvent could not keep
  // hoverRow_ up to date.
  viewport()->setAttribute(Qt::WA_Hover);
  header_->setSectionsMovable(true);
  header_->setStretchLastSection(true);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header_->setModel(model());
  // The header passes the focus on to the view, so the keys keep moving through the rows.
  header_->setFocusProxy(this);
  // A column that is resized, moved, added or removed changes the horizontal scroll range and the
  // place of cells in each row in view, so both are brought up to date.
  const auto relayout = [this] {
    updateGeometries();
    viewport()->update();
  };
  connect(header_, &QHeaderView::sectionResized, this, relayout);
  connect(header_, &QHeaderView::sectionMoved, this, relayout);
  connect(header_, &QHeaderView::sectionCountChanged, this, relayout);
  connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, &TFlatRowsView::resizeColumnToContents);
  // updateGeometries itself makes the header lay itself out, which can send this signal again;
  // inGeometries_ ends that circle.
  connect(header_, &QHeaderView::geometriesChanged, this, &TFlatRowsView::updateGeometries);
  // Qt makes screen readers' tables only for its own views.
  InstallFlatRowsAccessible();
}

// The header hides with the view as the base class takes it down: its
// signals must not reach a view that is no longer one.
TFlatRowsView::~TFlatRowsView() { disconnect(header_, nullptr, this, nullptr); }

void TFlatRowsView::setModel(QAbstractItemModel* newModel) {
  // Setting the model the view already has does nothing, so the measured height and the hovered
  // row stay.
  if (newModel == model()) return;
  // The header's own geometry signals come before the view knows the model.
  inGeometries_ = true;
  // The header keeps a selection of its own: asked whether a column is
  // selected, Qt's selection model looks at every row, at each paint of
  // the header after a selection change (a million rows selected held the
  // window for seconds).
  header_->setModel(newModel);
  // Lowered again before the base class takes the model, so that the layout that follows can set
  // the scroll ranges.
  inGeometries_ = false;
  // The height and the hovered row belong to the old model's rows.
  rowHeight_ = -1;
  hoverRow_ = -1;
  QAbstractItemView::setModel(newModel);
}

// ---- Geometry of rows and columns -------------------------------------------

int TFlatRowsView::RowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// Gives the tallest size hint among the measured cells of one row. It uses the model without a
// test, so the caller must know that the row exists; RowHeight does, by asking RowCount first.
int TFlatRowsView::RowSizeHint(int row) const {
  // The columns from the first in view to the last, as a tree view measures
  // a row: a cell left of the view does not make the rows taller.
  int count = header_->count();
  // -1 stands for no known first column: the view is not shown yet, the header is empty, or no
  // section lies at x 0. The measuring then takes in all columns.
  int start = -1;
  if (count > 0 && isVisible())
    start = header_->visualIndexAt(0);
  else
    count = model()->columnCount(rootIndex());
  int end = 0;
  if (isRightToLeft()) {
    // Right to left, x 0 falls on the last column in view, so the run goes from there down to
    // visual 0 and is swapped into order below. With five columns, a start of 2 measures 2 to 4
    // left to right, and 0 to 2 right to left.
    start = start == -1 ? count - 1 : start;
  } else {
    start = start == -1 ? 0 : start;
    end = count - 1;
  }
  if (end < start) std::swap(start, end);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect.setWidth(-1);
  int height = 0;
  for (int visual = start; visual <= end; ++visual) {
    const int logical = header_->count() > 0 ? header_->logicalIndex(visual) : visual;
    if (header_->isSectionHidden(logical)) continue;
    const QModelIndex idx = model()->index(row, logical, rootIndex());
    if (!idx.isValid()) continue;
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(idx))
      height = std::max(height, delegate->sizeHint(option, idx).height());
  }
  return height;
}

// Measures once and remembers. With no rows it returns 0 but stores nothing, so the first row to
// arrive is still measured. A 0 means that nothing can be laid out, and callers test for it before
// they divide.
int TFlatRowsView::RowHeight() const {
  if (rowHeight_ >= 0) return rowHeight_;
  if (RowCount() <= 0) return 0;
  rowHeight_ = RowSizeHint(0);
  return rowHeight_;
}

int TFlatRowsView::FirstRowInView() const {
  // Scrolling by item, the bar's value is a row number; by pixel it must be divided by the height:
  // 95 / 30 gives row 3, partly scrolled out.
  if (verticalScrollMode() == ScrollPerItem) return verticalScrollBar()->value();
  const int h = RowHeight();
  return h > 0 ? verticalScrollBar()->value() / h : 0;
}

int TFlatRowsView::RowAt(int y) const {
  const int h = RowHeight();
  if (h <= 0) return -1;
  const long long pos = static_cast<long long>(y) + verticalOffset();
  // Tested before the division, which rounds towards zero: -5 / 30 would give row 0 for a point
  // above it.
  if (pos < 0) return -1;
  // With rows of 30 and an offset of 95, y 40 is 135 / 30 = row 4. Below the last row the answer
  // is -1.
  const long long row = pos / h;
  return row < RowCount() ? static_cast<int>(row) : -1;
}

QRect TFlatRowsView::RowRect(int row) const {
  const int h = RowHeight();
  // In viewport coordinates, so a row above the view has a negative y: row 5 of height 30 at
  // offset 95 starts at 55, row 2 at -35.
  const int y = ClampToInt(static_cast<long long>(row) * h - verticalOffset());
  // The rectangle spans all the columns, also those scrolled out of view. It is built left to
  // right, then mirrored for a right-to-left layout.
  const QRect ltr(-header_->offset(), y, header_->length(), h);
  return QStyle::visualRect(layoutDirection(), viewport()->rect(), ltr);
}

int TFlatRowsView::columnViewportPosition(int column) const { return header_->sectionViewportPosition(column); }
int TFlatRowsView::columnWidth(int column) const { return header_->sectionSize(column); }
void TFlatRowsView::setColumnWidth(int column, int width) { header_->resizeSection(column, width); }
int TFlatRowsView::columnAt(int x) const { return header_->logicalIndexAt(x); }
bool TFlatRowsView::isColumnHidden(int column) const { return header_->isSectionHidden(column); }
void TFlatRowsView::setColumnHidden(int column, bool hide) { header_->setSectionHidden(column, hide); }

QModelIndex TFlatRowsView::indexAbove(const QModelIndex& index) const {
  return index.isValid() && index.row() > 0 ? index.sibling(index.row() - 1, index.column()) : QModelIndex();
}

QModelIndex TFlatRowsView::indexBelow(const QModelIndex& index) const {
  return index.isValid() && index.row() + 1 < RowCount() ? index.sibling(index.row() + 1, index.column())
                                                         : QModelIndex();
}

// Measures the rows in view and no others, so the answer can change with scrolling, but a long
// list costs no more than a short one. -1 means no such column, 0 no rows to measure.
int TFlatRowsView::sizeHintForColumn(int column) const {
  if (!model() || column < 0 || column >= model()->columnCount(rootIndex())) return -1;
  // The style may set the font while it polishes the widget, so that must happen before a delegate
  // measures any text.
  ensurePolished();
  const int h = RowHeight();
  if (h <= 0) return 0;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int first = FirstRowInView();
  // The + 1 takes in the row cut by the lower edge: with a viewport of 100 and rows of 30 scrolled
  // to 115, rows 3 to 3 + 3 + 1 = 7 are in view.
  const int last = std::min(RowCount() - 1, first + viewport()->height() / h + 1);
  int width = 0;
  for (int row = first; row <= last; ++row) {
    const QModelIndex idx = model()->index(row, column, rootIndex());
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(idx))
      width = std::max(width, delegate->sizeHint(option, idx).width());
  }
  return width;
}

void TFlatRowsView::resizeColumnToContents(int column) {
  if (column < 0 || column >= header_->count()) return;
  const int contents = sizeHintForColumn(column);
  const int head = header_->isHidden() ? 0 : header_->sectionSizeHint(column);
  // The wider of the two wins, so neither the title nor a cell in view is cut. A hidden header has
  // no say.
  header_->resizeSection(column, std::max(contents, head));
}

// An index of another model, under another parent or in a hidden column gets an empty rectangle.
// Callers lean on this: the accessible cells take an empty rectangle to mean invisible.
QRect TFlatRowsView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
      header_->isSectionHidden(index.column()))
    return {};
  const QRect row = RowRect(index.row());
  return {columnViewportPosition(index.column()), row.y(), columnWidth(index.column()), row.height()};
}

QModelIndex TFlatRowsView::indexAt(const QPoint& point) const {
  const int row = RowAt(point.y());
  // This also covers a view without a model: it has no rows, so RowAt returns -1 and the model is
  // not touched below.
  if (row < 0) return {};
  const int column = columnAt(point.x());
  if (column < 0) return {};
  return model()->index(row, column, rootIndex());
}

int TFlatRowsView::horizontalOffset() const { return header_->offset(); }

int TFlatRowsView::verticalOffset() const {
  const int value = verticalScrollBar()->value();
  // Always in pixels, whatever the scroll mode: by item, a bar at 4 with rows of 30 gives 120.
  // RowAt, RowRect and painting can then treat both modes alike.
  return verticalScrollMode() == ScrollPerItem ? ClampToInt(static_cast<long long>(value) * RowHeight()) : value;
}

bool TFlatRowsView::isIndexHidden(const QModelIndex& index) const {
  return header_->isSectionHidden(index.column());
}

void TFlatRowsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return;
  // The scroll bars must know rows that came since the last layout.
  executeDelayedItemsLayout();
  const int h = RowHeight();
  if (h <= 0) return;
  const QRect area = viewport()->rect();
  QScrollBar* vbar = verticalScrollBar();
  int row = index.row();
  if (verticalScrollMode() == ScrollPerItem) {
    const int top = vbar->value();
    const int bottom = top + vbar->pageStep();
    // The page step is the number of whole rows in view, so with the bar at 10 and a step of 5,
    // rows 10 to 14 count as seen and row 15, perhaps half shown, does not.
    if (hint == EnsureVisible && row >= top && row < bottom) {
      // already in view
    } else if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
      vbar->setValue(row);
    } else {
      // The rows that fit above it, the row itself included; the centre
      // leans to the upper row.
      const int space = hint == PositionAtCenter ? area.height() / 2 + h - 1 : area.height();
      // With a viewport of 100 and rows of 30, bringing row 20 to the bottom gives 100 / 30 = 3,
      // so the bar goes to 18 and rows 18 to 20 fill the view. Centred, the space is 50 + 29 = 79,
      // which holds 2 rows, and the bar goes to 19.
      if (space > h) row = std::max(0, row - (space / h - 1));
      vbar->setValue(row);
    }
  } else {
    const QRect rect = RowRect(index.row());
    if (!rect.isEmpty() && !(hint == EnsureVisible && rect.top() >= area.top() && rect.bottom() <= area.bottom())) {
      // A row taller than the viewport counts as above, so its start is shown, since it cannot fit
      // whole.
      const bool above = hint == EnsureVisible && (rect.top() < area.top() || area.height() < rect.height());
      const bool below = hint == EnsureVisible && rect.bottom() > area.bottom() && rect.height() < area.height();
      // RowRect is relative to the viewport, so what is added below is the distance still to
      // scroll. A row from 80 to 109 in a viewport of 100 needs 109 - 100 + 1 = 10 more, which
      // puts its last pixel at 99.
      int value = vbar->value();
      if (hint == PositionAtTop || above)
        value += rect.top();
      else if (hint == PositionAtBottom || below)
        value += rect.bottom() - area.height() + 1;
      else if (hint == PositionAtCenter)
        value += rect.top() - (area.height() - rect.height()) / 2;
      vbar->setValue(value);
    }
  }
  // Columns: the cell's start in view, as far as the cell fits.
  const int width = area.width();
  const int offset = header_->offset();
  const int position = header_->sectionPosition(index.column());
  const int cell = header_->sectionSize(index.column());
  // The other hints are all treated alike for columns: the bar moves just far enough to show the
  // cell, and stays put if the cell is already in view.
  if (hint == PositionAtCenter) {
    horizontalScrollBar()->setValue(position - (width - cell) / 2);
  } else if (position - offset < 0 || cell > width) {
    horizontalScrollBar()->setValue(position);
  } else if (position - offset + cell > width) {
    // Brings the cell's end to the view's edge: a cell of 80 at position 300 in a width of 350
    // ends at 380, so the bar goes to 300 - 350 + 80 = 30.
    horizontalScrollBar()->setValue(position - width + cell);
  }
}

QModelIndex TFlatRowsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  executeDelayedItemsLayout();
  const int rows = RowCount();
  if (!model() || rows <= 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    // Without a current cell any key leads to row 0, in the first shown column as the user sees
    // them, not in model order. With all columns hidden there is nowhere to go.
    int visual = 0;
    while (visual < header_->count() && header_->isSectionHidden(header_->logicalIndex(visual))) ++visual;
    if (visual >= header_->count()) return {};
    return model()->index(0, header_->logicalIndex(visual), rootIndex());
  }
  // At least 1, because the height divides below and is 0 when the delegates ask for none.
  const int h = std::max(1, RowHeight());
  const int page = viewport()->height() / h;
  // Rounded up where page down rounds down: with a viewport of 100 and rows of 30, page up moves 4
  // rows and page down 3.
  const int pageUp = (viewport()->height() + h - 1) / h;
  int row = current.row();
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious: row = std::max(0, row - 1); break;
    case MoveDown:
    case MoveNext: row = std::min(rows - 1, row + 1); break;
    case MovePageUp: row = std::max(0, row - pageUp); break;
    case MovePageDown: row = std::min(rows - 1, row + page); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MoveLeft:
    case MoveRight: {
      // Whole rows are the unit: the arrows scroll the columns.
      QScrollBar* bar = horizontalScrollBar();
      bar->setValue(bar->value() + (cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep()));
      // Returning the current index leaves current cell and selection alone while the columns
      // scroll.
      return current;
    }
  }
  return model()->index(row, current.column(), rootIndex());
}

// Turns a rectangle of the viewport into whole rows. Its left and right sides play no part, so a
// narrow rubber band selects the same rows as a wide one.
void TFlatRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel() || !model()) return;
  const int rows = RowCount();
  const int columns = model()->columnCount(rootIndex());
  const int h = RowHeight();
  const QRect r = rect.normalized();
  const long long offset = verticalOffset();
  // -1 marks an edge above row 0, tested before dividing because division rounds towards zero.
  // With rows of 30 at offset 95, a rectangle from y 10 to 70 runs from 105 / 30 = row 3 to 165 /
  // 30 = row 5.
  const long long top = h > 0 ? (r.top() + offset < 0 ? -1 : (r.top() + offset) / h) : -1;
  const long long bottom = h > 0 ? (r.bottom() + offset < 0 ? -1 : (r.bottom() + offset) / h) : -1;
  if (rows <= 0 || columns <= 0 || bottom < 0 || top >= rows) {
    // A rectangle that touches no row selects nothing, but a Clear in the command still holds, so
    // a click below the last row can empty the selection.
    if (command & QItemSelectionModel::Clear) selectionModel()->clear();
    return;
  }
  const int first = static_cast<int>(std::max(0LL, top));
  const int last = static_cast<int>(std::min<long long>(rows - 1, bottom));
  // Two corner indexes make a single range, however many rows lie between. It covers column 0 to
  // the last, which is also the form SelectedRowSpans looks for.
  const QItemSelection rowsSelected(model()->index(first, 0, rootIndex()),
                                    model()->index(last, columns - 1, rootIndex()));
  selectionModel()->select(rowsSelected, command);
}

QRegion TFlatRowsView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int h = RowHeight();
  if (h <= 0) return region;
  const int first = FirstRowInView();
  const int last = first + viewport()->height() / h + 1;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    // Each range is cut to the rows in view, so with a million rows selected the region is still
    // made from two row rectangles.
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top <= bottom) region += RowRect(top).united(RowRect(bottom));
  }
  return region;
}

// ---- Layout ---------------------------------------------------------------------

void TFlatRowsView::updateGeometries() {
  // Changing the margins and laying out the header can both lead back here, so a call made from
  // within returns at once.
  if (inGeometries_) return;
  inGeometries_ = true;
  int headerHeight = 0;
  if (!header_->isHidden()) {
    headerHeight = std::max(header_->minimumHeight(), header_->sizeHint().height());
    headerHeight = std::min(headerHeight, header_->maximumHeight());
  }
  // Sets the viewport lower to leave a strip for the header. The viewport's geometry is read after
  // this, as the header is placed from its new top edge.
  setViewportMargins(0, headerHeight, 0, 0);
  const QRect vg = viewport()->geometry();
  header_->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
  // Called by name because the slot is protected in Qt's class.
  QMetaObject::invokeMethod(header_, "updateGeometries");

  QSize size = viewport()->size();
  if (!size.isValid()) size = QSize(0, 0);
  const int rows = RowCount();
  const int h = RowHeight();
  // Rows without height all count as in view, which avoids a division by zero and leaves the
  // vertical bar nothing to scroll.
  int inView = h > 0 ? size.height() / h : rows;
  QScrollBar* vbar = verticalScrollBar();
  if (verticalScrollMode() == ScrollPerItem) {
    if (rows > 0) inView = std::max(1, inView);
    // In rows: 100 rows with 3 in view scroll from 0 to 97. When the rows all fit, the maximum
    // would fall below 0, and setRange raises it to the minimum.
    vbar->setRange(0, rows - inView);
    vbar->setPageStep(inView);
    vbar->setSingleStep(1);
  } else {
    // In pixels: 100 rows of 30 in a viewport of 100 scroll from 0 to 3000 - 100 = 2900.
    vbar->setRange(0, ClampToInt(static_cast<long long>(h) * rows - size.height()));
    vbar->setPageStep(size.height());
    vbar->setSingleStep(std::max(size.height() / (inView + 1), 2));
  }

  const int columns = header_->count();
  // Counts from the last column backwards how many fit the width. The number serves nothing but
  // the size of the horizontal scroll step.
  int columnsInView = 0;
  for (int width = 0, visual = columns - 1; visual >= 0; --visual) {
    width += header_->sectionSize(header_->logicalIndex(visual));
    if (width > size.width()) break;
    ++columnsInView;
  }
  if (columns > 0) columnsInView = std::max(1, columnsInView);
  const int length = header_->length();
  const QSize most = maximumViewportSize();
  // If everything fits once the scroll bars are gone, the horizontal range is worked out for that
  // larger size. Otherwise a bar shown now would take the space whose lack keeps it there.
  if (most.width() >= length && vbar->maximum() <= 0) size = most;
  QScrollBar* hbar = horizontalScrollBar();
  hbar->setPageStep(size.width());
  // Columns of 900 in a width of 600 scroll from 0 to 300.
  hbar->setRange(0, std::max(length - size.width(), 0));
  hbar->setSingleStep(std::max(size.width() / (columnsInView + 1), 2));
  inGeometries_ = false;
  QAbstractItemView::updateGeometries();
}

void TFlatRowsView::scrollContentsBy(int dx, int) {
  // The header's offset is the one source of horizontal positions, for its own sections and for
  // the cells, so it must follow the bar before anything is painted.
  if (dx != 0) header_->setOffset(horizontalScrollBar()->value());
  // The rows in view are painted again; nothing else depends on the offset.
  viewport()->update();
  updateEditorGeometries();
}

void TFlatRowsView::doItemsLayout() {
  // Dropped before the base class lays out, because that leads to updateGeometries, which must
  // work with a height measured afresh.
  rowHeight_ = -1;
  QAbstractItemView::doItemsLayout();
  header_->doItemsLayout();
}

void TFlatRowsView::reset() {
  // After a reset the row numbers kept here may stand for other rows or none, so the hovered row
  // and the drop mark go with the height.
  rowHeight_ = -1;
  hoverRow_ = -1;
  dropRect_ = QRect();
  QAbstractItemView::reset();
}

// ---- Model changes: none costs more than the rows in view ----------------------

void TFlatRowsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
  // Invalid indexes and changes under another parent have no rows here to cut down, so the base
  // class gets them as they are.
  if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex()) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  // Every row takes its height from the first (an icon shown or hidden
  // changes it).
  if (topLeft.row() == 0 && rowHeight_ >= 0) {
    const int was = rowHeight_;
    rowHeight_ = -1;
    if (RowHeight() != was) {
      // A new height moves each row below the first and changes the scroll range, so repainting
      // the changed rows would not be enough.
      updateGeometries();
      viewport()->update();
    }
  }
  // Qt's own handler asks the rectangle of every cell of the range: a
  // change of every row of a long list held the window for seconds. It gets
  // the rows in view only.
  const int h = RowHeight();
  const int inView = FirstRowInView();
  const int first = std::max(topLeft.row(), inView);
  // A change of rows 0 to 999,999 with row 3 at the top, rows of 30 and a viewport of 100 is
  // passed on as rows 3 to 7.
  const int last = std::min(bottomRight.row(), h > 0 ? inView + viewport()->height() / h + 1 : inView);
  // A change wholly out of view is dropped: painting reads the model each time, so those rows
  // appear with their new data when they scroll in.
  if (first > last) return;
  QAbstractItemView::dataChanged(topLeft.siblingAtRow(first), bottomRight.siblingAtRow(last), roles);
}

void TFlatRowsView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  if (parent != rootIndex()) return;
  // Just a new first row can change the common height, since row 0 is the one that is measured.
  if (start == 0) rowHeight_ = -1;
  // The layout waits for the event loop, so many insertions in a row cost one layout.
  scheduleDelayedItemsLayout();
}

void TFlatRowsView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  if (parent != rootIndex()) return;
  if (start == 0) rowHeight_ = -1;
  // The rows below move up, so the number may soon stand for another row. The next hover event
  // sets it again.
  hoverRow_ = -1;
  // The rows are still in the model at this point; the delayed layout runs once they are gone.
  scheduleDelayedItemsLayout();
}

void TFlatRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The focus frame goes round the whole row.
  if (previous.isValid()) UpdateRow(previous.row());
  if (current.isValid()) UpdateRow(current.row());
  QAbstractItemView::currentChanged(current, previous);
  NotifyFlatRowsFocus(this, current);
}

void TFlatRowsView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  NotifyFlatRowsSelection(this, selected, deselected);
}

// ---- Painting ---------------------------------------------------------------------

void TFlatRowsView::UpdateRowsWhoseTextsChanged() {
  // Finds the rows to repaint by comparing: the texts of the rows in view are read and held
  // against those of the last call. It sends the changed ones through the view's own dataChanged,
  // so the model need not signal anything.
  QAbstractItemModel* m = model();
  const int h = RowHeight();
  if (!m || h <= 0) {
    textsInView_.clear();
    return;
  }
  const int first = FirstRowInView(), columns = m->columnCount(rootIndex());
  // The + 2 allows for a row cut at each edge: a viewport of 100 with rows of 30 reads 5 rows,
  // fewer near the end of the list.
  const int count = std::max(0, std::min(RowCount() - first, viewport()->height() / h + 2));
  std::vector<QStringList> now(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) {
    // A hidden column adds an empty text, so changes in it cause no repaint, while showing or
    // hiding a column that has text does count as a change.
    QStringList& texts = now[static_cast<std::size_t>(r)];
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
      texts << (isColumnHidden(c) ? QString() : m->index(first + r, c, rootIndex()).data(Qt::DisplayRole).toString());
  }
  // A row counts as changed unless it was in view last time with the same
  // texts; every other change of rows draws them itself.
  for (int r = 0; r < count; ++r) {
    // Finds the same row in the last call's list, which may have started elsewhere: if that began
    // at row 10 and this one at 12, row 12 is entry 2. Rows that were not in it fall outside the
    // bounds and count as changed.
    const int before = first + r - textsFirstRow_;
    if (before >= 0 && before < static_cast<int>(textsInView_.size()) &&
        textsInView_[static_cast<std::size_t>(before)] == now[static_cast<std::size_t>(r)])
      continue;
    dataChanged(m->index(first + r, 0, rootIndex()), m->index(first + r, std::max(columns - 1, 0), rootIndex()));
  }
  textsFirstRow_ = first;
  textsInView_ = std::move(now);
}

void TFlatRowsView::UpdateRow(int row) {
  // -1 stands for no row, so callers can pass hoverRow_ without a test.
  if (row >= 0 && RowHeight() > 0) viewport()->update(RowRect(row));
}

void TFlatRowsView::SetHoverRow(int row) {
  if (row == hoverRow_) return;
  // Hover colours the whole row, so both the row left and the row entered are repainted.
  UpdateRow(hoverRow_);
  hoverRow_ = row;
  UpdateRow(hoverRow_);
}

bool TFlatRowsView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
      const QModelIndex at = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
      SetHoverRow(at.isValid() ? at.row() : -1);
      break;
    }
    case QEvent::HoverLeave: SetHoverRow(-1); break;
    default: break;
  }
  // The hover events are noted, not consumed: the base class still gets them for its own handling.
  return QAbstractItemView::viewportEvent(event);
}

void TFlatRowsView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int rows = RowCount();
  const int h = RowHeight();
  if (rows > 0 && h > 0 && header_->count() > 0) {
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    // In long long, because row * h in the loop below can pass int in a long list.
    const long long offset = verticalOffset();
    // The rows of each rectangle of the region, not of its bounding one:
    // two rows that changed far apart are two rows painted.
    std::vector<std::pair<int, int>> spans;
    for (const QRect& area : event->region())
      spans.emplace_back(static_cast<int>(std::max(0LL, (area.top() + offset) / h)),
                         static_cast<int>(std::min<long long>(rows - 1, (area.bottom() + offset) / h)));
    // In order of their first row, so that next alone can tell which rows are already done.
    std::sort(spans.begin(), spans.end());
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() && current.isValid();
    int next = 0;  // rows before it are painted
    for (const auto& [first, last] : spans) {
      // Rectangles that share a row give overlapping spans. After rows 3 to 5, a span of 5 to 8
      // starts at 6, so no row is painted over itself, which would show where colours are
      // translucent.
      for (int row = std::max(first, next); row <= last; ++row)
        PaintRow(painter, base, row, ClampToInt(static_cast<long long>(row) * h - offset), h, current,
                 focus && current.row() == row);
      next = std::max(next, last + 1);
    }
  }
  // Drawn after the rows so that it lies on top. The test is for null and not for empty, because
  // the line between two rows is a rectangle of height 0, which counts as empty.
  if (!dropRect_.isNull() && showDropIndicator() && state() == DraggingState &&
      viewport()->cursor().shape() != Qt::ForbiddenCursor) {
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = dropRect_;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &opt, &painter, this);
  }
}

// As a tree view paints a row with whole-row selection and focus: the
// row's panel (alternate colour) under each cell, the delegate, then one
// focus frame across every column.
void TFlatRowsView::PaintRow(QPainter& painter, const QStyleOptionViewItem& base, int row, int y, int height,
                             const QModelIndex& current, bool rowFocus) const {
  QStyleOptionViewItem opt = base;
  const QStyle::State state = base.state;
  opt.showDecorationSelected = (selectionBehavior() & SelectRows) || base.showDecorationSelected;
  const int count = header_->count();
  // The ends are sought over all columns, scrolled out or not. A cell at the edge of the view is
  // therefore drawn as a middle one if the row goes on beyond it.
  int firstShown = -1;
  int lastShown = -1;
  for (int v = 0; v < count; ++v) {
    if (header_->isSectionHidden(header_->logicalIndex(v))) continue;
    if (firstShown < 0) firstShown = v;
    lastShown = v;
  }
  const int width = viewport()->width();
  // The whole row lights up under the mouse, but only when rows are the unit of selection.
  const bool hoverRow = row == hoverRow_ && selectionBehavior() == SelectRows;
  // With all columns hidden, firstShown is -1 and the loop does not start.
  for (int v = firstShown; v >= 0 && v <= lastShown; ++v) {
    const int logical = header_->logicalIndex(v);
    if (header_->isSectionHidden(logical)) continue;
    const int x = header_->sectionViewportPosition(logical);
    const int w = header_->sectionSize(logical);
    if (x >= width || x + w <= 0) continue;
    const QModelIndex idx = model()->index(row, logical, rootIndex());
    if (!idx.isValid()) continue;
    // Each cell starts from the view's state again, since the one before may have lost its enabled
    // flag.
    opt.state = state;
    opt.viewItemPosition = firstShown == lastShown ? QStyleOptionViewItem::OnlyOne
                           : v == firstShown       ? QStyleOptionViewItem::Beginning
                           : v == lastShown        ? QStyleOptionViewItem::End
                                                   : QStyleOptionViewItem::Middle;
    if (selectionModel() && selectionModel()->isSelected(idx)) opt.state |= QStyle::State_Selected;
    opt.state.setFlag(QStyle::State_MouseOver, hoverRow);
    // Sets the colour group for each cell, so a disabled item in an enabled view looks disabled
    // without affecting its neighbours. In a disabled view the base option is kept.
    if (isEnabled()) {
      QPalette::ColorGroup group = QPalette::Inactive;
      if (!(model()->flags(idx) & Qt::ItemIsEnabled)) {
        opt.state &= ~QStyle::State_Enabled;
        group = QPalette::Disabled;
      } else if (opt.state & QStyle::State_Active) {
        group = QPalette::Active;
      }
      opt.palette.setCurrentColorGroup(group);
    }
    // Goes by the row's number and not its place on the screen, so the stripes move with the rows
    // when scrolling.
    opt.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && (row & 1));
    const QStyle::State before = opt.state;
    // The panel behind the cell is drawn as if it were not selected, giving the plain or alternate
    // colour; the delegate then gets the full state back and draws the selection over it.
    opt.state &= ~QStyle::State_Selected;
    opt.rect.setRect(x, y, w, height);
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
    opt.state = before;
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(idx)) delegate->paint(&painter, opt, idx);
  }
  if (!rowFocus) return;
  QStyleOptionFocusRect o;
  // Copies just the common part of the option, such as palette, font and direction, as the focus
  // option has fields of its own.
  o.QStyleOption::operator=(base);
  // Some styles draw the focus frame only when this flag is set.
  o.state |= QStyle::State_KeyboardFocusChange;
  const QPalette::ColorGroup group = (base.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  const bool selected = selectionModel() && selectionModel()->isSelected(current.siblingAtColumn(0));
  o.backgroundColor = base.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
  const QRect full = RowRect(row);
  // Width and left edge come from RowRect, but the y is the caller's, as for the cells above.
  o.rect = QRect(full.x(), y, full.width(), height);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &painter);
}

// Paints the given rows one below another into a picture, whether they are in view or not. Nothing
// is current or focused in it, so it has no focus frame.
QPixmap TFlatRowsView::RowsPixmap(const std::vector<int>& rows) const {
  const int h = RowHeight();
  // Ends where the columns end or at the viewport's edge: columns of 900 scrolled by 400 in a
  // viewport of 600 give 500.
  const int width = std::min(viewport()->width(), header_->length() - header_->offset());
  if (rows.empty() || h <= 0 || width <= 0 || !model()) return {};
  const qreal ratio = devicePixelRatioF();
  // Sized in device pixels: 200 by 60 at a ratio of 1.5 is 300 by 90. The ratio set below lets the
  // painting go on in the view's own units.
  QPixmap pixmap(QSize(width, h * static_cast<int>(rows.size())) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const int count = RowCount();
  int y = 0;
  for (int row : rows) {
    // A number outside the model is skipped without moving y, so the rows painted stay together
    // and the room left over is transparent at the bottom.
    if (row < 0 || row >= count) continue;
    PaintRow(painter, base, row, y, h, QModelIndex(), false);
    y += h;
  }
  return pixmap;
}

// ---- Drops -----------------------------------------------------------------------

void TFlatRowsView::dragMoveEvent(QDragMoveEvent* event) {
  // The base class goes first, because it decides whether the move is accepted and where the
  // indicator stands, which the lines below read.
  QAbstractItemView::dragMoveEvent(event);
  // Cleared before the early returns, so a place that takes no drop has no mark left from the last
  // one.
  dropRect_ = QRect();
  if (!event->isAccepted() || !showDropIndicator()) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  const DropIndicatorPosition where = dropIndicatorPosition();
  if (!index.isValid() || where == OnViewport) return;
  QRect rect = visualRect(index);
  // A drop between rows, or one of the view's own items, marks the whole row; something from
  // elsewhere dropped onto an item marks that cell alone.
  if (selectionBehavior() == SelectRows && (where != OnItem || event->source() == this)) {
    rect = visualRect(index.siblingAtColumn(0));
    rect.setWidth(viewport()->width() - 1 - rect.left());
  }
  // Height 0 makes a line at the row's upper or lower edge; a drop onto the item gets the full
  // rectangle.
  if (where == AboveItem)
    dropRect_ = QRect(rect.left(), rect.top(), rect.width(), 0);
  else if (where == BelowItem)
    dropRect_ = QRect(rect.left(), rect.bottom(), rect.width(), 0);
  else
    dropRect_ = rect;
  viewport()->update();
}

void TFlatRowsView::dragLeaveEvent(QDragLeaveEvent* event) {
  dropRect_ = QRect();
  QAbstractItemView::dragLeaveEvent(event);
}

void TFlatRowsView::dropEvent(QDropEvent* event) {
  // Cleared before the base class handles the drop, so a repaint during it no longer draws the
  // mark.
  dropRect_ = QRect();
  QAbstractItemView::dropEvent(event);
}

}  // namespace qb
