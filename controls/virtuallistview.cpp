/*
 * Shows a VirtualListData through a Qt table model and turns mouse, key, drag and editor input
 * into changes of that data. A view method changes `data_` first, then has the model announce the
 * change as a reset, a new layout, appended rows or a changed row, and then, where listeners are
 * to know, emits signals. The model answers Qt with the row and column counts it last announced,
 * so these may lag behind the data until the next notice, above all between BeginUpdate and
 * EndUpdate. One in-place editor at a time lives on the viewport; `current_` holds its cell by row
 * number, which is why sorting, moving and deleting close it first.
 */
#include "controls/virtuallistview.h"
#include "core/qtstrings.h"

#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controls/colors.h"
#include "controls/controlhelpers.h"

namespace qb {
namespace {

const char kListViewMime[] = "application/x-qb-virtuallistview";

Qt::Alignment ToQt(TAlignment a) {
  switch (a) {
    case taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Pixels from the start of the first column within which a click toggles
// the check box.
constexpr int kCheckZone = 17;

}  // namespace

// ---- Model ------------------------------------------------------------------

VirtualListModel::VirtualListModel(TVirtualListView* view) : QAbstractTableModel(view), view_(view) {}

// The count last announced to Qt, not `data_.Count()`. Qt expects a model's size to change only
// inside the begin/end calls, while the data changes before them. Rows have no children, so a
// valid parent gives 0.
int VirtualListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int VirtualListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownColumns_; }

QVariant VirtualListModel::data(const QModelIndex& index, int role) const {
  ++dataCalls_;
  return Value(index, role);
}

// Qt asks for several roles of one cell at once here. The whole request counts as one in
// `dataCalls_`, however many roles the span holds.
void VirtualListModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
  ++dataCalls_;
  for (QModelRoleData& r : roleDataSpan) r.setData(Value(index, r.role()));
}

// Tolerates rows the data no longer has: with 10 rows announced and 7 left during a suspended
// update, a request for row 8 gets an empty value instead of reading past the array.
QVariant VirtualListModel::Value(const QModelIndex& index, int role) const {
  VirtualListData& d = view_->data_;
  const int row = index.row();
  const int col = index.column();
  if (!index.isValid() || !d.ValidIndex(row)) return {};
  switch (role) {
    case Qt::DisplayRole:
      // The text is formatted again for each request, so a handler for dynamic columns runs while
      // the list paints and should be quick.
      return ToQString(d.DisplayText(row, col, SystemFormatSettings(), view_->OnFetchDynamicStrColumnContent));
    case Qt::DecorationRole:
      if (col == 0 && view_->checkboxes_) return view_->checkImages_.Pixmap(d.Item(row).Checked ? 1 : 0);
      return {};
    case Qt::TextAlignmentRole:
      if (const auto* c = d.ColumnOf(col)) return QVariant::fromValue(ToQt(c->Alignment));
      return {};
    case Qt::FontRole: {
      const std::uint8_t st = d.Item(row).FontStyle;
      // An empty value makes Qt use the view's own font, so plain rows build no QFont. Otherwise
      // the bits combine: a style of 5 gives bold (1) and underline (4).
      if (view_->DefaultDraw || st == 0) return {};
      QFont f = view_->font();
      f.setBold(st & fsBold);
      f.setItalic(st & fsItalic);
      f.setUnderline(st & fsUnderline);
      f.setStrikeOut(st & fsStrikeOut);
      return f;
    }
    case Qt::ForegroundRole: {
      if (view_->DefaultDraw) return {};
      const TVirtualListViewItem& it = d.Item(row);
      // A cell color wins over the row color as far as the array reaches: with two entries,
      // columns 0 and 1 use them and column 2 takes `FontColor`.
      TColor c = static_cast<std::size_t>(col) < it.CellFontColors.size()
                     ? it.CellFontColors[static_cast<std::size_t>(col)]
                     : it.FontColor;
      // Must stand before the plain black test, which would otherwise give a disabled row the
      // normal text color. A disabled row with a color of its own keeps that color.
      if (!it.Enabled && c == clBlack) return QColor(0x80, 0x80, 0x80);
      if (c == clBlack) return {};  // the palette's text, so selected rows stay readable
      return ToQColor(c, view_->palette());
    }
    default:
      return {};
  }
}

QVariant VirtualListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  const auto* c = view_->data_.ColumnOf(section);
  if (!c) return {};
  if (role == Qt::DisplayRole) return ToQString(c->Caption);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ToQt(c->Alignment));
  return {};
}

// The invalid index stands for the empty area of the list, which takes drops. Rows carry no drop
// flag; dragMoveEvent accepts the drag over them itself.
Qt::ItemFlags VirtualListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.isValid() && view_->allowRearranging_) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList VirtualListModel::mimeTypes() const { return {QString::fromLatin1(kListViewMime)}; }

QMimeData* VirtualListModel::mimeData(const QModelIndexList&) const {
  // Only the source travels: the rows moved are the view's selection.
  auto* m = new QMimeData;
  // The view's address, written as a decimal number. AcceptsDrag compares it as text and never
  // turns it back into a pointer. Qt takes ownership of the returned object.
  m->setData(QString::fromLatin1(kListViewMime), QByteArray::number(reinterpret_cast<quintptr>(view_)));
  return m;
}

// The general notice, right for any change of rows or columns, at the price of the selection,
// which Qt drops on a model reset. While suspended it only leaves a note for SetSuspended.
void VirtualListModel::Reset() {
  if (suspended_) {
    pendingReset_ = true;
    return;
  }
  // A reset gives the header default section sizes; the user's widths stay.
  QHeaderView* h = view_->header();
  // Read before the reset, while the header still has its old sections, and counted with the old
  // `shownColumns_`.
  std::vector<int> widths;
  for (int i = 0; i < shownColumns_; ++i) widths.push_back(h->sectionSize(i));
  // Must be compared before `shownColumns_` is updated below. When the number of columns changes,
  // the saved widths no longer belong to the sections, and AddColumn sets widths through
  // ApplyHeader instead.
  const bool sameColumns = shownColumns_ == view_->data_.ListColumnCount();
  beginResetModel();
  shownRows_ = view_->data_.Count();
  shownColumns_ = view_->data_.ListColumnCount();
  endResetModel();
  if (sameColumns)
    for (int i = 0; i < shownColumns_; ++i) h->resizeSection(i, widths[static_cast<std::size_t>(i)]);
}

// For rows that changed places but not number. No persistent index is moved along, so a selection
// would stay on its row numbers and land on other rows: callers clear it first. A differing row
// count needs a full reset.
void VirtualListModel::Relayout() {
  if (suspended_ || shownRows_ != view_->data_.Count()) return Reset();
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

// Takes for granted that the new rows stand at the end. With 5 rows announced and 7 in the data it
// announces rows 5 to 6. Fewer rows or another number of columns cannot be told this way and lead
// to a reset.
void VirtualListModel::RowsAppended() {
  const int n = view_->data_.Count();
  if (suspended_ || n < shownRows_ || shownColumns_ != view_->data_.ListColumnCount()) {
    Reset();
    return;
  }
  if (n == shownRows_) return;
  beginInsertRows({}, shownRows_, n - 1);
  shownRows_ = n;
  endInsertRows();
}

// The row is checked against the announced count, since Qt must not hear of a row it does not know
// yet. Without columns there is no last cell to name.
void VirtualListModel::RowChanged(int row) {
  if (suspended_ || row < 0 || row >= shownRows_ || shownColumns_ == 0) return;
  emit dataChanged(index(row, 0), index(row, shownColumns_ - 1));
}

void VirtualListModel::HeaderChanged() {
  if (shownColumns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, shownColumns_ - 1);
}

void VirtualListModel::SetSuspended(bool on) {
  if (suspended_ == on) return;
  suspended_ = on;
  if (on) {
    pendingReset_ = false;
    return;
  }
  // One reset for the whole bracket: for a view Qt lays out again lazily
  // it is far cheaper than announcing a million inserted rows (measured).
  if (pendingReset_ || view_->data_.Count() != shownRows_) Reset();
}

// ---- View -------------------------------------------------------------------

TVirtualListView::TVirtualListView(QWidget* parent) : TFlatRowsView(parent), model_(new VirtualListModel(this)) {
  // Has to come before the selection model is used below: setModel gives the view a new one, and a
  // connection made earlier would stay with the old one.
  setModel(model_);
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  // Qt's own item editors stay off; StartCellEdit creates the editor and eventFilter drives it.
  setEditTriggers(NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(InternalMove);
  setDropIndicatorShown(true);
  setDefaultDropAction(Qt::MoveAction);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  connect(header(), &QHeaderView::sectionClicked, this, &TVirtualListView::ColumnClick);
  // Qt moves an open editor along when the list scrolls; the list closes it
  // instead. Resizing a column closes it on the first resize step (Qt gives
  // no signal for the start of a divider drag).
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { CancelCellEdit(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CancelCellEdit(); });
  connect(header(), &QHeaderView::sectionResized, this, [this] { CancelCellEdit(); });
  // From the selection, not the current index: a mouse press moves the
  // current index before it selects, and a click on the current row or a
  // Ctrl+click that deselects does not move it at all.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TVirtualListView::SelectionChanged);
}

// Takes the editor down while the members of this class still exist. The base destructors, which
// delete the child widgets, run only afterwards.
TVirtualListView::~TVirtualListView() { CancelCellEdit(); }

// The reset comes before ApplyHeader because the header needs the new section before it can be
// sized. ApplyHeader then sizes all columns, so widths the user has dragged go back to the stored
// ones. A result of -1 leaves the view untouched.
int TVirtualListView::AddColumn(TVirtualListViewColumnType type, int cellIndex, const std::string& caption,
                                int width, int tag, TAlignment alignment, TVirtualListViewEditType editType,
                                TVirtualListViewFormatType formatType, const TStrArray& options) {
  const int n = data_.AddColumn(type, cellIndex, caption, width, tag, alignment, editType, formatType, options);
  if (n < 0) return n;
  model_->Reset();
  ApplyHeader();
  return n;
}

void TVirtualListView::SetColumnCaption(TVirtualListViewColumnType type, int cellIndex, const std::string& caption) {
  if (data_.SetColumnCaption(type, cellIndex, caption)) model_->HeaderChanged();
}

void TVirtualListView::ClearAll() {
  CancelCellEdit();
  data_.ClearAll();
  model_->Reset();
}

void TVirtualListView::ApplyHeader() {
  if (autoSize_) {
    ApplyAutoWidths();
    return;
  }
  for (int i = 0; i < data_.ListColumnCount(); ++i) header()->resizeSection(i, data_.ColumnOf(i)->Width);
}

// Shares the width out in proportion to the stored column widths, keeping 30 pixels back. With
// stored widths 100 and 300 in a view 830 wide, 800 are shared as 200 and 600. The stored widths
// stay as they are, so rounding does not add up over many resizes. A sum of 0 would divide by zero
// and ends the method early.
void TVirtualListView::ApplyAutoWidths() {
  long long sum = 0;
  for (int i = 0; i < data_.ListColumnCount(); ++i) sum += data_.ColumnOf(i)->Width;
  if (sum <= 0) return;
  const int avail = width() - 30;
  for (int i = 0; i < data_.ListColumnCount(); ++i)
    header()->resizeSection(
        i, static_cast<int>(std::lround(static_cast<double>(data_.ColumnOf(i)->Width) * avail / static_cast<double>(sum))));
}

void TVirtualListView::SetColumnAutoSize(bool on) {
  autoSize_ = on;
  if (on) ApplyAutoWidths();
}

void TVirtualListView::resizeEvent(QResizeEvent* event) {
  TFlatRowsView::resizeEvent(event);
  if (autoSize_) ApplyAutoWidths();
}

// ---- Rows -------------------------------------------------------------------

void TVirtualListView::Added(int index) {
  // A refused row (-1) ends here, and so does a row added between BeginUpdate and EndUpdate: it
  // sends no signals and appears with the reset at the end of the bracket.
  if (index < 0 || updating_) return;
  model_->RowsAppended();
  emit OnAddingDone({index});
  emit OnChange();
}

// A row put in front shifts the others, which RowsAppended cannot express, so the model is reset
// first. Added then finds the counts equal, announces no row and only emits the signals. For a row
// at the end the reset is skipped and RowsAppended does the work.
int TVirtualListView::AddItem(std::int32_t id, InsertPos pos, const TStrArray& strs, const TInt64Array& ints) {
  const int i = data_.AddItem(id, pos, strs, ints);
  if (i >= 0 && pos == InsertPos::Front && !updating_) model_->Reset();
  Added(i);
  return i;
}

int TVirtualListView::AddItemEx(std::int32_t id, std::int32_t d, const TStrArray& strs, const TInt64Array& ints,
                                InsertPos pos) {
  const int i = data_.AddItemEx(id, d, strs, ints, pos);
  if (i >= 0 && pos == InsertPos::Front && !updating_) model_->Reset();
  Added(i);
  return i;
}

// Emits neither OnAddingDone nor OnChange, unlike AddItem. Inside an update bracket RowsAppended
// ends in Reset, which only notes that one is due.
int TVirtualListView::AddItemTexts(bool checked, std::int32_t id, const TStrArray& texts) {
  const int i = data_.AddItemTexts(checked, id, texts);
  model_->RowsAppended();
  return i;
}

bool TVirtualListView::SetItem(int index, const TStrArray& strs, const TInt64Array& ints) {
  if (!data_.SetItem(index, strs, ints)) return false;
  model_->RowChanged(index);
  emit OnReplacingDone(index);
  emit OnChange();
  return true;
}

// Looks the ID up here so that each outcome goes through the view method with the right signals:
// OnReplacingDone for a row found, OnAddingDone for a new one. Returns -1 when the row is missing
// and not wanted, or when adding is refused.
int TVirtualListView::SetItemByID(std::int32_t id, bool addIfMissing, const TStrArray& strs,
                                  const TInt64Array& ints) {
  const int i = data_.IndexOfID(id);
  if (i >= 0) return SetItem(i, strs, ints) ? i : -1;
  return addIfMissing ? AddItem(id, InsertPos::End, strs, ints) : -1;
}

// Sends no signals of its own; the editing code emits OnCellChangeDone and OnChange after calling
// it.
bool TVirtualListView::SetCellText(int row, int listColumn, const std::string& text) {
  if (!data_.SetCellText(row, listColumn, text)) return false;
  model_->RowChanged(row);
  return true;
}

void TVirtualListView::RowsChanged() { model_->Reset(); }

// Brackets may be nested, and only the outermost pair acts: after two calls the first EndUpdate
// lowers the count to 1 and the second resumes the model. A surplus EndUpdate is ignored.
void TVirtualListView::BeginUpdate() {
  if (updating_++ == 0) model_->SetSuspended(true);
}

void TVirtualListView::EndUpdate() {
  if (updating_ == 0) return;
  if (--updating_ == 0) model_->SetSuspended(false);
}

bool TVirtualListView::IsRowSelected(int row) const {
  return selectionModel()->isRowSelected(row, QModelIndex());
}

bool TVirtualListView::HasSelectedItems() const { return selectionModel()->hasSelection(); }

void TVirtualListView::SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (quietSelection_) return;
  static const QMetaMethod signal = QMetaMethod::fromSignal(&TVirtualListView::OnSelectVirtualListItem);
  // Without a listener the walk below is skipped; on a long list with everything selected it would
  // visit each row for nothing.
  if (!isSignalConnected(signal)) return;
  // Rows left first, then rows entered, each once, with its state after
  // the change.
  std::vector<int> rows;
  std::vector<bool> seen(static_cast<std::size_t>(model_->rowCount()), false);
  for (const QItemSelection* part : {&deselected, &selected})
    for (const QItemSelectionRange& r : *part)
      for (int row = std::max(r.top(), 0); row <= r.bottom() && row < model_->rowCount(); ++row)
        if (!seen[static_cast<std::size_t>(row)]) {
          seen[static_cast<std::size_t>(row)] = true;
          rows.push_back(row);
        }
  // Emitted only after the rows are collected, because a handler may change the selection or the
  // list. That is also why the index is checked again. Moving the selection from row 2 to row 5
  // reports 2 as not selected, then 5 as selected.
  for (int row : rows)
    if (data_.ValidIndex(row)) emit OnSelectVirtualListItem(row, data_.Item(row).ID, IsRowSelected(row));
}

// Used after rows were moved or removed, when the old selection's row numbers may mean other rows
// and OnSelectVirtualListItem would report wrong IDs. Also drops the current index. Other
// listeners of the selection model still get its signals.
void TVirtualListView::ClearSelectionQuietly() {
  quietSelection_ = true;
  selectionModel()->clear();
  quietSelection_ = false;
}

void TVirtualListView::SelectRow(int row, bool extend) {
  if (!data_.ValidIndex(row) || data_.ListColumnCount() == 0) return;
  auto flags = QItemSelectionModel::Rows | (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
  selectionModel()->setCurrentIndex(model_->index(row, 0), flags);
}

// One flag per row of the data, in the form VirtualListData expects for deleting and moving.
// Ranges are cut off at the data's row count, which may be below the announced one.
std::vector<bool> TVirtualListView::SelectionFlags() const {
  std::vector<bool> sel(static_cast<std::size_t>(data_.Count()), false);
  for (const QItemSelectionRange& r : selectionModel()->selection())
    for (int row = r.top(); row <= r.bottom() && row < data_.Count(); ++row) sel[static_cast<std::size_t>(row)] = true;
  return sel;
}

void TVirtualListView::DeleteRows(bool notSelected) {
  CancelCellEdit();
  const std::vector<bool> sel = SelectionFlags();
  // Without a veto handler the flags alone tell whether a row will go. Nothing selected, or
  // everything selected when the others are to be deleted, ends here without signals. On an empty
  // list `none` and `all` are both true, so both modes return. With a handler its answers decide,
  // so the method goes on.
  if (!OnDeleteItem) {
    std::size_t count = 0;
    for (bool b : sel) count += b;
    const bool none = count == 0;
    const bool all = count == sel.size();
    if ((none && !notSelected) || (all && notSelected)) return;
  }
  data_.DeleteRows(sel, notSelected, OnDeleteItem);
  ClearSelectionQuietly();
  model_->Reset();
  emit OnDeletionDone();
  emit OnChange();
}

void TVirtualListView::DeleteSelectedItems() { DeleteRows(false); }
void TVirtualListView::DeleteNotSelectedItems() { DeleteRows(true); }

// Does not ask OnDeleteItem, but does emit the signals. ClearItems empties the list without them.
void TVirtualListView::DeleteAllItems() {
  CancelCellEdit();
  data_.Clear();
  model_->Reset();
  emit OnDeletionDone();
  emit OnChange();
}

void TVirtualListView::ClearItems() {
  CancelCellEdit();
  data_.Clear();
  model_->Reset();
}

// Cuts surplus rows off the end at once and sends no signals. A limit of 0 empties the list.
void TVirtualListView::SetItemLimit(int limit) {
  if (limit == itemLimit_) return;
  itemLimit_ = limit;
  if (limit < data_.Count()) {
    CancelCellEdit();
    data_.ApplyItemLimit(limit);
    model_->Reset();
  }
}

// The images must exist before setIconSize, which takes its size from them. EditorRect later uses
// that icon size to keep the editor clear of the box.
void TVirtualListView::SetCheckboxes(bool on) {
  if (on == checkboxes_) return;
  checkboxes_ = on;
  checkImages_.Clear();
  if (on) AddCheckBoxImages(checkImages_, style());
  setIconSize(on ? QSize(checkImages_.Width(), checkImages_.Height()) : QSize());
  viewport()->update();
}

// The flag is also read by the model's flags(), which makes rows draggable, and by AcceptsDrag,
// which lets the drop in.
void TVirtualListView::SetAllowItemRearranging(bool on) {
  allowRearranging_ = on;
  setDragEnabled(on);
}

void TVirtualListView::SetMultiSelect(bool on) { setSelectionMode(on ? ExtendedSelection : SingleSelection); }

// ---- Input ------------------------------------------------------------------

void TVirtualListView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // The editor covers its cell; a press there belongs to it.
  if (QWidget* ed = Editor(); editing_ && ed && ed->geometry().contains(pos)) return;
  CancelCellEdit();
  TFlatRowsView::mousePressEvent(event);
  if (!checkboxes_) return;
  // Looked up after the base handler, which changes the selection: handlers called from there may
  // have changed the rows.
  const QModelIndex idx = indexAt(pos);
  if (!idx.isValid() || !data_.ValidIndex(idx.row())) return;
  // The zone lies at the start of the first column, which is the right
  // edge in a right-to-left list.
  const QRect first = visualRect(model_->index(idx.row(), 0));
  const int fromStart = isRightToLeft() ? first.right() - pos.x() : pos.x() - first.left();
  // Measured from the cell's start, not the viewport's, so it holds when scrolled sideways: with
  // the first column starting at -40, a press at x = 5 lies 45 pixels in and misses. Distances 0
  // to 17 count. With CheckboxViaRow a press on any cell of the row toggles it.
  if (!CheckboxViaRow && (fromStart < 0 || fromStart > kCheckZone)) return;
  TVirtualListViewItem& it = data_.Item(idx.row());
  if (!it.Enabled) return;
  it.Checked = !it.Checked;
  model_->RowChanged(idx.row());
  emit OnCheckItem(idx.row(), it.ID, it.Checked);
}

void TVirtualListView::mouseDoubleClickEvent(QMouseEvent* event) {
  CancelCellEdit();
  const TVirtualListViewCellInfo cell = GetCellInfoAt(event->position().toPoint());
  if (cell.EditType != vlvEditNone && cell.ItemIndex >= 0) StartCellEdit(cell);
  TFlatRowsView::mouseDoubleClickEvent(event);
}

// Copying and pasting are left to the listeners. The modifiers have to match exactly, so
// Ctrl+Shift+C emits nothing. A Delete that is acted on goes no further.
void TVirtualListView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::ControlModifier) {
    if (event->key() == Qt::Key_C) emit OnCopy();
    if (event->key() == Qt::Key_V) emit OnPaste();
  }
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && AllowDelKey) {
    DeleteSelectedItems();
    return;
  }
  TFlatRowsView::keyPressEvent(event);
}

void TVirtualListView::ColumnClick(int section) {
  CancelCellEdit();
  // Not done quietly, and done before the sort, so listeners learn of the deselected rows while
  // row numbers and IDs still match. A header click clears the selection even when sorting by
  // header is off.
  selectionModel()->clearSelection();
  const auto* c = data_.ColumnOf(section);
  if (!c || c->ColumnType == vlvColNone || !AllowSortingColumnHeaders) return;
  // One direction flag serves all columns and flips with each sorting click: if one click sorts
  // ascending, the next sorts descending, even on another column.
  const bool descending = !sortAscending_;
  sortAscending_ = descending;
  SortByColumn(c->ColumnType, c->CellIndex, descending);
}

// When the data refuses to sort, the selection stays and no signal is sent. Otherwise the
// selection goes before Relayout, which would leave it on the old row numbers.
void TVirtualListView::SortByColumn(TVirtualListViewColumnType type, int cellIndex, bool descending) {
  CancelCellEdit();
  if (!data_.SortByColumn(type, cellIndex, descending, SortStable)) return;
  ClearSelectionQuietly();
  model_->Relayout();
  emit OnSortingDone();
  emit OnChange();
}

void TVirtualListView::LoadFromStrArray2D(bool withIDs, bool withChecked, const TStrArray2D& table,
                                          bool clearFirst) {
  CancelCellEdit();
  data_.LoadFromStrArray2D(withIDs, withChecked, table, clearFirst);
  model_->Reset();
}

// ---- Drag rearranging ----------------------------------------------------------

bool TVirtualListView::AcceptsDrag(const QMimeData* mime) const {
  // Only a drag begun in this very list matches; another list of this class sends the same format
  // with a different number.
  return allowRearranging_ && mime &&
         mime->data(QString::fromLatin1(kListViewMime)) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void TVirtualListView::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptsDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  TFlatRowsView::dragEnterEvent(event);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void TVirtualListView::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptsDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  // The base class does the scrolling at the edges and the drop indicator, but may leave the event
  // ignored, as rows have no drop flag. Accepting therefore has to come after it.
  TFlatRowsView::dragMoveEvent(event);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void TVirtualListView::dropEvent(QDropEvent* event) {
  if (!AcceptsDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  CancelCellEdit();
  const QModelIndex at = indexAt(event->position().toPoint());
  // The flags must be taken before the selection is cleared below, since they name the rows to
  // move. A drop on the empty area gives -1 and puts the block at the end.
  data_.MoveSelected(SelectionFlags(), at.isValid() ? at.row() : -1);
  ClearSelectionQuietly();
  model_->Relayout();
  event->setDropAction(Qt::MoveAction);
  event->accept();
  // The move is done here; Qt must not remove the "moved" rows afterwards.
  setState(NoState);
  viewport()->update();
  emit OnRearrangingDone();
  emit OnChange();
}

// ---- Editing ----------------------------------------------------------------

TVirtualListViewCellInfo TVirtualListView::GetCellInfoAt(QPoint pos) const {
  const QModelIndex idx = indexAt(pos);
  if (!idx.isValid()) {
    // Right of all columns, but on a row: the row without a column.
    const QModelIndex row0 = indexAt(QPoint(visualRect(model_->index(0, 0)).center().x(), pos.y()));
    return row0.isValid() ? data_.CellInfo(row0.row(), -1) : TVirtualListViewCellInfo{};
  }
  return data_.CellInfo(idx.row(), idx.column());
}

TVirtualListViewCellInfo TVirtualListView::NextRowCell(const TVirtualListViewCellInfo& c) const {
  if (!data_.ValidIndex(c.ItemIndex + 1)) return {};
  return data_.CellInfo(c.ItemIndex + 1, c.ListColumn);
}

// Stays within the row and gives an empty cell past its end. Columns without an editor are not
// skipped here; EditableCell does that.
TVirtualListViewCellInfo TVirtualListView::NextColumnCell(const TVirtualListViewCellInfo& c) const {
  if (c.ListColumn + 1 >= data_.ListColumnCount()) return {};
  return data_.CellInfo(c.ItemIndex, c.ListColumn + 1);
}

TVirtualListViewCellInfo TVirtualListView::PreviousColumnCell(const TVirtualListViewCellInfo& c) const {
  if (c.ListColumn < 1) return {};
  return data_.CellInfo(c.ItemIndex, c.ListColumn - 1);
}

TVirtualListViewCellInfo TVirtualListView::FirstCellOfRow(int row) const {
  if (data_.ListColumnCount() == 0) return {};
  return data_.CellInfo(row, 0);
}

TVirtualListViewCellInfo TVirtualListView::LastCellOfRow(int row) const {
  if (data_.ListColumnCount() == 0) return {};
  return data_.CellInfo(row, data_.ListColumnCount() - 1);
}

// Scrolling has to come first: the rectangle is in viewport coordinates and would be out of date
// after it.
QRect TVirtualListView::GetCellRect(int row, int listColumn, bool scrollFirst) {
  const QModelIndex idx = model_->index(row, listColumn);
  if (scrollFirst) scrollTo(idx);
  return visualRect(idx);
}

// The editor sits on the viewport, which Qt does not mirror or re-place
// for us: it follows its cell after resizing and a change of direction.
void TVirtualListView::PlaceEditor() {
  if (QWidget* ed = Editor(); editing_ && ed) ed->setGeometry(EditorRect(current_.ItemIndex, current_.ListColumn));
}

// The cell, without the check box in the first column.
QRect TVirtualListView::EditorRect(int row, int listColumn) const {
  QRect r = visualRect(model_->index(row, listColumn));
  if (listColumn == 0 && checkboxes_) {
    // With an icon 16 pixels wide the editor starts 20 pixels into the cell, counted from the
    // right edge in a right-to-left list.
    const int box = iconSize().width() + 4;
    if (isRightToLeft())
      r.setRight(r.right() - box);
    else
      r.setLeft(r.left() + box);
  }
  return r;
}

// The base class lays out the header and scroll bars first, so the editor is placed by the new
// cell position.
void TVirtualListView::updateGeometries() {
  TFlatRowsView::updateGeometries();
  PlaceEditor();
}

void TVirtualListView::changeEvent(QEvent* event) {
  TFlatRowsView::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) PlaceEditor();
}

// At most one of the two is set, as StartCellEdit closes the old editor before it creates another.
// Null when none is open.
QWidget* TVirtualListView::Editor() const {
  if (edit_) return edit_;
  return combo_;
}

// From `fromColumn` (exclusive) in direction `step`, the first editable cell
// of the row; with wrap, continues once in the neighbouring row.
TVirtualListViewCellInfo TVirtualListView::EditableCell(int row, int fromColumn, int step, bool wrap) const {
  const int n = data_.ListColumnCount();
  // With 4 columns, 1 and 3 editable, a forward step from row 2, column 3 finds nothing more
  // there, goes to row 3 with `fromColumn` -1 and returns column 1. Backwards the second pass
  // starts at `n`, so the last column is tried too. Editability belongs to the column, so a third
  // row could offer nothing new.
  for (int pass = 0; pass < (wrap ? 2 : 1); ++pass) {
    if (!data_.ValidIndex(row)) return {};
    for (int c = fromColumn + step; c >= 0 && c < n; c += step) {
      const auto* info = data_.ColumnOf(c);
      if (info && info->EditType != vlvEditNone) return data_.CellInfo(row, c);
    }
    row += step;
    fromColumn = step > 0 ? -1 : n;
  }
  return {};
}

// Refuses disabled rows and columns without an editor before touching an editor already open.
// `cell` must not refer to `current_`, which CancelCellEdit empties; callers pass a copy.
void TVirtualListView::StartCellEdit(const TVirtualListViewCellInfo& cell) {
  if (cell.EditType == vlvEditNone || !data_.ValidIndex(cell.ItemIndex) || !data_.Item(cell.ItemIndex).Enabled)
    return;
  const TVirtualListViewColumnInfo* col = data_.ColumnOf(cell.ListColumn);
  if (!col) return;
  CancelCellEdit();
  std::string value = data_.GetCellText(cell.ItemIndex, cell.ListColumn);
  bool canChange = true;
  bool show = true;
  if (OnCellChangeInit) OnCellChangeInit(cell, cell.ItemIndex, cell.ID, value, canChange, show);
  // The handler may replace the value, forbid the change or do without the editor. A single space
  // means there is nothing to edit.
  if (value == " " || !canChange) return;
  // The handler has supplied the new value itself. It is stored without passing through
  // StoredValueFor, so it must already be in stored form: an option's key, not its display text.
  // OnCellChange can still refuse it.
  if (!show) {
    if (value == cell.Text) return;
    bool ok = true;
    if (OnCellChange) OnCellChange(cell, cell.ItemIndex, cell.ID, cell.Text, value, ok);
    if (!ok) return;
    SetCellText(cell.ItemIndex, cell.ListColumn, value);
    emit OnCellChangeDone();
    emit OnChange();
    return;
  }
  const QString text = ToQString(data_.EditTextFor(*col, value));
  QWidget* editor = nullptr;
  if (cell.EditType == vlvEditText) {
    edit_ = new QLineEdit(viewport());
    edit_->setText(text);
    edit_->setAlignment(ToQt(col->Alignment));
    editor = edit_;
  } else {
    combo_ = new QComboBox(viewport());
    combo_->setEditable(cell.EditType == vlvEditDropDown);
    combo_->setMaxVisibleItems(16);
    for (const std::string& o : col->Options) combo_->addItem(ToQString(o));
    const int at = combo_->findText(text, Qt::MatchExactly);
    // A text that is not among the options gives -1 and leaves no entry chosen. An editable box
    // then gets the text itself, and only after this call, which would overwrite it.
    combo_->setCurrentIndex(at);
    if (combo_->isEditable()) combo_->setEditText(text);
    editor = combo_;
    // The inner line edit is a widget of its own, and events sent to it do not pass a filter set
    // on the combo box.
    if (combo_->lineEdit()) combo_->lineEdit()->installEventFilter(this);
  }
  // Called for the scrolling alone; the editor's place comes from EditorRect, which leaves room
  // for the check box.
  GetCellRect(cell.ItemIndex, cell.ListColumn, true);
  editor->setGeometry(EditorRect(cell.ItemIndex, cell.ListColumn));
  // Scrolling the cell into view must not close the editor it opens.
  current_ = cell;
  editing_ = true;
  editor->installEventFilter(this);
  editor->show();
  editor->setFocus(Qt::OtherFocusReason);
}

// Stores the editor's text but leaves the editor open; Enter and Tab call CancelCellEdit
// afterwards. When OnCellChange refuses, nothing is stored and no signal is sent.
void TVirtualListView::EndCellEdit() {
  if (!editing_) return;
  const TVirtualListViewColumnInfo* col = data_.ColumnOf(current_.ListColumn);
  if (!col) return;
  std::string text;
  if (edit_) text = edit_->text().toStdString();
  if (combo_) text = combo_->currentText().toStdString();
  text = data_.StoredValueFor(*col, text, current_.EditType == vlvEditDropDown);
  const std::string old = current_.Text;
  bool ok = true;
  if (text != " " && text != old) {
    if (OnCellChange) OnCellChange(current_, current_.ItemIndex, current_.ID, old, text, ok);
    // `current_.Text` follows the stored value so that a second call does not ask again: after "3"
    // became "5", a later loss of focus compares "5" with "5" and skips OnCellChange.
    if (ok && SetCellText(current_.ItemIndex, current_.ListColumn, text)) current_.Text = text;
  }
  if (!ok) return;
  emit OnCellChangeDone();
  emit OnChange();
}

void TVirtualListView::CancelCellEdit() {
  if (!editing_) return;
  // Cleared before the widgets are hidden: hiding the focused editor sends a FocusOut, which
  // eventFilter would otherwise take as a reason to store the text.
  editing_ = false;
  for (QWidget* w : {static_cast<QWidget*>(edit_.data()), static_cast<QWidget*>(combo_.data())}) {
    if (!w) continue;
    w->removeEventFilter(this);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->removeEventFilter(this);
    w->hide();
    // Not deleted at once, because this often runs inside the editor's own key event, which still
    // uses the widget after the filter returns.
    w->deleteLater();
  }
  edit_ = nullptr;
  combo_ = nullptr;
  current_ = {};
  // Gives the keyboard back to the list, which would otherwise lose it with the hidden editor.
  if (!hasFocus() && isVisible()) setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

bool TVirtualListView::eventFilter(QObject* watched, QEvent* event) {
  if (!editing_ || (watched != edit_ && watched != combo_ && !(combo_ && watched == combo_->lineEdit())))
    return TFlatRowsView::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    auto* fe = static_cast<QFocusEvent*>(event);
    // The combo box's own list taking the focus is no leaving.
    if (fe->reason() != Qt::PopupFocusReason && !(combo_ && combo_->view()->isVisible())) EndCellEdit();
    // The editor still has to handle its own loss of focus, so the event is passed on.
    return false;
  }
  if (IsEscapeShortcutCheck(event)) {
    event->accept();  // the key press below cancels the edit, not a window's shortcut
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* ke = static_cast<QKeyEvent*>(event);
  // A copy, because CancelCellEdit empties `current_` while the branches below still need the
  // cell.
  const TVirtualListViewCellInfo cur = current_;
  switch (ke->key()) {
    case Qt::Key_Escape:
      CancelCellEdit();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // With the list open, Enter picks an entry and belongs to the combo box.
      if (combo_ && combo_->view()->isVisible()) return false;
      const TVirtualListViewCellInfo next = NextRowCell(cur);
      EndCellEdit();
      CancelCellEdit();
      if (!next.IsEmpty()) {
        // Scrolls one row further than the next cell where there is one, so the row after it comes
        // into view too: for row 4 of 10 it scrolls to row 5, for the last row to that row itself.
        const int show = data_.ValidIndex(next.ItemIndex + 1) ? next.ItemIndex + 1 : next.ItemIndex;
        scrollTo(model_->index(show, next.ListColumn));
        // Read again instead of using `next`, which was taken before the text was stored and
        // handlers ran.
        StartCellEdit(data_.CellInfo(next.ItemIndex, next.ListColumn));
      }
      return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier; both go backwards. The
      // key is consumed, so the focus does not move to another widget.
      const int step = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier) ? -1 : 1;
      const TVirtualListViewCellInfo next = EditableCell(cur.ItemIndex, cur.ListColumn, step, true);
      EndCellEdit();
      CancelCellEdit();
      if (!next.IsEmpty()) StartCellEdit(data_.CellInfo(next.ItemIndex, next.ListColumn));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qb
