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

 signals:
  // The views have been told of every announced row (a long appending's
  // last step, or a reset).
  void RowsCaughtUp();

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

  // TFileListViewSink
  void rowsAboutToReset() override;
  void rowsReset() override;
  void rowsAppended(std::int32_t first, std::int32_t last) override;
  void invalidate() override;
  void headerChanged(std::uint32_t flags) override;
  void rowsAboutToReorder() override;
  void rowsReordered(const std::vector<std::int32_t>& oldRowToNewRow) override;

 private:
  int CountColumns() const;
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
};

}  // namespace qb
