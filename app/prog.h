// The main window: the file list with its include boxes, the preview of the
// chosen storage format below it, the format combo and the save, print and
// clipboard commands. Everything the user gathers lives in the list; the
// window keeps four fields of its own.
#pragma once

#include <QMainWindow>
#include <QIcon>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/formatsettings.h"
#include "filelist/export/exportcolumns.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreaderthreads.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;

namespace qb {

class TLinesView;
class TLongWork;
class TApplySettings;
class TCollapsiblePanel;
class TCollapsibleSplitterPanel;
class TCollapsibleSplitterPanelSide;
class TSplitterPanel;
class TComboBoxSpr;
class TConfigSaver;
class TOrlProgObj;
class TProgObjMainWindow;
class TSettingsQtBridge;
class TSheetPreviewModel;
class TSettingsDeclarer;
class TFileListShell;
class TFileListViewSpr;
class TImageScrollBox;
struct FormatSettings;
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
  // A save that succeeded with a loss the user should know of.
  std::function<void(const std::string& text)> ShowWarning;
  std::function<bool(const std::string& text)> AskYesNo;
  // True when the user confirmed the print dialog for printer.
  std::function<bool(QPrinter& printer)> PrintSetup;
  // Hands path to the desktop and returns at once; failed runs once, later
  // or at once, when nothing opens it (the window then says so).
  std::function<void(const std::string& path, const std::function<void()>& failed)> OpenDocument;
};
TProgDialogs StandardProgDialogs(QWidget* parent);
// Qt's print dialog without what would ask the file system on the GUI
// thread: the output file's completer and browse button go, and the check
// on Print (folder, overwrite) is asked on a worker. True when confirmed.
bool ExecPrintDialog(QPrinter& printer, QWidget* parent);

// The program's icon in the sizes the desktop asks for (16 to 256).
QIcon ProgramIcon();

// The image and print previews draw at most this many rows (about 10,000 px
// high); saving and printing render the whole list. The text previews show
// every row, each line made from the list when it is drawn
// (filelist/export/textlines.h).
inline constexpr std::int32_t kPreviewImageRowCap = 500;

class Tprog : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tprog(QWidget* parent = nullptr);
  ~Tprog() override;

  // The command line the start-up reads; empty: the process's own (tests
  // set it before creating a window).
  static inline std::function<TStrArray()> CommandLineHook;
  // Where the installed README would be; unset, share/doc/quillbox beside
  // the program's folder (tests set it).
  static inline std::function<std::string()> HelpFileHook;
  // The splash screen at start (the window tests turn it off).
  static inline bool SplashAtStart = true;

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

  // ---- Relays of the program object and the settings panel ------------------
  void SPOpenFiles(const TStrArray& files, const TStrArray& folders);
  void SPLanguageChange(std::int32_t language);
  void SPSettingsLoad(TConfigSaver& settings);
  void SPSettingsSave(TConfigSaver& settings);
  void SPSettingsReset();
  void SPSettingsCustomInputChange(std::int32_t controlID, const std::string& newValue,
                                   std::int32_t newValueInt);
  void SCTabActivationChange(std::int32_t tabID, bool newState);
  void SCCustomTabValueChange(std::int32_t controlID, const std::string& newValue,
                              std::int32_t newValueInt, double newValueDouble);
  // Every option of the panel and the settings pages into the list.
  void ApplySettings();
  // Exported and visible columns, the reading categories and the preview.
  void RefreshColumns();

  // ---- Events of the window, the list and the preview side ------------------
  void FormDropFiles(TStrArray paths);
  void lv_filesAddingDone();
  void lv_filesDeletionDone();
  void lv_filesSortingDone();
  void lv_filesRearrangingDone();
  void lv_filesReadingOutDone();
  // fs: the number format of the per-cent figure (the system's by default).
  void lv_filesReadingOutStatus(std::int32_t fileCurrent, std::int32_t fileCount,
                                const TFileListViewReadingOutStatusInfoArray& status);
  void lv_filesReadingOutStatus(std::int32_t fileCurrent, std::int32_t fileCount,
                                const TFileListViewReadingOutStatusInfoArray& status,
                                const FormatSettings& fs);
  void sp_files_previewChange();
  // Asks for one preview build in the next turn of the event loop; several
  // requests in one turn give one build.
  void RequestPreview();
  // Builds a requested preview now (tests, and before anything reads it).
  void FlushPreview();
  bool PreviewPending() const;
  void SetStorageFormat(std::int32_t format);
  void CreatePreview();
  // The format box's selection: switch the format, then rebuild the preview.
  void cb_storageformatSelectionChange(const QString& id, std::int32_t intId);
  // Follows the preview side of the splitter: a collapsed preview is not built.
  void RefreshShowPreview();

  // Paths from the command line or a drop, added and shown at once.
  void AddPaths(TStrArray paths);

  bool CheckBeforeOutput();
  void bt_saveClick();
  void m_printClick();
  void bt_clipbrdClick();
  void m_exitClick();
  // The bottom bar's link: the README with the desktop's default program.
  void la_donateClick();
  // Opens path with its default program, or says once, with the path, that
  // nothing opens it.
  void OpenWithDefaultProgram(const std::string& path);
  // The README of the installed program; "" when none is installed.
  static std::string HelpFilePath();

  // The export pages' encoding and preview font of a storage format; unset,
  // the program object's settings give them (tests replace them).
  std::function<TTextFileEncoding(std::int32_t format)> ExportEncoding;
  std::function<TPreviewFontSetting(std::int32_t format)> PreviewFont;
  // Called with every long work (preview build, save, print, clipboard)
  // as it starts; tests set its slices and clock.
  std::function<void(TLongWork& work)> OnLongWork;
  // Rows the image or text preview shows, and the rows there are.
  std::int32_t PreviewRows = 0;
  std::int32_t PreviewTotalRows = 0;

  // Components (the names the settings and texts use; public for the tests).
  TFileListViewSpr* lv_files = nullptr;
  TSplitterPanel* sp_client = nullptr;
  TCollapsibleSplitterPanel* sp_files_preview = nullptr;
  TLinesView* memo_preview = nullptr;
  QTableView* grid_preview = nullptr;
  TImageScrollBox* imagescrollbox_preview = nullptr;
  TSettingsContainer* SC = nullptr;
  TOrlProgObj* SP = nullptr;
  TProgObjMainWindow* SPWindow = nullptr;
  TComboBoxSpr* cb_storageformat = nullptr;
  QCheckBox* cb_files = nullptr;
  QCheckBox* cb_folders = nullptr;
  QCheckBox* cb_openfileaftercreation = nullptr;
  QPushButton* bt_save = nullptr;
  QPushButton* bt_clipbrd = nullptr;
  QLabel* la_donate = nullptr;
  QLabel* la_files_caption = nullptr;    // the caption bar label of sps_files
  QLabel* la_preview_caption = nullptr;  // and of sps_preview
  QLabel* la_files_desc = nullptr;
  QLabel* la_storageformat = nullptr;  // the caption of pa_storageformat
  QLabel* la_include = nullptr;  // the caption of pa_include
  QLabel* la_columns = nullptr;
  QWidget* pa_status = nullptr;
  QLabel* la_status = nullptr;
  QProgressBar* pb_status = nullptr;
  QAction* m_save = nullptr;
  QAction* m_print = nullptr;
  QAction* m_clipbrd = nullptr;
  QAction* m_exit = nullptr;
  QAction* m_addfiles = nullptr;
  QAction* m_searchdir = nullptr;
  QAction* m_removeselected = nullptr;
  QAction* m_removenotselected = nullptr;
  QAction* m_removeall = nullptr;
  QAction* m_importfilelist = nullptr;
  QAction* m_exportfilelist = nullptr;
  QMenu* m_file = nullptr;
  QMenu* m_settings = nullptr;
  QMenu* m_view = nullptr;
  QAction* m_view_files = nullptr;
  QAction* m_view_preview = nullptr;
  QAction* m_view_include = nullptr;
  QAction* m_view_columns = nullptr;
  QAction* m_view_storageformat = nullptr;
  TCollapsibleSplitterPanelSide* sps_files = nullptr;
  TCollapsibleSplitterPanelSide* sps_preview = nullptr;
  TCollapsiblePanel* pa_include = nullptr;
  TCollapsiblePanel* pa_storageformat = nullptr;
  QPushButton* bt_addfiles = nullptr;
  QPushButton* bt_searchdir = nullptr;
  QPushButton* bt_removeall = nullptr;
  QPushButton* bt_filter = nullptr;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildComponents();
  void BuildMenu();
  void RefreshFileFolderOption();
  void ConfigureProgramObject();
  void ConnectSettingsToList();
  void SetColumnWidths();
  // After a load or a reset: options into the list, columns, format, preview.
  void AfterSettingsChange();
  void CentreOnScreen();
  // False when progress stopped them (the control then unchanged).
  bool CreatePreviewImg(bool printLayout, TLongWork& work);
  bool CreatePreviewSpreadSheet(TLongWork& work);
  void ConnectListEvents();
  // Once the window closes: readers asked to stop, their events cut off.
  void StopReading();
  // Stops the readers, then frees the list (its threads joined).
  void FreeList();
  // The text of format (TXT, CSV, HTML and DIF as saved, XLSX and ODS
  // tab-separated) streamed into the clipboard's own text; reserveUnits:
  // its UTF-16 length when known (0: grown as it comes). False when the
  // work stopped it (the clipboard then unchanged).
  bool CopyTextToClipboard(std::int32_t format, TLongWork& work, std::int64_t reserveUnits = 0);
  // Select All and Copy in the text preview: the whole text as the
  // clipboard command copies it, a long one with progress and Cancel.
  void CopyPreviewText(std::int64_t reserveUnits);
  // Writes through the format's writer, a text format in encoding; false
  // with a reason on failure, or without one when progress stopped it
  // (nothing written then). A text file written in a code page that lacks
  // characters sets lostChars (and lostCodePage) for the message after the
  // save. Reads the list and nothing of the window: it runs aside.
  bool WriteFormat(std::int32_t format, const TTextFileEncoding& encoding, const std::string& path,
                   std::string& error, const TExportProgress& progress = {});
  std::int64_t lostChars = 0;
  std::int32_t lostCodePage = 0;
  // Long work in slices (app/longwork.h): one at a time; a preview asked
  // for meanwhile is built after it, a close request carried out after it.
  void BeginWork(TLongWork& work, bool previewBuild);
  void EndWork();
  // BeginWork for its lifetime: EndWork on every way out.
  class TWorkScope {
   public:
    TWorkScope(Tprog& w, TLongWork& work, bool previewBuild) : w_(w) { w_.BeginWork(work, previewBuild); }
    ~TWorkScope() { w_.EndWork(); }
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;

   private:
    Tprog& w_;
  };
  void SaveFormat(std::int32_t format);
  void PrintList();
  void ApplyMemoFont(std::int32_t format);

  // The list the view lv_files owns.
  TFileListModel* list_ = nullptr;
  // Columns (type, custom index) that got their first width.
  std::set<std::pair<int, std::int32_t>> sizedColumns_;
  QTimer* previewTimer_ = nullptr;
  // A requested build waits while the list view is still told of a long
  // appending's rows (see ConnectListEvents), until the end of a folder
  // search, and until the window's first paint.
  bool previewAwaitsRows_ = false;
  bool previewAwaitsSearch_ = false;
  bool previewAwaitsPaint_ = false;
  bool painted_ = false;
  bool startedUp_ = false;  // FormCreate has returned
  std::int32_t heldAtBuild_ = 0;  // PreviewBuilds when a request was held
  TSheetPreviewModel* sheetModel_ = nullptr;
  std::unique_ptr<TSettingsQtBridge> bridge_;
  // The list's desktop calls; its open is OpenWithDefaultProgram.
  std::unique_ptr<TFileListShell> listShell_;
  // Copies the panel's and the pages' options into the list.
  std::unique_ptr<TApplySettings> apply_;
  // The preview font's defaults (the first installed monospace font).
  std::string monoFontName_;
  int monoFontSize_ = 0;
  bool closing_ = false;
  // The long work under way, if any, and what waits for its end.
  TLongWork* work_ = nullptr;
  bool workIsPreview_ = false;
  // Held for a save, copy or print; released at the work's end.
  TReadingHold workHold_;
  bool previewAfterWork_ = false;
  bool closeAfterWork_ = false;
};

}  // namespace qb
