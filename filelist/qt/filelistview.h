// The file list's view: report-style rows (TFlatRowsView, nothing kept per
// row) over TFileListQtAdapter. It keeps nothing of the list (the adapter asks
// the list for every cell); it owns the window-independent TFileListModel,
// the reading-out control with its threads, the icons, the check images
// and the popup menu, and carries the list's input, commands, drops and
// in-place editor. GUI thread only.
#pragma once

#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/flatrowsview.h"
#include "controls/imagelist.h"
#include "controls/sysicons.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/filelistviewlogic.h"
#include "filelist/qt/filelistqtadapter.h"

class QComboBox;
class QLineEdit;
class QAction;
class QMimeData;
class QDrag;

namespace qb {

// The text a cell shows: in a right-to-left view a text that does not
// begin right-to-left ("26 Byte", paths, dates) keeps its own order, the
// cell's alignment still follows the view. Only painting; the list's texts
// and exports are untouched.
QString FileListCellDisplayText(const QString& text, Qt::LayoutDirection direction);

// Open and properties of the desktop; tests replace it.
class TFileListShell {
 public:
  virtual ~TFileListShell() = default;
  // OpenFileWithDefaultProgram; the main window puts in its watched opener,
  // which says a failure itself.
  virtual bool Open(const std::string& path);
  // The file manager's properties; false when the call could not be sent.
  virtual bool Properties(const std::string& path);
  // Asked before opening a desktop entry or a program; true: open.
  virtual bool ConfirmRun(const std::string& path, const std::string& title, const std::string& text);
  // The message shown when no file manager takes the properties call.
  virtual void Inform(const std::string& title, const std::string& text);
  virtual void Error(const std::string& title, const std::string& text);
};

class TFileListView : public TFlatRowsView {
  Q_OBJECT

 public:
  explicit TFileListView(QWidget* parent = nullptr);
  // Cancels and joins every reader pass before the list goes; results
  // posted to it are dropped.
  ~TFileListView() override;

  TFileListModel& List() { return *list_; }
  const TFileListModel& List() const { return *list_; }
  TFileListQtAdapter& QtAdapter() { return *adapter_; }
  TFileListReadingOut& ReadingOut() { return *reading_; }
  TSysIconsImageList& SystemIcons() { return *sysIcons_; }
  TImageList& CheckBoxImages() { return checkBoxImages_; }
  // Null: the desktop's. Not owned.
  void SetShell(TFileListShell* shell) { shell_ = shell; }

  // After the window set the list's properties: remembers the ReadOut
  // flags as loaded and switches the categories the columns need on.
  void finishSetup();
  void ClearAll();
  void DisableThreads() { qb::DisableThreads(*list_); }

  // ---- Setters with effects ------------------------------------------------
  void SetShowFileIcons(bool value);
  void SetFileLimit(std::int32_t value);
  void SetCheckboxes(bool value);
  void SetColumnAutoSize(bool value);
  void SetShowStandardPopUpMenu(bool value);
  void SetAllowItemRearranging(bool value);
  void SetFilterOn(bool value);

  // ---- Rows ------------------------------------------------------------
  // One flag per announced row.
  std::vector<bool> SelectedRows() const;
  std::int32_t SelectedRowCount() const;
  // The header's sort toggle, shared by every column.
  bool NextHeaderSortAscending = true;
  // Sorts by the visible column as a header click does.
  void ColumnClicked(int position);
  // The header's arrow on the sorted column.
  void ShowSortIndicator(int position, bool descending);
  // The drop of the selected rows onto row (-1: the end), as the drop
  // event does.
  bool DropSelectedRowsAt(std::int32_t row);

  // ---- Commands --------------------------------------------------------
  void OpenSelected();
  void OpenContainingFolders();
  void ShowSelectedProperties();
  void ShowEntryProperties(std::int32_t index);
  void CopySelectedToClipboard();
  void RemoveSelected();
  void RemoveNotSelected();
  void RemoveAll();
  void RemoveNonexistent();
  void RemoveByStatus(std::int32_t status, bool sameStatus);
  void ShowAddFilesDialog();
  void ShowSearchFolderDialog();
  void ShowExportFileListDialog();
  void ShowImportFileListDialog();
  void ShowFilterOptions();
  void ShowColumnsDialog();
  // After the filter options changed, by UpdateFileListAfterFilterChange.
  void ApplyFilterChange();
  void AskRemoveNotMatching();
  bool IsReadingOutDone() const { return qb::IsReadingOutDone(*list_); }
  std::int32_t GetItemCount() const { return list_->GetItemCount(); }
  // The current (or first) selected row's entry; false when none.
  bool GetSelectedItemInfo(std::string& path, std::int32_t& id, std::int32_t& index) const;

  // Dialogs and writers other code builds (the file-list file, the filter
  // options and columns dialogs); empty: the command does nothing.
  std::function<void(TFileListView& view, const std::string& path)> ExportFileListHook;
  // Set to ImportFileLists by the constructor.
  std::function<void(TFileListView& view, const TStrArray& paths)> ImportFileListsHook;
  // Shows the filter options dialog; true when it ended with OK (the
  // options then hold the new values).
  std::function<bool(TFileListView& view)> FilterOptionsDialogHook;
  std::function<void(TFileListView& view)> ColumnsDialogHook;
  // The folder dialog's result for tests (empty: the real dialog). Returns
  // false for cancel, else the chosen folders.
  std::function<bool(TFileListView& view, TStrArray& folders)> SearchFolderDialogHook;

  // ---- Popup menu ------------------------------------------------------
  std::vector<TFileListViewPopUpCustomItemRec> PopUpCustomItems;
  QMenu* StandardPopUpMenu() const { return popup_; }
  void BuildPopUpMenu();
  void SetPopUpMenuCaptions();
  // Sets what the menu shows now (the menu's aboutToShow).
  void PopUpMenuOpening();
  void PopUpMenuClick(std::int32_t tag);

  // ---- In-place editor -------------------------------------------------
  TFileListViewCellInfo GetCellAt(const QPoint& viewportPos) const;
  void OpenCellEditor(const TFileListViewCellInfo& cell);
  void CommitCellEdit();
  void CloseCellEditor();
  bool EditorOpen() const { return editorOpen_; }
  const TFileListViewCellInfo& EditCell() const { return editCell_; }
  QWidget* EditorWidget() const;
  // The check-mark zone of column 0 in viewport coordinates for a row.
  QRect CheckRect(int row) const;

  // ---- Events (the list's own are on List()) -----------------------------
  std::function<void(std::int32_t row, bool selected, std::int32_t index, std::int32_t id,
                     const std::string& path)>
      OnSelectFileListItem;
  std::function<void(std::int32_t row, bool checked, std::int32_t index, std::int32_t id,
                     const std::string& path)>
      OnCheckItem;
  std::function<void(std::int32_t row, std::int32_t index, std::int32_t id, const std::string& path)>
      OnDblClickItem;
  std::function<void(std::int32_t popUpItemId, std::int32_t row, std::int32_t index, std::int32_t id,
                     const std::string& path)>
      OnPopUpClick;
  std::function<void()> OnRearrangingDone;
  std::function<void(const TFileListViewCellInfo& cell, std::int32_t index, std::int32_t id,
                     std::string& value, bool& canChange, bool& showEditInput)>
      OnCellChangeInit;
  std::function<void(const TFileListViewCellInfo& cell, std::int32_t index, std::int32_t id,
                     const std::string& oldContent, const std::string& newContent, bool& canChange)>
      OnCellChange;
  std::function<void()> OnCellChangeDone;
  std::function<void()> OnReadingOutDone;
  std::function<void(std::int32_t fileCurrent, std::int32_t fileCount,
                     const TFileListViewReadingOutStatusInfoArray& status)>
      OnReadingOutStatus;
  std::function<std::string(std::int32_t index, std::int32_t fetchId, const std::string& path,
                            std::int32_t& id)>
      OnFetchDynamicColumnContent;
  // After each layout of the rows (after rows change it comes in a turn of
  // its own; it costs the rows in view, not the list's length).
  std::function<void()> OnItemsLaidOut;

  // Mime type of the view's own row drags.
  static const char* RowsMimeType();
  // What this view's row drags carry under RowsMimeType.
  QByteArray DragToken() const;

  void doItemsLayout() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  void SyncHeader();
  // After a change of the column set: the arrow on the sorted column (or
  // none when it went), every selected row selected in every column.
  void FollowColumnChange();
  void SelectNewColumns();
  void OpenEntry(std::int32_t index);
  // One message for the paths of one action that did not answer in time.
  void SayNotResponding(const TStrArray& paths);
  bool AcceptsDrag(const QDropEvent* event) const;
  void SetDragPicture(QDrag& drag, const std::vector<bool>& selected, std::int32_t dragged) const;
  void RelaySelection(const QItemSelection& range, bool selected, int& budget);
  // Around a removal of rows: the selected rows that stay stay selected,
  // a current row that goes passes to the row after it (or the last), and
  // the scroll position stays. Neither relays a selection change.
  void KeepAcrossRemoval(const TRowRemoval& removal);
  void FollowRemoval(const TRowRemoval& removal);

  std::unique_ptr<TFileListModel> list_;
  std::unique_ptr<TSysIconsImageList> sysIcons_;
  std::unique_ptr<TFileListViewIconSource> iconSource_;
  TImageList checkBoxImages_;
  std::vector<QIcon> iconCache_;  // by system icon index
  TFileListQtAdapter* adapter_ = nullptr;
  std::unique_ptr<TFileListReadingOut> reading_;
  TFileListShell defaultShell_;
  TFileListShell* shell_ = nullptr;
  QPointer<QMenu> popup_;  // parented to the view; may be taken away
  std::vector<QAction*> popupActions_;  // top-level, by menu order
  QMenu* statusMenus_[2] = {nullptr, nullptr};
  bool editorOpen_ = false;
  TFileListViewCellInfo editCell_;
  QPointer<QLineEdit> editorEdit_;
  QPointer<QComboBox> editorCombo_;
  QPoint pressPos_;  // of the last press in the viewport: where a drag took the rows
  bool syncingHeader_ = false;
  bool resettingRows_ = false;  // between the model's reset signals
  bool relayingSelection_ = true;  // false: selection changes are not relayed
  // What a removal under way keeps: the selected runs of rows and the
  // current row as they were, and whether the current row goes.
  struct TKeptAcrossRemoval {
    std::vector<std::pair<int, int>> Selected;
    int CurrentRow = -1;
    int CurrentColumn = 0;
    bool CurrentGoes = false;
  } kept_;
  // The column the arrow names (flvColNone: none).
  TFileListViewColumnType sortedType_ = flvColNone;
  std::int32_t sortedCustom_ = 0;

  TFileListShell& Shell() { return shell_ ? *shell_ : defaultShell_; }
};

}  // namespace qb
