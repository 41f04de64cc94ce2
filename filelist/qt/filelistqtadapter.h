// The Qt adapter over the window-independent file list (a
// QAbstractTableModel for Qt's views; "model" in this code means
// TFileListModel): rows and texts come from the list and its cell texts on
// request, nothing is kept per cell. The list's view-sink calls become
// Qt's model signals.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>

#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistports.h"

namespace qb {

class TFileListQtAdapter : public QAbstractTableModel, public TFileListViewSink {
  Q_OBJECT

 public:
  // Installs itself as the list's sink; the list must outlive the model.
  explicit TFileListQtAdapter(TFileListModel& list, QObject* parent = nullptr);
  ~TFileListQtAdapter() override;

  // The icon of an icon index (the view binds its icon list); none: no icon.
  std::function<QIcon(std::int32_t iconIndex)> IconProvider;

  TFileListCellTexts& CellTexts() { return cells_; }

  // Rows the list has announced that the views are still being told of:
  // a long appending reaches them a step per turn of the event loop.
  bool RowsPending() const { return rows_ < end_; }
  // Rows told to the views in one turn.
  static constexpr int kRowsPerTurn = 65'536;
  static constexpr int kStepPauseMs = 10;
  // Tells the views every announced row now (a command that must reach
  // every entry, as Select All).
  void AnnounceAllRows();
  // A removal of more runs than this is told as one change of the layout
  // (the persistent indexes moved, the removed ones invalid): each run told
  // on its own costs the views and the selection model a pass, and half a
  // million runs held the window for seconds.
  static constexpr std::size_t kRemovalRunsTold = 2'048;

 signals:
  // The views have been told of every announced row (a long appending's
  // last step, or a reset).
  void RowsCaughtUp();
  // A removal of the rows told to the views: before the first of Qt's
  // signals for it, and after the last, once the entries are gone.
  void AboutToRemoveRows(const TRowRemoval& removal);
  void RowsRemovedAt(const TRowRemoval& removal);
  // The list's removal clears the selection (before it tells the rows).
  void ClearSelectionAsked();
  // A reader handed over values: the views draw again the rows in view
  // whose texts changed (most hand-overs change none of them).
  void ValuesRead();

 public:

  // index, hasChildren and flags answer without asking the row and column
  // counts again: a view lays out asks them for every row (see the source).
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Type-ahead (a view's keyboardSearch) asks this for the rows whose text
  // begins with what was typed: answered over the list's texts, without a
  // QVariant and a QString per row.
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                        Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

  // TFileListViewSink
  void rowsAboutToReset() override;
  void rowsReset() override;
  void rowsAppended(std::int32_t first, std::int32_t last) override;
  void invalidate() override;
  void valuesRead() override;
  void headerChanged(std::uint32_t flags) override;
  void rowsAboutToReorder() override;
  void rowsReordered(const std::vector<std::int32_t>& oldRowToNewRow) override;
  void clearSelection() override;
  void rowsAboutToBeRemoved(const TRowRanges& ranges) override;
  void rowsRemoved() override;

 private:
  int CountColumns() const;
  // The entry a told row shows; in a removal under way the rows are those
  // the views have been told so far, and the list still the old one.
  std::int32_t ItemOfRow(int row) const;
  void AnnounceRows();
  void InsertRowsUpTo(int end);
  void EmitCaughtUpIfDone(bool wasPending);

  TFileListModel& list_;
  TFileListCellTexts cells_;
  int rows_ = 0;     // the row count the views were told
  int end_ = 0;      // the list's announced rows, which rows_ follows
  bool stepPosted_ = false;
  int columns_ = 0;  // the columns as last announced
  bool resetting_ = false;
  // A removal under way: its runs of told rows, the first run already told
  // gone (the runs are told last first).
  bool removing_ = false;
  TRowRemoval removal_;
  std::size_t firstGone_ = 0;
};

}  // namespace qb
