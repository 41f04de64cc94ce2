#include "filelist/qt/filelistqtadapter.h"

#include <QTimer>
#include <algorithm>

#include "core/qtstrings.h"
#include "filelist/filelistviewlogic.h"

namespace qb {

namespace {

Qt::Alignment ToQt(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

TFileListQtAdapter::TFileListQtAdapter(TFileListModel& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), cells_(list) {
  rows_ = end_ = list_.AnnouncedRowCount();
  columns_ = CountColumns();
  list_.SetSink(this);
}

TFileListQtAdapter::~TFileListQtAdapter() {
  if (list_.Sink() == this) list_.SetSink(nullptr);
}

std::int32_t TFileListQtAdapter::ItemOfRow(int row) const {
  return RowToItemIndex(list_, removing_ ? removal_.OldRow(row, firstGone_) : row);
}

int TFileListQtAdapter::CountColumns() const {
  return static_cast<int>(list_.VisibleColumns().size());
}

// Asked for every cell painted and every hit test: the base versions ask
// rowCount and columnCount on each call. Rows never have children
// (ItemNeverHasChildren), which Qt's own views would otherwise look up.
QModelIndex TFileListQtAdapter::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rows_ || column >= columns_) return {};
  return createIndex(row, column);
}

bool TFileListQtAdapter::hasChildren(const QModelIndex& parent) const {
  return !parent.isValid() && rows_ > 0 && columns_ > 0;
}

int TFileListQtAdapter::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TFileListQtAdapter::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant TFileListQtAdapter::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) return {};
  // A sort's records are on their way (the loop turns while they move).
  if (list_.Entries().Moving()) return {};
  const std::int32_t item = ItemOfRow(index.row());
  if (item < 0) return {};
  const TFileListViewItem& it = list_.Items()[static_cast<std::size_t>(item)];
  switch (role) {
    case Qt::DisplayRole:
      // A name's bytes that are not UTF-8 read as the saved files write them.
      return ToQStringAsSaved(cells_.EntryCellText(item, index.column()));
    case Qt::DecorationRole:
      if (index.column() != 0 || !list_.Options().ShowFileIcons || !IconProvider ||
          it.IconIndex < 0)
        return {};
      return IconProvider(it.IconIndex);
    case Qt::CheckStateRole:
      if (index.column() != 0 || !list_.Options().Checkboxes) return {};
      return it.Checked ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
      const auto pos = static_cast<std::size_t>(index.column());
      if (pos >= list_.HeaderColumns().size()) return {};
      return QVariant::fromValue(ToQt(list_.HeaderColumns()[pos].Alignment));
    }
    default:
      return {};
  }
}

bool TFileListQtAdapter::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !list_.Options().Checkboxes || !index.isValid() ||
      index.column() != 0 || index.row() >= rows_)
    return false;
  const std::int32_t item = ItemOfRow(index.row());
  if (item < 0) return false;
  const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
  list_.ChangeEntry(item, [checked](TFileListViewItem& it) { it.Checked = checked; });
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TFileListQtAdapter::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this || index.row() >= rows_ || index.column() >= columns_)
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  if (index.column() == 0 && list_.Options().Checkboxes) f |= Qt::ItemIsUserCheckable;
  // Without it a press and move on selected rows selects instead of dragging.
  if (list_.Options().AllowItemRearranging) f |= Qt::ItemIsDragEnabled;
  return f;
}

QModelIndexList TFileListQtAdapter::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                          Qt::MatchFlags flags) const {
  const bool ours = role == Qt::DisplayRole && (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                    start.isValid() && start.model() == this && !start.parent().isValid() && hits != 0;
  if (!ours) return QAbstractTableModel::match(start, role, value, hits, flags);
  QModelIndexList found;
  // A sort's records are on their way: no row has a text now.
  if (list_.Entries().Moving() || removing_ || start.row() >= rows_) return found;
  const std::string prefix = value.toString().toStdString();
  TFileListRowSearch search;
  search.Prefix = prefix;
  search.Position = start.column();
  search.From = start.row();
  search.Wrap = flags.testFlag(Qt::MatchWrap);
  search.CaseSensitive = flags.testFlag(Qt::MatchCaseSensitive);
  search.Most = hits < 0 ? 0 : static_cast<std::size_t>(hits);
  for (std::int32_t row : RowsStartingWith(cells_, rows_, search)) found << index(row, start.column());
  return found;
}

QVariant TFileListQtAdapter::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
  const auto pos = static_cast<std::size_t>(section);
  if (pos >= list_.HeaderColumns().size()) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(list_.HeaderColumns()[pos].Caption);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(ToQt(list_.HeaderColumns()[pos].Alignment));
  return {};
}

void TFileListQtAdapter::rowsAboutToReset() {
  if (resetting_) return;
  resetting_ = true;
  beginResetModel();
}

void TFileListQtAdapter::rowsReset() {
  if (!resetting_) return;
  const bool wasPending = RowsPending();
  rows_ = end_ = list_.AnnouncedRowCount();
  columns_ = CountColumns();
  resetting_ = false;
  endResetModel();
  EmitCaughtUpIfDone(wasPending);
}

void TFileListQtAdapter::rowsAppended(std::int32_t first, std::int32_t last) {
  if (last < first || first != end_) {
    rowsAboutToReset();
    rowsReset();
    return;
  }
  end_ = last + 1;
  AnnounceRows();
}

// Told in steps, with a pause between them in which the view paints each
// step in a turn of its own. The view keeps nothing per row (TFlatRowsView);
// the steps keep the other listeners of rowsInserted (the selection model,
// persistent indexes) to one step's work per turn.
void TFileListQtAdapter::AnnounceRows() {
  if (resetting_) return;  // the reset's end takes every row
  InsertRowsUpTo(rows_ + std::min(end_ - rows_, kRowsPerTurn));
  if (rows_ < end_ && !stepPosted_) {
    stepPosted_ = true;
    QTimer::singleShot(kStepPauseMs, this, [this] {
      stepPosted_ = false;
      AnnounceRows();
    });
  }
}

void TFileListQtAdapter::AnnounceAllRows() {
  if (!resetting_) InsertRowsUpTo(end_);
}

void TFileListQtAdapter::InsertRowsUpTo(int end) {
  if (end <= rows_) return;
  beginInsertRows(QModelIndex(), rows_, end - 1);
  rows_ = end;
  endInsertRows();
  EmitCaughtUpIfDone(true);
}

void TFileListQtAdapter::EmitCaughtUpIfDone(bool wasPending) {
  if (wasPending && !RowsPending()) emit RowsCaughtUp();
}

void TFileListQtAdapter::invalidate() {
  // The next step's layout repaints every row in view; asked now, a view
  // would lay out all its rows to find the ones in view.
  if (RowsPending()) return;
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void TFileListQtAdapter::valuesRead() {
  if (RowsPending()) return;  // as invalidate: the next step's layout paints them
  emit ValuesRead();
}

void TFileListQtAdapter::headerChanged(std::uint32_t flags) {
  // A reset under way takes the new columns with it.
  if (resetting_) return;
  const int count = CountColumns();
  if ((flags & flvHeaderColumns) && count != columns_) {
    // Columns added or taken away at the end, every column's caption and
    // cells told below: the rows keep their selection and scroll position,
    // and a view lays none of them out again (a reset would, at a million
    // rows a noticeable wait).
    if (count > columns_) {
      beginInsertColumns(QModelIndex(), columns_, count - 1);
      columns_ = count;
      endInsertColumns();
    } else {
      beginRemoveColumns(QModelIndex(), count, columns_ - 1);
      columns_ = count;
      endRemoveColumns();
    }
  }
  if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
  invalidate();
}

void TFileListQtAdapter::rowsAboutToReorder() {
  // The new places cover every row: the views take the rest at once.
  AnnounceAllRows();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListQtAdapter::rowsReordered(const std::vector<std::int32_t>& oldRowToNewRow) {
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) {
    const auto r = static_cast<std::size_t>(i.row());
    const std::int32_t nr = r < oldRowToNewRow.size() ? oldRowToNewRow[r] : -1;
    to.push_back(nr >= 0 ? index(nr, i.column()) : QModelIndex());
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListQtAdapter::clearSelection() { emit ClearSelectionAsked(); }

void TFileListQtAdapter::rowsAboutToBeRemoved(const TRowRanges& ranges) {
  if (resetting_ || removing_) return;
  const bool wasPending = RowsPending();
  // Rows still on their way to the views are only taken off the steps.
  TRowRanges told;
  for (const TRowRange& r : ranges) {
    end_ -= r.Last - r.First + 1;
    if (r.First < rows_) told.push_back({r.First, std::min(r.Last, rows_ - 1)});
  }
  removal_ = TRowRemoval(std::move(told));
  const TRowRanges& runs = removal_.Ranges();
  firstGone_ = runs.size();
  removing_ = true;
  emit AboutToRemoveRows(removal_);
  if (runs.size() <= kRemovalRunsTold) {
    // The last run first: the runs above keep their numbers meanwhile.
    for (std::size_t j = runs.size(); j-- > 0;) {
      beginRemoveRows(QModelIndex(), runs[j].First, runs[j].Last);
      rows_ -= runs[j].Last - runs[j].First + 1;
      firstGone_ = j;
      endRemoveRows();
    }
  } else {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
      to.push_back(removal_.Removes(i.row()) ? QModelIndex() : createIndex(removal_.NewRow(i.row()), i.column()));
    rows_ -= removal_.Count();
    firstGone_ = 0;
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
  EmitCaughtUpIfDone(wasPending);
}

void TFileListQtAdapter::rowsRemoved() {
  if (!removing_) return;
  removing_ = false;
  emit RowsRemovedAt(removal_);
  removal_ = TRowRemoval();
}

}  // namespace qb
