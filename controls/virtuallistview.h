// A report list over VirtualListData: the model asks the data for the
// cells Qt shows, so a million rows cost one array entry each. Check boxes,
// formats, in-place editing, header sorting and drag rearranging.
#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/flatrowsview.h"
#include "controls/imagelist.h"
#include "controls/virtuallistdata.h"

class QComboBox;
class QLineEdit;

namespace qb {

class TVirtualListView;

// The table model over the view's data; it stores nothing itself. Inside an
// update bracket it keeps showing the row count it last announced.
class VirtualListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit VirtualListModel(TVirtualListView* view);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The delegate asks for every role of a cell in one call.
  void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

  // Calls of data() and multiData() since the last reset of the counter (for tests and
  // benchmarks of the repaint cost).
  std::uint64_t DataCalls() const { return dataCalls_; }
  void ResetDataCalls() { dataCalls_ = 0; }

  // Change notifications from the view.
  void Reset();
  void RowsAppended();
  void RowChanged(int row);
  // Same rows in a new order.
  void Relayout();
  void HeaderChanged();
  void SetSuspended(bool on);

 private:
  QVariant Value(const QModelIndex& index, int role) const;
  TVirtualListView* view_;
  int shownRows_ = 0;
  int shownColumns_ = 0;
  bool suspended_ = false;
  bool pendingReset_ = false;
  mutable std::uint64_t dataCalls_ = 0;
};

class TVirtualListView : public TFlatRowsView {
  Q_OBJECT
 public:
  explicit TVirtualListView(QWidget* parent = nullptr);
  ~TVirtualListView() override;

  VirtualListData& Data() { return data_; }
  const VirtualListData& Data() const { return data_; }
  VirtualListModel* Model() const { return model_; }

  // ---- Columns ----
  int AddColumn(TVirtualListViewColumnType type, int cellIndex, const std::string& caption, int width, int tag = 0,
                TAlignment alignment = taLeftJustify, TVirtualListViewEditType editType = vlvEditNone,
                TVirtualListViewFormatType formatType = vlvFormatDefault, const TStrArray& options = {});
  void SetColumnCaption(TVirtualListViewColumnType type, int cellIndex, const std::string& caption);
  void ClearAll();

  // ---- Rows ----
  // -1 and nothing added when more cells are given than the list has.
  int AddItem(std::int32_t id, InsertPos pos, const TStrArray& strs, const TInt64Array& ints = {});
  int AddItemEx(std::int32_t id, std::int32_t data, const TStrArray& strs, const TInt64Array& ints,
                InsertPos pos = InsertPos::End);
  int AddItemTexts(bool checked, std::int32_t id, const TStrArray& texts);
  bool SetItem(int index, const TStrArray& strs, const TInt64Array& ints = {});
  int SetItemByID(std::int32_t id, bool addIfMissing, const TStrArray& strs, const TInt64Array& ints = {});
  void DeleteSelectedItems();
  void DeleteNotSelectedItems();
  void DeleteAllItems();
  void ClearItems();
  int GetItemCount() const { return data_.Count(); }
  int IndexOfID(std::int32_t id) const { return data_.IndexOfID(id); }
  std::int32_t GetNextFreeItemID(std::int32_t start) const { return data_.GetNextFreeItemID(start); }
  bool HasSelectedItems() const;
  bool IsRowSelected(int row) const;
  void SelectRow(int row, bool extend = false);
  std::string GetCellText(int row, int listColumn) const { return data_.GetCellText(row, listColumn); }
  bool SetCellText(int row, int listColumn, const std::string& text);
  // Call after changing rows through Data() directly.
  void RowsChanged();
  // Counted; the last EndUpdate tells the view once.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updating_ > 0; }

  // ---- Properties ----
  int ItemLimit() const { return itemLimit_; }
  // Cuts the rows to the limit. 0 REMOVES EVERY ROW; it does not mean "no
  // limit".
  void SetItemLimit(int limit);
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool on);
  const TImageList& CheckImages() const { return checkImages_; }
  bool CheckboxViaRow = false;
  bool AllowDelKey = true;
  bool AllowSortingColumnHeaders = true;
  bool AllowDublicates = false;
  bool DefaultDraw = false;
  bool SortStable = true;
  TColor ColorHighlight = clHighlight;
  bool AllowItemRearranging() const { return allowRearranging_; }
  void SetAllowItemRearranging(bool on);
  bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
  void SetMultiSelect(bool on);
  bool ColumnAutoSize() const { return autoSize_; }
  void SetColumnAutoSize(bool on);

  // ---- Editing ----
  TVirtualListViewCellInfo GetCellInfoAt(QPoint viewportPos) const;
  TVirtualListViewCellInfo NextRowCell(const TVirtualListViewCellInfo& c) const;
  TVirtualListViewCellInfo NextColumnCell(const TVirtualListViewCellInfo& c) const;
  TVirtualListViewCellInfo PreviousColumnCell(const TVirtualListViewCellInfo& c) const;
  TVirtualListViewCellInfo FirstCellOfRow(int row) const;
  TVirtualListViewCellInfo LastCellOfRow(int row) const;
  QRect GetCellRect(int row, int listColumn, bool scrollFirst);
  void StartCellEdit(const TVirtualListViewCellInfo& cell);
  void EndCellEdit();
  void CancelCellEdit();
  bool Editing() const { return editing_; }
  QWidget* Editor() const;

  // ---- Sorting, tables ----
  void SortByColumn(TVirtualListViewColumnType type, int cellIndex, bool descending);
  void SortAscending(TVirtualListViewColumnType type, int cellIndex) { SortByColumn(type, cellIndex, false); }
  void SortDescending(TVirtualListViewColumnType type, int cellIndex) { SortByColumn(type, cellIndex, true); }
  bool NextSortAscending() const { return sortAscending_; }
  TStrArray2D SaveToStrArray2D(bool withIDs, bool withChecked, bool withHeader) const {
    return data_.SaveToStrArray2D(withIDs, withChecked, withHeader);
  }
  void LoadFromStrArray2D(bool withIDs, bool withChecked, const TStrArray2D& table, bool clearFirst);

  // ---- Veto and in-out events ----
  std::function<void(int index, std::int32_t id, bool& canDelete, bool& applyToAll)> OnDeleteItem;
  std::function<void(const TVirtualListViewCellInfo& cell, int index, std::int32_t id, std::string& value,
                     bool& canChange, bool& showEditInput)>
      OnCellChangeInit;
  std::function<void(const TVirtualListViewCellInfo& cell, int index, std::int32_t id,
                     const std::string& oldContent, const std::string& newContent, bool& canChange)>
      OnCellChange;
  TVirtualListFetchDynamic OnFetchDynamicStrColumnContent;

 signals:
  void OnSelectVirtualListItem(int index, std::int32_t id, bool selected);
  void OnCellChangeDone();
  void OnDeletionDone();
  void OnAddingDone(const std::vector<int>& recentlyAdded);
  void OnReplacingDone(int index);
  void OnRearrangingDone();
  void OnSortingDone();
  void OnCheckItem(int index, std::int32_t id, bool checked);
  void OnCopy();
  void OnPaste();
  void OnChange();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void updateGeometries() override;
  void changeEvent(QEvent* event) override;

 private:
  friend class VirtualListModel;
  void Added(int index);
  // OnSelectVirtualListItem for every row whose state changed.
  void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  // For clears after the rows changed under the selection: its row numbers
  // no longer name the rows the owner knew.
  void ClearSelectionQuietly();
  void DeleteRows(bool notSelected);
  std::vector<bool> SelectionFlags() const;
  void ColumnClick(int section);
  void ApplyAutoWidths();
  void PlaceEditor();
  QRect EditorRect(int row, int listColumn) const;
  void ApplyHeader();
  bool AcceptsDrag(const QMimeData* mime) const;
  TVirtualListViewCellInfo EditableCell(int row, int fromColumn, int step, bool wrap) const;

  VirtualListData data_;
  VirtualListModel* model_;
  TImageList checkImages_{14, 14};
  int itemLimit_ = 0;
  int updating_ = 0;
  bool checkboxes_ = false;
  bool allowRearranging_ = true;
  bool autoSize_ = false;
  bool sortAscending_ = true;
  bool editing_ = false;
  bool quietSelection_ = false;
  TVirtualListViewCellInfo current_;
  QPointer<QLineEdit> edit_;
  QPointer<QComboBox> combo_;
};

}  // namespace qb
