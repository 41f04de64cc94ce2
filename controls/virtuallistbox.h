// A list box over the owner's records (caption, IDs, value, enabled):
// disabled entries in grey, Delete with a per-entry veto, drag reordering
// with a veto on the new order, and ordering by a list of IDs (the export
// column order is kept this way).
#pragma once

#include <QAbstractListModel>
#include <QListView>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/types.h"
#include "core/basic.h"

namespace qb {

struct TVirtualListBoxItem {
  std::int32_t Value = 0;
  std::string StrID;
  std::int32_t IntID = 0;
  std::string Caption;
  bool Enabled = true;
};

class TVirtualListBox;

class VirtualListBoxModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit VirtualListBoxModel(TVirtualListBox* box);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  void Reset();
  void Changed();
  void Appended();

 private:
  TVirtualListBox* box_;
  int shown_ = 0;
};

class TVirtualListBox : public QListView {
  Q_OBJECT
 public:
  explicit TVirtualListBox(QWidget* parent = nullptr);

  int AddItem(const std::string& caption, std::int32_t intID, const std::string& strID, bool enabled,
              std::int32_t value);
  void DeleteSelectedItems();
  void DeleteAllItems();
  // newOrder[k] is the old index of the record going to position k; false
  // and no change unless it is a permutation of all records.
  bool Reorder(const TIntArray& newOrder);
  // Unknown IDs are dropped, missing records follow in their present order;
  // false and no change for a duplicated ID.
  bool SetItemOrder(TIntArray ids);
  TIntArray GetItemIDs() const;
  int IndexOfIntID(std::int32_t id) const;
  int Count() const { return static_cast<int>(items_.size()); }
  const TVirtualListBoxItem& Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  bool IsSelected(int row) const;

  bool AllowDelKey = true;
  bool AllowItemRearranging() const { return allowRearranging_; }
  void SetAllowItemRearranging(bool on);
  void SetMultiSelect(bool on) { setSelectionMode(on ? ExtendedSelection : SingleSelection); }
  // 0: the text height.
  int ItemHeight = 0;
  TColor ColorHighlight = clHighlight;
  TColor ColorFontEnabled = clBlack;
  TColor ColorFontDisabled = 0x808080;

  std::function<void(int itemIndex, std::int32_t intID, const std::string& strID, bool& canDelete)> OnDeleteItem;
  std::function<void(const TIntArray& newOrder, bool& canRearrange)> OnRearrangingInit;

  QSize sizeHint() const override;
  int RowHeight() const;

 signals:
  void OnDeletionDone();
  void OnRearrangingDone();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class VirtualListBoxModel;
  bool AcceptsDrag(const QMimeData* mime) const;
  std::vector<TVirtualListBoxItem> items_;
  VirtualListBoxModel* model_;
  bool allowRearranging_ = true;
};

}  // namespace qb
