/*
 * Shows a vector of records in a QListView and lets the user delete and reorder them. The box owns
 * the records; the model reads them through box_ and keeps its own row count, shown_, which has to
 * be brought up to date by Reset or Appended after the vector changes length. Reordering by drag
 * or by a list of IDs ends in Reorder, which checks the new order before it touches a record.
 * Deletion and dragging ask the owner's callbacks first and emit a signal when done.
 */
#include "controls/virtuallistbox.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/colors.h"

namespace qb {
namespace {

const char kListBoxMime[] = "application/x-qb-virtuallistbox";
// Carries the negated Enabled flag from the model to the delegate.
constexpr int kDisabledRole = Qt::UserRole + 1;

// Draws the text at a quarter of the row height from the near edge, and
// disabled records grey also when selected.
class ListBoxDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call comes first, as it fills the palette from ForegroundRole and would overwrite
    // Text. It does not set HighlightedText from that role, so selected rows need the grey from
    // here.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(kDisabledRole).toBool()) {
      const QColor grey(0x80, 0x80, 0x80);
      option->palette.setColor(QPalette::Text, grey);
      option->palette.setColor(QPalette::HighlightedText, grey);
    }
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    // The owner's selection colour for the bar and for whatever the style
    // paints under a selected item, in every colour group.
    if (const auto* box = qobject_cast<const TVirtualListBox*>(option.widget))
      o.palette.setColor(QPalette::Highlight, ToQColor(box->ColorHighlight, option.palette));
    // The selection bar still spans the whole row.
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, o.palette.highlight());
    // A row 20 pixels high gets 5 on both sides, which serves left-to-right and right-to-left text
    // alike.
    const int indent = option.rect.height() / 4;
    o.rect.adjust(indent, 0, -indent, 0);
    QStyledItemDelegate::paint(painter, o, index);
  }
};

}  // namespace

VirtualListBoxModel::VirtualListBoxModel(TVirtualListBox* box) : QAbstractListModel(box), box_(box) {}

// Reports shown_, not Count(): the view must see the old row count until the begin and end calls
// in Reset or Appended announce the change.
int VirtualListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant VirtualListBoxModel::data(const QModelIndex& index, int role) const {
  // shown_ can exceed Count() for a moment, when records are gone and Reset has not run yet.
  if (!index.isValid() || index.row() >= box_->Count()) return {};
  const TVirtualListBoxItem& it = box_->Item(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(it.Caption);
    case Qt::ForegroundRole:
      // An empty value leaves the text colour to the view's palette.
      return it.Enabled ? QVariant() : QVariant(QColor(0x80, 0x80, 0x80));
    case kDisabledRole:
      return !it.Enabled;
    case Qt::SizeHintRole:
      return QSize(0, box_->RowHeight());
    default:
      return {};
  }
}

Qt::ItemFlags VirtualListBoxModel::flags(const QModelIndex& index) const {
  // Rows carry no drop flag, only the root does, so the view treats a drop as going between rows
  // and not into one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.isValid() && box_->allowRearranging_) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList VirtualListBoxModel::mimeTypes() const { return {QString::fromLatin1(kListBoxMime)}; }

QMimeData* VirtualListBoxModel::mimeData(const QModelIndexList&) const {
  auto* m = new QMimeData;
  // The box's address as decimal text serves as an identity mark: AcceptsDrag compares it and does
  // not follow it as a pointer.
  m->setData(QString::fromLatin1(kListBoxMime), QByteArray::number(reinterpret_cast<quintptr>(box_)));
  return m;
}

void VirtualListBoxModel::Reset() {
  beginResetModel();
  shown_ = box_->Count();
  endResetModel();
}

void VirtualListBoxModel::Appended() {
  // An insertion needs at least one new row: with shown_ 3 and Count() 4 the range is 3 to 3.
  // Without a new row the model is reset instead.
  if (box_->Count() <= shown_) return Reset();
  beginInsertRows({}, shown_, box_->Count() - 1);
  shown_ = box_->Count();
  endInsertRows();
}

void VirtualListBoxModel::Changed() {
  // No row is announced as moved, so the selection stays at its positions instead of following the
  // records.
  if (shown_ > 0) emit dataChanged(index(0), index(shown_ - 1));
}

TVirtualListBox::TVirtualListBox(QWidget* parent) : QListView(parent), model_(new VirtualListBoxModel(this)) {
  setModel(model_);
  setItemDelegate(new ListBoxDelegate(this));
  // Lets the view take one row's size for all, which holds because RowHeight() does not depend on
  // the row.
  setUniformItemSizes(true);
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(InternalMove);
  setDropIndicatorShown(true);
  setDefaultDropAction(Qt::MoveAction);
}

int TVirtualListBox::RowHeight() const { return ItemHeight > 0 ? ItemHeight : QFontMetrics(font()).height(); }

QSize TVirtualListBox::sizeHint() const {
  const QSize s = QListView::sizeHint();
  // One row to spare: three records at 16 pixels ask for 64.
  return {s.width(), RowHeight() * (Count() + 1)};
}

int TVirtualListBox::AddItem(const std::string& caption, std::int32_t intID, const std::string& strID, bool enabled,
                             std::int32_t value) {
  // The values follow the field order of TVirtualListBoxItem, which differs from the parameter
  // order here.
  items_.push_back({value, strID, intID, caption, enabled});
  const int row = Count() - 1;
  model_->Appended();
  updateGeometry();
  return row;
}

bool TVirtualListBox::IsSelected(int row) const { return selectionModel()->isRowSelected(row, QModelIndex()); }

void TVirtualListBox::DeleteAllItems() {
  items_.clear();
  model_->Reset();
  updateGeometry();
  emit OnDeletionDone();
}

void TVirtualListBox::DeleteSelectedItems() {
  std::vector<bool> sel(items_.size());
  std::size_t count = 0;
  // Stores each flag and counts it in one step. The selection is read before anything moves, since
  // the model reset at the end clears it.
  for (int i = 0; i < Count(); ++i) count += (sel[static_cast<std::size_t>(i)] = IsSelected(i));
  if (count == 0) return;
  // With a callback set, even a full selection takes the long way, so that each record can be
  // refused.
  if (count == items_.size() && !OnDeleteItem) {
    DeleteAllItems();
    return;
  }
  std::vector<TVirtualListBoxItem> kept;
  for (int i = 0; i < Count(); ++i) {
    bool del = sel[static_cast<std::size_t>(i)];
    // del goes in as true and the callback may clear it. i is the row before the deletion,
    // whatever was removed above it.
    if (del && OnDeleteItem) OnDeleteItem(i, Item(i).IntID, Item(i).StrID, del);
    if (!del) kept.push_back(std::move(items_[static_cast<std::size_t>(i)]));
  }
  items_ = std::move(kept);
  model_->Reset();
  updateGeometry();
  // Emitted also when the callback kept every selected record.
  emit OnDeletionDone();
}

bool TVirtualListBox::Reorder(const TIntArray& newOrder) {
  if (newOrder.size() != items_.size()) return false;
  std::vector<bool> seen(items_.size(), false);
  for (std::int32_t i : newOrder) {
    // Equal length, indexes in range and no repeats together make a permutation, so no record can
    // be lost or doubled.
    if (i < 0 || i >= Count() || seen[static_cast<std::size_t>(i)]) return false;
    seen[static_cast<std::size_t>(i)] = true;
  }
  std::vector<TVirtualListBoxItem> r;
  r.reserve(items_.size());
  // With records A, B, C the order {2, 0, 1} gives C, A, B.
  for (std::int32_t i : newOrder) r.push_back(items_[static_cast<std::size_t>(i)]);
  items_ = std::move(r);
  model_->Changed();
  return true;
}

bool TVirtualListBox::SetItemOrder(TIntArray ids) {
  // Unknown IDs are dropped whatever the length: a stored order that names
  // one renamed entry keeps the rest of the user's order.
  ids.erase(std::remove_if(ids.begin(), ids.end(), [this](std::int32_t id) { return IndexOfIntID(id) < 0; }),
            ids.end());
  // With record IDs 1, 2, 3 and a request {3, 9}, the 9 is gone by now and 1 and 2 are appended:
  // {3, 1, 2}, which becomes the row order {2, 0, 1}.
  for (const auto& it : items_)
    if (std::find(ids.begin(), ids.end(), it.IntID) == ids.end()) ids.push_back(it.IntID);
  // A repeated ID makes the list too long ({3, 3} grows to four entries for three records);
  // records sharing an ID can make it too short.
  if (ids.size() != items_.size()) return false;
  TIntArray order;
  for (std::int32_t id : ids) order.push_back(IndexOfIntID(id));
  return Reorder(order);
}

TIntArray TVirtualListBox::GetItemIDs() const {
  TIntArray ids;
  for (const auto& it : items_) ids.push_back(it.IntID);
  return ids;
}

int TVirtualListBox::IndexOfIntID(std::int32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i).IntID == id) return i;
  return -1;
}

void TVirtualListBox::SetAllowItemRearranging(bool on) {
  allowRearranging_ = on;
  setDragEnabled(on);
}

void TVirtualListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && AllowDelKey) {
    DeleteSelectedItems();
    return;
  }
  QListView::keyPressEvent(event);
}

bool TVirtualListBox::AcceptsDrag(const QMimeData* mime) const {
  return allowRearranging_ && mime &&
         mime->data(QString::fromLatin1(kListBoxMime)) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void TVirtualListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptsDrag(event->mimeData())) return event->ignore();
  QListView::dragEnterEvent(event);
  // Set after the base handler, which may have ignored the event because of the row under the
  // pointer.
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void TVirtualListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptsDrag(event->mimeData())) return event->ignore();
  QListView::dragMoveEvent(event);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void TVirtualListBox::dropEvent(QDropEvent* event) {
  if (!AcceptsDrag(event->mimeData())) return event->ignore();
  const QModelIndex at = indexAt(event->position().toPoint());
  // The selected rows go in front of row r, or to the end when dropped below the rows. With A, B,
  // C, D and B dropped on D, before is {0, 2} and rest is {3}, so the order {0, 2, 1, 3} gives A,
  // C, B, D.
  const int r = at.isValid() ? at.row() : -1;
  TIntArray selected, before, rest;
  for (int i = 0; i < Count(); ++i) {
    if (IsSelected(i))
      selected.push_back(i);
    else if (r < 0 || i < r)
      before.push_back(i);
    else
      rest.push_back(i);
  }
  TIntArray order = before;
  order.insert(order.end(), selected.begin(), selected.end());
  order.insert(order.end(), rest.begin(), rest.end());
  event->setDropAction(Qt::MoveAction);
  event->accept();
  // The base dropEvent is not called, so the view's dragging state is ended here.
  setState(NoState);
  bool can = true;
  // The callback sees the complete new order while the records still stand in the old one.
  if (OnRearrangingInit) OnRearrangingInit(order, can);
  if (can && Reorder(order)) emit OnRearrangingDone();
}

void TVirtualListBox::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) viewport()->update();
}

}  // namespace qb
