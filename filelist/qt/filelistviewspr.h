// The file list the main window places: TFileListView with its texts from
// the global text table, its settings reached by the settings object, the
// file-list file, filter and columns dialogs installed, and menu items and
// buttons of the window bound to its commands.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "filelist/filelistsettings.h"
#include "filelist/qt/filelistview.h"

namespace qb {

class TFileListViewSpr : public TFileListView, public TSettingsFileList {
  Q_OBJECT
 public:
  explicit TFileListViewSpr(QWidget* parent = nullptr);

  // ---- Settings (the settings object's four calls) ----
  void SaveSettings(TDocINI& ini, const std::string& section, bool withColumnWidths,
                    bool onlyChanged) override;
  void LoadSettings(const TDocINI& ini, const std::string& section, bool defaultsIfMissing) override;
  void ResetSettings() override;
  // Applies SprTexts (nothing while it is empty); popup captions follow.
  void SetLanguage() override;

  // The header's widths by position.
  std::vector<std::int32_t> HeaderWidths() const;

  // Messages of the file-list commands (a failed export, names left out):
  // title and text. Empty: a message box.
  std::function<void(const std::string& title, const std::string& text)> OnMessage;

  // ---- Menu items and buttons of the window ----
  // Assigning binds the control's click to the command; the same control
  // again does nothing; null only clears the reference. A control bound
  // before keeps its binding; a deleted control is simply gone.
  void SetMenuItemRemoveAll(QAction* item) { Bind(menuRemoveAll_, item, &TFileListViewSpr::RemoveAll); }
  void SetMenuItemRemoveSelected(QAction* item) {
    Bind(menuRemoveSelected_, item, &TFileListViewSpr::RemoveSelected);
  }
  void SetMenuItemRemoveNotSelected(QAction* item) {
    Bind(menuRemoveNotSelected_, item, &TFileListViewSpr::RemoveNotSelected);
  }
  void SetMenuItemImport(QAction* item) {
    Bind(menuImport_, item, &TFileListViewSpr::ShowImportFileListDialog);
  }
  void SetMenuItemExport(QAction* item) {
    Bind(menuExport_, item, &TFileListViewSpr::ShowExportFileListDialog);
  }
  void SetMenuItemAddFiles(QAction* item) {
    Bind(menuAddFiles_, item, &TFileListViewSpr::ShowAddFilesDialog);
  }
  void SetMenuItemSearchFolder(QAction* item) {
    Bind(menuSearchFolder_, item, &TFileListViewSpr::ShowSearchFolderDialog);
  }
  void SetButtonAddFiles(QAbstractButton* b) { Bind(buttonAddFiles_, b, &TFileListViewSpr::ShowAddFilesDialog); }
  void SetButtonSearchFolder(QAbstractButton* b) {
    Bind(buttonSearchFolder_, b, &TFileListViewSpr::ShowSearchFolderDialog);
  }
  void SetButtonRemoveAll(QAbstractButton* b) { Bind(buttonRemoveAll_, b, &TFileListViewSpr::RemoveAll); }
  void SetButtonFilter(QAbstractButton* b) { Bind(buttonFilter_, b, &TFileListViewSpr::ShowFilterOptions); }
  QAbstractButton* ButtonFilter() const { return buttonFilter_; }

 private:
  using Command = void (TFileListView::*)();
  void Bind(QPointer<QAction>& slot, QAction* item, Command command);
  void Bind(QPointer<QAbstractButton>& slot, QAbstractButton* button, Command command);
  void Message(const std::string& title, const std::string& text);

  QPointer<QAction> menuRemoveAll_, menuRemoveSelected_, menuRemoveNotSelected_, menuImport_,
      menuExport_, menuAddFiles_, menuSearchFolder_;
  QPointer<QAbstractButton> buttonAddFiles_, buttonSearchFolder_, buttonRemoveAll_, buttonFilter_;
};

}  // namespace qb
