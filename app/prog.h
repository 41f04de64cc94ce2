// The main window: the file list with its include boxes, the preview of the
// chosen storage format below it, the format combo and the save, print and
// clipboard commands. Everything the user gathers lives in the list; the
// window keeps four fields of its own.
#pragma once

#include <QMainWindow>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/formatsettings.h"
#include "filelist/filelistmodel.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTableWidget;

namespace qb {

class TAdvancedMemo;
class TComboBoxSpr;
class TFileListTableModel;
class TImageScrollBox;
class TSettingsContainer;

// The dialogs the window shows, replaceable so that a test drives every
// command without a modal dialog.
struct TProgDialogs {
  // The chosen path, or "" when nothing is to be written (cancelled or
  // overwrite declined).
  std::function<std::string(const std::string& proposedName, const std::string& extension,
                            const std::string& initialDir, bool askOverwrite)>
      SaveFile;
  std::function<void(const std::string& text)> ShowError;
  std::function<bool(const std::string& text)> AskYesNo;
  // True when the user confirmed the print dialog for printer.
  std::function<bool(QPrinter& printer)> PrintSetup;
  std::function<void(const std::string& path)> OpenDocument;
};
TProgDialogs StandardProgDialogs(QWidget* parent);

// The image and print previews draw at most this many rows (about 10,000 px
// high); saving and printing render the whole list.
inline constexpr std::int32_t kPreviewImageRowCap = 500;

class Tprog : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tprog(QWidget* parent = nullptr);
  ~Tprog() override;

  // ---- The four fields -------------------------------------------------------
  std::int32_t StorageFormat = 0;
  bool ShowPreview = true;
  bool FormReady = false;
  std::string InitialDirSave;
  int Language = 0;  // the language number the captions show

  TProgDialogs Dialogs;
  // Counts preview builds (tests check none runs before FormReady).
  std::int32_t PreviewBuilds = 0;

  TFileListModel& List() { return *list_; }
  void FormCreate();
  void SetCaptions(int language);
  void RefreshFileCount();
  void SetStorageFormat(std::int32_t format);
  void CreatePreview();
  // The format box's selection: switch the format, then rebuild the preview.
  void cb_storageformatSelectionChange(const QString& id, std::int32_t intId);
  // Follows the preview side of the splitter: a collapsed preview is not built.
  void RefreshShowPreview();

  // Paths from the command line or a drop, added and shown at once.
  void AddPaths(const TStrArray& paths);

  bool CheckBeforeOutput();
  void bt_saveClick();
  void m_printClick();
  void bt_clipbrdClick();

  // The export pages' encoding and preview font of a storage format (unset:
  // UTF-8 without a mark, the monospace default font).
  std::function<TTextFileEncoding(std::int32_t format)> ExportEncoding;
  std::function<TPreviewFontSetting(std::int32_t format)> PreviewFont;
  // Rows the image preview shows, and the rows there are.
  std::int32_t PreviewImageRows = 0;
  std::int32_t PreviewImageTotalRows = 0;

  // Components (named as the design names them; public for the tests).
  QTableView* lv_files = nullptr;
  QSplitter* sp_files_preview = nullptr;
  TAdvancedMemo* memo_preview = nullptr;
  QTableWidget* grid_preview = nullptr;
  TImageScrollBox* imagescrollbox_preview = nullptr;
  TSettingsContainer* SC = nullptr;
  TComboBoxSpr* cb_storageformat = nullptr;
  QCheckBox* cb_files = nullptr;
  QCheckBox* cb_folders = nullptr;
  QCheckBox* cb_openfileaftercreation = nullptr;
  QPushButton* bt_save = nullptr;
  QPushButton* bt_clipbrd = nullptr;
  QLabel* la_files_caption = nullptr;  // the caption of the file side
  QLabel* la_preview_caption = nullptr;
  QLabel* la_files_desc = nullptr;
  QLabel* la_storageformat = nullptr;
  QLabel* la_include = nullptr;
  QLabel* la_columns = nullptr;
  QWidget* pa_status = nullptr;
  QLabel* la_status = nullptr;
  QProgressBar* pb_status = nullptr;
  QAction* m_save = nullptr;
  QAction* m_print = nullptr;
  QAction* m_clipbrd = nullptr;
  QAction* m_exit = nullptr;
  QMenu* m_file = nullptr;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildComponents();
  void BuildMenu();
  void RefreshColumns();
  void RefreshFileFolderOption();
  void CreatePreviewImg(bool printLayout);
  void CreatePreviewSpreadSheet();
  void AfterListChange();
  std::string TextOf(std::int32_t format) const;
  // Writes through the format's writer; false with a reason on failure.
  bool WriteFormat(std::int32_t format, const std::string& path, std::string& error);
  void SaveFormat(std::int32_t format);
  void PrintList();
  void ApplyMemoFont(std::int32_t format);

  std::unique_ptr<TFileListModel> list_;
  TFileListTableModel* tableModel_ = nullptr;
  QMenu* m_view_ = nullptr;
  QAction* m_addfiles_ = nullptr;
  QAction* m_searchdir_ = nullptr;
  QAction* m_removeall_ = nullptr;
  QPushButton* bt_addfiles_ = nullptr;
  QPushButton* bt_searchdir_ = nullptr;
  QPushButton* bt_removeall_ = nullptr;
};

}  // namespace qb
