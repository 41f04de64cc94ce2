#include "app/prog.h"
#include "controls/fswaitview.h"
#include "core/qtstrings.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/applysettings.h"
#include "app/formatsettings.h"
#include "app/settingstree.h"
#include "app/sheetpreview.h"
#include "app/storageformats.h"
#include "app/version.h"
#include "controls/linesview.h"
#include "controls/collapsiblepanel.h"
#include "controls/collapsiblesplitterpanel.h"
#include "controls/splitterpanel.h"
#include "controls/statusstrip.h"
#include "controls/controlhelpers.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "core/basic.h"
#include "core/numbers.h"
#include "core/uitypes.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/export/exportcolumns.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/packed_picture.h"
#include "framework/qt/prog_obj_mainwindow.h"
#include "framework/qt/save_file_dialog.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/qt/settings_widget_bridge.h"
#include "framework/qt/settings_window.h"
#include "framework/qt/splash_screen.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/qt/filelistviewspr.h"
#include "filelist/export/savespreadsheet.h"
#include "filelist/export/textexport.h"
#include "platform/qt/desktop.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// The list opens what the user picks as the window opens a saved file:
// watched, and a failure said once with the path.
class TProgListShell : public TFileListShell {
 public:
  explicit TProgListShell(Tprog& window) : window_(window) {}
  bool Open(const std::string& path) override {
    window_.OpenWithDefaultProgram(path);
    return true;
  }

 private:
  Tprog& window_;
};

}  // namespace

TProgDialogs StandardProgDialogs(QWidget* parent) {
  TProgDialogs d;
  d.SaveFile = [parent](const std::string& proposedName, const std::string& extension,
                        const std::string& initialDir, bool askOverwrite) -> std::string {
    // The framework's dialog: the title, filter and overwrite question in the
    // program's language.
    const std::string path =
        ShowSaveFileDialog(proposedName, extension, initialDir, askOverwrite, {}, {}, parent);
    return IsNoValue(path) ? std::string() : path;
  };
  d.ShowError = [parent](const std::string& text) {
    QMessageBox::critical(parent, ToQString(SprText(7)), ToQString(text));
  };
  d.ShowWarning = [parent](const std::string& text) {
    QMessageBox::warning(parent, ToQString(SprText(3)), ToQString(text));
  };
  d.AskYesNo = [parent](const std::string& text) {
    QMessageBox box(QMessageBox::Question, ToQString(SprText(1)), ToQString(text), QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(ToQString(SprText(189)), QMessageBox::YesRole);
    box.addButton(ToQString(SprText(196)), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == yes;
  };
  d.PrintSetup = [parent](QPrinter& printer) { return ExecPrintDialog(printer, parent); };
  d.OpenDocument = [](const std::string& path, const std::function<void()>& failed) {
    OpenFileWatched(path, failed);
  };
  return d;
}

// Every window sends each size to the X server as it is made, converted;
// the sizes stop at 128, as Qt's own for a scalable icon do. The desktop
// entry's icon (hicolor, up to 256 and scalable) serves launchers.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128})
    icon.addPixmap(QPixmap::fromImage(ReadPackedPicture(QStringLiteral(":/res/quillbox-%1.argb").arg(size))));
  return icon;
}

Tprog::Tprog(QWidget* parent) : QMainWindow(parent) {
  // A user waiting on a share sees so, with Cancel (unless a test watches
  // the waits with a view of its own).
  if (!FsWaitViewFactory()) InstallFsWaitWindow();
  // Every window of the program (dialogs, the splash, message boxes) takes
  // the application's icon.
  if (QGuiApplication::windowIcon().availableSizes().isEmpty())
    QGuiApplication::setWindowIcon(ProgramIcon());
  // A window is made with its window handle's icon (the application's
  // when the handle has none) and then given the widget's: every size of
  // it went to the X server twice. The handle, made early, holds an empty
  // icon until then; the widget's is the application's.
  setAttribute(Qt::WA_NativeWindow);
  windowHandle()->setIcon(NoWindowIcon());
  setObjectName("prog");
  setWindowTitle("prog");
  setMinimumSize(750, 500);
  resize(1079, 791);
  setAcceptDrops(true);
  BuildComponents();
  BuildMenu();
  // A stored position, loaded during the start-up, wins over the centre.
  CentreOnScreen();
  ConfigureProgramObject();
  Dialogs = StandardProgDialogs(this);
  FormCreate();
}

void Tprog::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = this->size().boundedTo(area.size());
  resize(size);
  move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void Tprog::ConfigureProgramObject() {
  SP = new TOrlProgObj(this);
  SP->ProgID = "QB";
  SP->SetProgName("Quillbox");
  SP->ProgNameDE = "Quillwerk";
  SP->ProgYear = "2009";
  SP->ProgRelease = QuillboxRelease();
  SP->SetProgCompilationDate(QuillboxBuildDate());
  SP->SetProgFileExtSettings("qbs");
  TLanguageSet languages = TLanguageSet::All();
  languages.Exclude(langSR);  // every language but Serbian
  SP->SetLanguages(languages);
  SP->ColorLinks = 0x03764E;
  SP->BatchMode = false;
  SP->BatchLoadStartSettingsInBatchMode = false;
  SP->InstanceWillBeClosed = false;
  SP->SettingsTabAutoStart = true;
  if (CommandLineHook) SP->CommandLineParamsHook = CommandLineHook;
  SPWindow = new TProgObjMainWindow(SP, this);
  SP->SplashScreenAutoShow = SplashAtStart;
  SPWindow->ImgSplashScreenEN = TLazyPicture::FromFile(":/res/splash_en.argb");
  SPWindow->ImgSplashScreenDE = TLazyPicture::FromFile(":/res/splash_de.argb");
  SPWindow->ImgHeaderEN = TLazyPicture::FromFile(":/res/header_en.argb");
  SPWindow->ImgHeaderDE = TLazyPicture::FromFile(":/res/header_de.argb");
  bridge_ = std::make_unique<TSettingsQtBridge>();
  SP->SettingsObj().WidgetBridge = bridge_.get();
  SP->BuildSettingsContainersHook = [this] { SC->BuildControls(); };
  SP->OnOpenFiles = [this](const TStrArray& files, const TStrArray& folders) {
    SPOpenFiles(files, folders);
  };
  SP->OnLanguageChange = [this](std::int32_t language) { SPLanguageChange(language); };
  SP->OnSettingsCustomInputChange = [this](std::int32_t id, const std::string& value,
                                           std::int32_t valueInt) {
    SPSettingsCustomInputChange(id, value, valueInt);
  };
  SP->OnSettingsSave = [this](TConfigSaver& d) { SPSettingsSave(d); };
  SP->OnSettingsLoad = [this](TConfigSaver& d) { SPSettingsLoad(d); };
  SP->OnSettingsReset = [this] { SPSettingsReset(); };
  // Window size and panel states go through the registrations.
  SP->OnWindowSizeSave = [](const std::string&, TConfigSaver&) {};
  SP->OnWindowSizeLoad = [](const std::string&, TConfigSaver&) {};
}

// The list goes first: its readers are stopped and joined while the
// status strip and the previews their events reach still exist. The
// program object's bridge outlives nothing that reaches it afterwards.
// The settings window reads the settings object when it goes, so it goes
// before the program object (it may still be open, or closed without an
// event-loop turn to delete it).
Tprog::~Tprog() {
  // The text preview reads its lines from the list.
  memo_preview->SetText(std::string());
  // A work's hold goes with the readers it holds.
  workHold_.Release();
  FreeList();
  if (SP) {
    delete SettingsWindowOf(SP->SettingsObj());
    SP->SettingsObj().WidgetBridge = nullptr;
  }
}

void Tprog::BuildComponents() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  // The right side keeps its width when the window is resized.
  sp_client = new TSplitterPanel(central);
  sp_client->setObjectName("sp_client");
  sp_client->SetResizeBehavior(rbFixedSideB);
  outer->addWidget(sp_client, 1);
  TSplitterPanelSide* sps_left = sp_client->GetSide(0);
  sps_left->setMinimumWidth(420);
  auto* leftLayout = new QVBoxLayout(sps_left);
  leftLayout->setContentsMargins(0, 0, 0, 0);

  // Left: files above, preview below; either side collapses to its caption
  // bar, and the settings keep the split and which sides are open.
  sp_files_preview = new TCollapsibleSplitterPanel(sps_left);
  sp_files_preview->setObjectName("sp_files_preview");
  sp_files_preview->SetSplitterOrientation(soVertical);
  sp_files_preview->SetCollapseBehaviorHorizontal(cbhVertical);
  sp_files_preview->SetCollapseBehaviorCaptionBorderSpacing(cbcbsShrink);
  leftLayout->addWidget(sp_files_preview);
  sps_files = sp_files_preview->GetSide(0);
  sps_files->setObjectName("sps_files");
  sps_preview = sp_files_preview->GetSide(1);
  sps_preview->setObjectName("sps_preview");
  for (TCollapsibleSplitterPanelSide* side : {sps_files, sps_preview}) {
    side->SetCaptionBorderSpacingLeft(10);
    side->SetCaptionBorderSpacingRight(10);
    side->SetCaptionBorderSpacingTop(10);
    side->SetCaptionBorderSpacingBottom(7);
  }
  QWidget* sps_files_tab = sps_files->GetTab();
  sps_files_tab->setObjectName("sps_files_tab");
  sps_files_tab->setMinimumSize(150, 120);
  auto* filesLayout = new QVBoxLayout(sps_files_tab);
  filesLayout->setContentsMargins(10, 0, 10, 7);
  la_files_caption = sps_files->CaptionLabel();
  QFont bold = la_files_caption->font();
  bold.setBold(true);
  la_files_desc = new QLabel(sps_files_tab);
  la_files_desc->setWordWrap(true);
  lv_files = new TFileListViewSpr(sps_files_tab);
  lv_files->setObjectName("lv_files");
  list_ = &lv_files->List();
  listShell_ = std::make_unique<TProgListShell>(*this);
  lv_files->SetShell(listShell_.get());
  auto* statusStrip = new TStatusStrip(sps_files_tab);
  pa_status = statusStrip;
  la_status = statusStrip->Label();
  pb_status = statusStrip->Bar();
  pa_status->setVisible(false);
  auto* pa_files_bottom = new QHBoxLayout();
  bt_addfiles = new QPushButton(sps_files_tab);
  bt_addfiles->setObjectName("bt_addfiles");
  bt_searchdir = new QPushButton(sps_files_tab);
  bt_searchdir->setObjectName("bt_searchdir");
  bt_removeall = new QPushButton(sps_files_tab);
  bt_removeall->setObjectName("bt_removeall");
  pa_files_bottom->addWidget(bt_addfiles);
  pa_files_bottom->addWidget(bt_searchdir);
  pa_files_bottom->addStretch(1);
  pa_files_bottom->addWidget(bt_removeall);
  filesLayout->addWidget(la_files_desc);
  filesLayout->addWidget(lv_files, 1);
  filesLayout->addWidget(pa_status);
  filesLayout->addLayout(pa_files_bottom);

  QWidget* sps_preview_tab = sps_preview->GetTab();
  sps_preview_tab->setObjectName("sps_preview_tab");
  sps_preview_tab->setMinimumSize(50, 70);
  auto* previewLayout = new QVBoxLayout(sps_preview_tab);
  previewLayout->setContentsMargins(10, 0, 10, 7);
  la_preview_caption = sps_preview->CaptionLabel();
  // The text preview lays out only the lines in view: a list of a million
  // entries costs its text, not a layout per line.
  memo_preview = new TLinesView(sps_preview_tab);
  memo_preview->setObjectName("memo_preview");
  // The preview shows the file as written: its columns line up from the
  // left in every language, as the output's padding assumes.
  memo_preview->setLayoutDirection(Qt::LeftToRight);
  memo_preview->setAcceptDrops(false);
  memo_preview->viewport()->setAcceptDrops(false);
  grid_preview = new QTableView(sps_preview_tab);
  grid_preview->setObjectName("grid_preview");
  sheetModel_ = new TSheetPreviewModel(grid_preview);
  grid_preview->setModel(sheetModel_);
  grid_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_preview->setWordWrap(false);
  grid_preview->setAcceptDrops(false);
  grid_preview->setVisible(false);
  imagescrollbox_preview = new TImageScrollBox(sps_preview_tab);
  imagescrollbox_preview->setObjectName("imagescrollbox_preview");
  imagescrollbox_preview->setVisible(false);
  previewLayout->addWidget(memo_preview, 1);
  previewLayout->addWidget(grid_preview, 1);
  previewLayout->addWidget(imagescrollbox_preview, 1);
  sp_files_preview->SetSplitterPosition(375);

  // Right: include boxes, columns, export format.
  TSplitterPanelSide* sps_right = sp_client->GetSide(1);
  sps_right->setMinimumWidth(275);
  auto* right = new QVBoxLayout(sps_right);
  right->setContentsMargins(10, 10, 10, 7);
  // The include boxes and the export format sit in collapsible panels whose
  // open state the settings keep and the view menu switches.
  pa_include = new TCollapsiblePanel(sps_right);
  pa_include->setObjectName("pa_include");
  pa_include->SetAutoSize(true);
  pa_include->SetCaptionBorderSpacingBottom(4);
  la_include = pa_include->CaptionLabel();
  auto* include = new QVBoxLayout(pa_include->GetTab());
  include->setContentsMargins(0, 0, 0, 0);
  cb_files = new QCheckBox(pa_include->GetTab());
  cb_files->setObjectName("cb_files");
  cb_folders = new QCheckBox(pa_include->GetTab());
  cb_folders->setObjectName("cb_folders");
  bt_filter = new QPushButton(pa_include->GetTab());
  bt_filter->setObjectName("bt_filter");
  auto* pa_bt_filter = new QHBoxLayout();
  pa_bt_filter->addWidget(bt_filter);
  pa_bt_filter->addStretch(1);
  include->addWidget(cb_files);
  include->addWidget(cb_folders);
  include->addLayout(pa_bt_filter);
  la_columns = new QLabel(sps_right);
  la_columns->setFont(bold);
  pa_storageformat = new TCollapsiblePanel(sps_right);
  pa_storageformat->setObjectName("pa_storageformat");
  pa_storageformat->SetAutoSize(true);
  pa_storageformat->SetCaptionBorderSpacingBottom(4);
  la_storageformat = pa_storageformat->CaptionLabel();
  auto* storage = new QVBoxLayout(pa_storageformat->GetTab());
  storage->setContentsMargins(0, 0, 0, 0);
  cb_storageformat = new TComboBoxSpr(pa_storageformat->GetTab());
  cb_storageformat->setObjectName("cb_storageformat");
  cb_storageformat->setMaxVisibleItems(12);
  cb_openfileaftercreation = new QCheckBox(pa_storageformat->GetTab());
  cb_openfileaftercreation->setObjectName("cb_openfileaftercreation");
  storage->addWidget(cb_storageformat);
  storage->addWidget(cb_openfileaftercreation);
  right->addWidget(pa_include);
  right->addSpacing(10);
  SC = new TSettingsContainer(sps_right);
  SC->setObjectName("SC");
  right->addWidget(la_columns);
  right->addWidget(SC, 1);
  right->addSpacing(15);
  right->addWidget(pa_storageformat);
  sp_client->SetSplitterPosition(706);

  // Bottom bar.
  auto* pa_bottom = new QHBoxLayout();
  pa_bottom->setContentsMargins(7, 5, 7, 10);
  // The link to the program's help, at the left of the bar.
  la_donate = new QLabel(central);
  la_donate->setObjectName("la_donate");
  la_donate->setTextFormat(Qt::RichText);
  la_donate->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  la_donate->setCursor(Qt::PointingHandCursor);
  pa_bottom->addWidget(la_donate);
  pa_bottom->addStretch(1);
  bt_clipbrd = new QPushButton(central);
  bt_clipbrd->setMinimumWidth(120);
  bt_save = new QPushButton(central);
  bt_save->setObjectName("bt_save");
  bt_save->setMinimumWidth(120);
  pa_bottom->addWidget(bt_clipbrd);
  pa_bottom->addWidget(bt_save);
  outer->addLayout(pa_bottom);
  setCentralWidget(central);

  connect(la_donate, &QLabel::linkActivated, this, [this] { la_donateClick(); });
  connect(bt_save, &QPushButton::clicked, this, [this] { bt_saveClick(); });
  connect(bt_clipbrd, &QPushButton::clicked, this, [this] { bt_clipbrdClick(); });
  connect(cb_storageformat, &TComboBoxSpr::OnSelectionChange, this,
          [this](QString id, int intId) { cb_storageformatSelectionChange(id, intId); });
  connect(sp_files_preview, &TCollapsibleSplitterPanel::OnChange, this,
          [this] { sp_files_previewChange(); });
  connect(cb_files, &QCheckBox::toggled, this, [this] { RefreshFileFolderOption(); });
  connect(cb_folders, &QCheckBox::toggled, this, [this] { RefreshFileFolderOption(); });
}

void Tprog::BuildMenu() {
  m_file = menuBar()->addMenu(QString());
  m_file->setObjectName("m_file");
  m_save = m_file->addAction(QString(), QKeySequence("Ctrl+S"), this, [this] { bt_saveClick(); });
  m_print = m_file->addAction(QString(), QKeySequence("Ctrl+P"), this, [this] { m_printClick(); });
  m_clipbrd = m_file->addAction(QString(), QKeySequence("Shift+Ctrl+C"), this,
                                [this] { bt_clipbrdClick(); });
  m_file->addSeparator();
  // The list binds these entries and buttons to its own commands.
  const auto entry = [this](const char* name, const QKeySequence& key) {
    QAction* a = m_file->addAction(QString());
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  m_addfiles = entry("m_addfiles", QKeySequence("Ctrl+O"));
  m_searchdir = entry("m_searchdir", QKeySequence("Ctrl+D"));
  m_file->addSeparator();
  m_removeselected = entry("m_removeselected", {});
  m_removenotselected = entry("m_removenotselected", {});
  m_removeall = entry("m_removeall", QKeySequence("Shift+Ctrl+W"));
  m_file->addSeparator();
  m_importfilelist = entry("m_importfilelist", QKeySequence("Ctrl+I"));
  m_exportfilelist = entry("m_exportfilelist", QKeySequence("Ctrl+E"));
  m_file->addSeparator();
  // Esc closes the window, as the menu table has it, when nothing is open
  // where the user is: a drop-down list, a menu, an Options panel or an
  // edit takes the key first and closes.
  KeepEscapeForPopups();
  m_exit = m_file->addAction(QString(), QKeySequence(Qt::Key_Escape), this, [this] { m_exitClick(); });
  m_exit->setObjectName("m_exit");
  lv_files->SetMenuItemRemoveAll(m_removeall);
  lv_files->SetMenuItemRemoveSelected(m_removeselected);
  lv_files->SetMenuItemRemoveNotSelected(m_removenotselected);
  lv_files->SetMenuItemImport(m_importfilelist);
  lv_files->SetMenuItemExport(m_exportfilelist);
  lv_files->SetMenuItemAddFiles(m_addfiles);
  lv_files->SetMenuItemSearchFolder(m_searchdir);
  lv_files->SetButtonAddFiles(bt_addfiles);
  lv_files->SetButtonSearchFolder(bt_searchdir);
  lv_files->SetButtonRemoveAll(bt_removeall);
  lv_files->SetButtonFilter(bt_filter);

  // The program object fills the settings menu; the view menu opens and
  // closes the parts of the window.
  m_settings = menuBar()->addMenu(QString());
  m_settings->setObjectName("m_settings");
  m_settings->menuAction()->setObjectName("m_settings");
  m_view = menuBar()->addMenu(QString());
  m_view->setObjectName("m_view");
  const auto view = [this](const char* name, const char* key, QWidget* panel) {
    QAction* a = m_view->addAction(QString());
    a->setObjectName(name);
    a->setShortcut(QKeySequence(key));
    a->setCheckable(true);
    a->setChecked(true);
    if (panel) connect(a, &QAction::toggled, panel, &QWidget::setVisible);
    return a;
  };
  m_view_files = view("m_view_files", "Ctrl+Alt+F", nullptr);
  m_view_preview = view("m_view_preview", "Ctrl+Alt+P", nullptr);
  m_view_include = view("m_view_include", "Ctrl+Alt+I", nullptr);
  m_view_columns = view("m_view_columns", "Ctrl+Alt+C", nullptr);
  m_view_storageformat = view("m_view_storageformat", "Ctrl+Alt+S", nullptr);
  SC->SetMenuItem(m_view_columns);
  pa_include->SetMenuItem(m_view_include);
  pa_storageformat->SetMenuItem(m_view_storageformat);
  // The two sides of the list and preview open and close through their
  // caption bars and these entries alike.
  sps_files->SetMenuItem(m_view_files);
  sps_preview->SetMenuItem(m_view_preview);
}

void Tprog::FormCreate() {
  // 1.
  FormReady = false;
  ShowPreview = true;
  StorageFormat = 0;
  InitialDirSave.clear();
  // The list's design settings for this window.
  list_->MutableOptions().AllowDublicates = false;
  list_->MutableOptions().OpenFileOnDoubleClick = false;
  lv_files->SetShowFileIcons(true);
  lv_files->SetShowStandardPopUpMenu(true);
  list_->MutableOptions().ShowFilterOptOnlyTextFiles = true;
  list_->MutableOptions().DateFormat = "dd.mm.yyyy hh:nn:ss";
  list_->MutableOptions().CollectFilesRemoved = true;
  list_->MutableOptions().FileListExportExt = "filelist";
  list_->MutableOptions().ReadOutDates = true;
  ConnectListEvents();
  lv_files->finishSetup();
  {
    const QSignalBlocker b1(cb_files), b2(cb_folders);
    cb_files->setChecked(true);
    cb_folders->setChecked(false);
  }
  cb_openfileaftercreation->setChecked(true);
  RefreshFileFolderOption();
  // 2. Qt scales for the screen itself. 3.
  lv_files->ClearAll();
  // 4.
  GetMonospaceFont(la_files_desc, monoFontName_, monoFontSize_);
  if (monoFontName_ != kNoValueMarker) {
    QFont f(ToQString(monoFontName_));
    if (monoFontSize_ > 0) f.setPointSize(monoFontSize_);
    memo_preview->setFont(f);
  }
  TSettingsObj& so = SP->SettingsObj();
  TSettingsDeclarer declarer(so);
  // 5.
  declarer.RegisterCheckBox(cb_files, "main", "add_files", true);
  declarer.RegisterCheckBox(cb_folders, "main", "add_folders", false);
  declarer.RegisterCheckBox(cb_openfileaftercreation, "main", "open_after_creation", true);
  // 6.
  DeclareFormatSettingsPages(declarer, SystemFormatSettings(),
                             monoFontName_ == kNoValueMarker ? std::string() : monoFontName_,
                             monoFontSize_);
  // 7.
  declarer.SetHelpTexts(174, 175, 176);
  SP->HelpTexts = declarer.HelpTexts();
  // 8.
  auto& sc = SC->Model();
  sc.OpenWithCheckBox = false;
  sc.SetStrCaptionOptionButtons("Options");
  DeclareSettingsTree(sc);
  sc.ResetToDefaults();
  ConnectSettingsToList();
  // 9.
  for (const auto& f : kStorageFormats) cb_storageformat->AddItem(f.TextId, "", f.StrId, f.Format);
  {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedIntId(sfTXT);
  }
  // 10.
  declarer.RegisterSettingsContainer(&sc);
  declarer.RegisterFileListView(lv_files, "filelist");
  declarer.RegisterSplitterPanel(sp_client, "windowsize", "ratio_horizontal");
  declarer.RegisterCollapsibleSplitterPanel(sp_files_preview, "windowsize", "ratio_vertical",
                                            "state_vertical");
  declarer.RegisterCollapsiblePanel(pa_include, "windowsize", "state_include", true);
  declarer.RegisterCollapsiblePanel(pa_storageformat, "windowsize", "state_storageformat", true);
  // 11. A start-up that asks the process to end builds nothing more.
  SP->StartProgram();
  if (SP->TerminateRequested()) return;
  // 12.-16.
  SetCaptions(SP->Language());
  FormReady = true;
  RefreshColumns();
  ApplySettings();
  SetStorageFormat(StorageFormat);
  RequestPreview();
  // The window stands: what a refused value of the start file gave way to.
  SP->SettingsObj().RetakeValuesInEffect();
  startedUp_ = true;
}

// ---- Settings into the list ------------------------------------------------------

void Tprog::ConnectSettingsToList() {
  TApplySettingsHooks hooks;
  hooks.FormReady = [this] { return FormReady && !closing_; };
  hooks.CreatePreview = [this] { RequestPreview(); };
  hooks.RepaintList = [this] { lv_files->viewport()->update(); };
  hooks.ColumnsChanged = [this] { SetColumnWidths(); };
  // The header's arrow follows the automatic sort.
  hooks.AutoSort = [this] { lv_files->ReadingOut().AutoSort(*list_); };
  hooks.RefreshFileCount = [this] { RefreshFileCount(); };
  hooks.IncludeFiles = [this] { return cb_files->isChecked(); };
  hooks.IncludeFolders = [this] { return cb_folders->isChecked(); };
  hooks.StorageFormat = [this] { return StorageFormat; };
  hooks.SetPreviewFont = [this](const std::string& name, std::int32_t size) {
    QFont f = memo_preview->font();
    if (!name.empty()) f.setFamily(ToQString(name));
    if (size > 0) f.setPointSize(size);
    memo_preview->setFont(f);
  };
  apply_ = std::make_unique<TApplySettings>(SC->Model(), SP->SettingsObj(), *list_, std::move(hooks));
  apply_->ConnectContainer();
  apply_->GuardReadOutHook();
  // The panel's events pass through the window's named relays.
  auto& sc = SC->Model();
  sc.OnTabActivationChange = [this](std::int32_t tab, bool on) { SCTabActivationChange(tab, on); };
  sc.OnCustomTabValueChange = [this](std::int32_t id, const std::string& v, std::int32_t vi,
                                     double vd) { SCCustomTabValueChange(id, v, vi, vd); };
}

void Tprog::ApplySettings() {
  if (apply_) apply_->ApplySettings();
}

void Tprog::RefreshColumns() {
  if (apply_) apply_->RefreshColumns(true, true);
}

void Tprog::SCTabActivationChange(std::int32_t tabID, bool newState) {
  if (apply_) apply_->SCTabActivationChange(tabID, newState);
}

void Tprog::SCCustomTabValueChange(std::int32_t controlID, const std::string& newValue,
                                   std::int32_t newValueInt, double newValueDouble) {
  if (apply_) apply_->SCCustomTabValueChange(controlID, newValue, newValueInt, newValueDouble);
}

void Tprog::SPSettingsCustomInputChange(std::int32_t controlID, const std::string& newValue,
                                        std::int32_t newValueInt) {
  if (apply_) apply_->SPSettingsCustomInputChange(controlID, newValue, newValueInt);
}

// Wide enough for names and paths when a column first shows; the widths
// the user gave stay through every later change of the column set, of the
// settings and of the language.
void Tprog::SetColumnWidths() {
  const auto& columns = list_->Options().ExportColumns;
  for (int i = 0; i < lv_files->model()->columnCount() && i < static_cast<int>(columns.size()); ++i) {
    const auto key = std::make_pair(static_cast<int>(columns[i].ColumnType), columns[i].CustomIndex);
    if (!sizedColumns_.insert(key).second) continue;
    lv_files->setColumnWidth(i, columns[i].ColumnType == flvColPath   ? 300
                                : columns[i].ColumnType == flvColName ? 200
                                                                      : 90);
  }
}

void Tprog::SetCaptions(int language) {
  // The program object has loaded the language's texts and turned the
  // window's reading direction.
  Language = language;
  m_file->setTitle(ToQString(SprText(9)));
  m_save->setText(ToQString(SprTextDots(908)));
  m_print->setText(ToQString(SprTextDots(909)));
  m_clipbrd->setText(ToQString(SprText(910)));
  m_addfiles->setText(ToQString(SprTextDots(506)));
  m_searchdir->setText(ToQString(SprTextDots(508)));
  m_removeselected->setText(ToQString(SprText(61)));
  m_removenotselected->setText(ToQString(SprText(62)));
  m_removeall->setText(ToQString(SprText(54)));
  m_exportfilelist->setText(ToQString(SprTextDots(260)));
  m_importfilelist->setText(ToQString(SprTextDots(259)));
  m_exit->setText(ToQString(SprText(222)));
  m_view->setTitle(ToQString(SprText(123)));
  m_view_files->setText(ToQString(SprText(10)));
  m_view_preview->setText(ToQString(SprText(15)));
  m_view_include->setText(ToQString(SprText(514)));
  m_view_columns->setText(ToQString(SprText(568)));
  m_view_storageformat->setText(ToQString(SprText(212)));
  RefreshFileCount();
  bt_addfiles->setText(ToQString(SprTextDots(506)));
  bt_searchdir->setText(ToQString(SprTextDots(508)));
  la_preview_caption->setText(ToQString(SprText(15)));
  pa_include->SetCaption(SprText(514));
  la_columns->setText(ToQString(SprText(568)));
  pa_storageformat->SetCaption(SprText(212));
  la_files_desc->setText(ToQString(SprText(511)));
  bt_removeall->setText(ToQString(SprText(53)));
  cb_files->setText(ToQString(SprText(10)));
  cb_folders->setText(ToQString(SprText(247)));
  bt_filter->setText(ToQString(SprTextDots(90)));
  cb_openfileaftercreation->setText(ToQString(SprText(184)));
  bt_save->setText(ToQString(SprTextDots(StorageFormat == sfPrint ? 228 : 200)));
  bt_clipbrd->setText(ToQString(SprText(535)));
  la_donate->setText("<a href=\"help\">" + ToQString(SprText(792)).toHtmlEscaped() + "</a>");
  cb_storageformat->UpdateLanguage();
  SC->UpdateLanguage(language);
  lv_files->SetLanguage();
  auto& e = list_->MutableOptions().ExportFormatInfo;
  e.HiddenYesText = e.ReadOnlyYesText = SprText(1049);
  e.HiddenNoText = e.ReadOnlyNoText = SprText(1050);
  if (FormReady) RequestPreview();
}

// The README names what the program does and how to use it. Only the
// installed copy: a build's source tree is gone where the program is used.
std::string Tprog::HelpFilePath() {
  const std::filesystem::path p =
      HelpFileHook ? std::filesystem::path(HelpFileHook())
                   : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
                         "share" / "doc" / "quillbox" / "README.md";
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) ? p.lexically_normal().string() : std::string();
}

void Tprog::la_donateClick() {
  const std::string help = HelpFilePath();
  if (!help.empty()) {
    OpenWithDefaultProgram(help);
    return;
  }
  Dialogs.ShowError(SprText(kTextNoHelpInstalled));
}

void Tprog::OpenWithDefaultProgram(const std::string& path) {
  // The window may be gone when the opener ends.
  QPointer<Tprog> self(this);
  Dialogs.OpenDocument(path, [self, path] {
    if (self) self->Dialogs.ShowError(SprText(kTextNoProgramOpens) + "\r\n\r\n" + path);
  });
}

void Tprog::RefreshFileCount() {
  const bool files = cb_files->isChecked(), folders = cb_folders->isChecked();
  const int id = files == folders ? 250 : (files ? 10 : 247);
  std::string caption = SprText(id);
  if (list_->GetItemCount() > 0) caption += " (" + std::to_string(list_->GetItemCount()) + ")";
  la_files_caption->setText(ToQString(caption));
}

// Unticking a kind removes it from the list at once.
void Tprog::RefreshFileFolderOption() {
  if (apply_) {
    apply_->RefreshFileFolderOption();
    return;
  }
  list_->MutableOptions().AddFiles = cb_files->isChecked();
  list_->MutableOptions().AddFolders = cb_folders->isChecked();
  RefreshFileCount();
}

}  // namespace qb
