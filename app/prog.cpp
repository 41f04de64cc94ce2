#include "app/prog.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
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

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/applysettings.h"
#include "app/formatsettings.h"
#include "app/settingstree.h"
#include "app/sheetpreview.h"
#include "app/storageformats.h"
#include "controls/advancedmemo.h"
#include "controls/collapsiblepanel.h"
#include "controls/splitterpanel.h"
#include "controls/controlhelpers.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "core/basic.h"
#include "core/numbers.h"
#include "core/uitypes.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/exporttable.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/prog_obj_mainwindow.h"
#include "framework/qt/settings_container_panel.h"
#include "framework/qt/settings_widget_bridge.h"
#include "framework/qt/settings_window.h"
#include "framework/settings_declarer.h"
#include "framework/settings_object.h"
#include "filelist/filelistreading.h"
#include "filelist/qt/filelistviewspr.h"
#include "filelist/savespreadsheet.h"
#include "filelist/textexport.h"
#include "platform/qt/desktop.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }
std::string Dots(int id) { return SprText(id) + "..."; }

}  // namespace

TProgDialogs StandardProgDialogs(QWidget* parent) {
  TProgDialogs d;
  d.SaveFile = [parent](const std::string& proposedName, const std::string& extension,
                        const std::string& initialDir, bool askOverwrite) -> std::string {
    const QString ext = Q(extension).toLower();
    QString start = Q(initialDir.empty() ? QDir::homePath().toStdString() : initialDir) + "/" +
                    Q(proposedName) + "." + ext;
    QFileDialog::Options options;
    if (!askOverwrite) options |= QFileDialog::DontConfirmOverwrite;
    QString path = QFileDialog::getSaveFileName(parent, QString(), start,
                                                Q(extension) + " (*." + ext + ")", nullptr,
                                                options);
    if (path.isEmpty()) return std::string();
    if (!path.endsWith("." + ext, Qt::CaseInsensitive)) path += "." + ext;
    return S(path);
  };
  d.ShowError = [parent](const std::string& text) {
    QMessageBox::critical(parent, Q(SprText(7)), Q(text));
  };
  d.AskYesNo = [parent](const std::string& text) {
    QMessageBox box(QMessageBox::Question, Q(SprText(1)), Q(text), QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(Q(SprText(189)), QMessageBox::YesRole);
    box.addButton(Q(SprText(196)), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == yes;
  };
  d.PrintSetup = [parent](QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(Q(SprText(909)));
    return dialog.exec() == QDialog::Accepted;
  };
  d.OpenDocument = [](const std::string& path) { OpenFileWithDefaultProgram(path); };
  return d;
}

Tprog::Tprog(QWidget* parent) : QMainWindow(parent) {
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
  SP->SetProgFileExtSettings("qbs");
  SP->SetLanguages({langEN, langDE, langDA, langES, langFR, langIT, langNL, langPL, langPTBR,
                    langRU, langAR, langJA, langZHSIMP});
  SP->ColorLinks = 0x03764E;
  SP->BatchMode = false;
  SP->BatchLoadStartSettingsInBatchMode = false;
  SP->InstanceWillBeClosed = false;
  SP->SettingsTabAutoStart = true;
  if (CommandLineHook) SP->CommandLineParamsHook = CommandLineHook;
  SPWindow = new TProgObjMainWindow(SP, this);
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

  // Left: files above, preview below.
  sp_files_preview = new QSplitter(Qt::Vertical, sps_left);
  leftLayout->addWidget(sp_files_preview);
  sps_files = new QWidget(sp_files_preview);
  sps_files->setObjectName("sps_files");
  auto* filesLayout = new QVBoxLayout(sps_files);
  filesLayout->setContentsMargins(10, 10, 10, 7);
  la_files_caption = new QLabel(sps_files);
  QFont bold = la_files_caption->font();
  bold.setBold(true);
  la_files_caption->setFont(bold);
  la_files_desc = new QLabel(sps_files);
  la_files_desc->setWordWrap(true);
  lv_files = new TFileListViewSpr(sps_files);
  lv_files->setObjectName("lv_files");
  list_ = &lv_files->List();
  pa_status = new QWidget(sps_files);
  auto* statusLayout = new QVBoxLayout(pa_status);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  la_status = new QLabel(pa_status);
  pb_status = new QProgressBar(pa_status);
  pb_status->setMaximumHeight(12);
  pb_status->setTextVisible(false);
  statusLayout->addWidget(la_status);
  statusLayout->addWidget(pb_status);
  pa_status->setVisible(false);
  auto* pa_files_bottom = new QHBoxLayout();
  bt_addfiles = new QPushButton(sps_files);
  bt_addfiles->setObjectName("bt_addfiles");
  bt_searchdir = new QPushButton(sps_files);
  bt_searchdir->setObjectName("bt_searchdir");
  bt_removeall = new QPushButton(sps_files);
  bt_removeall->setObjectName("bt_removeall");
  pa_files_bottom->addWidget(bt_addfiles);
  pa_files_bottom->addWidget(bt_searchdir);
  pa_files_bottom->addStretch(1);
  pa_files_bottom->addWidget(bt_removeall);
  filesLayout->addWidget(la_files_caption);
  filesLayout->addWidget(la_files_desc);
  filesLayout->addWidget(lv_files, 1);
  filesLayout->addWidget(pa_status);
  filesLayout->addLayout(pa_files_bottom);

  sps_preview = new QWidget(sp_files_preview);
  sps_preview->setObjectName("sps_preview");
  auto* previewLayout = new QVBoxLayout(sps_preview);
  previewLayout->setContentsMargins(10, 10, 10, 7);
  la_preview_caption = new QLabel(sps_preview);
  la_preview_caption->setFont(bold);
  memo_preview = new TAdvancedMemo(sps_preview);
  memo_preview->setObjectName("memo_preview");
  memo_preview->setReadOnly(true);
  memo_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The preview shows the file as written: its columns line up from the
  // left in every language, as the output's padding assumes.
  memo_preview->setLayoutDirection(Qt::LeftToRight);
  {
    QTextOption option = memo_preview->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    memo_preview->document()->setDefaultTextOption(option);
  }
  // A text box takes text drops itself and would swallow the file drops.
  memo_preview->setAcceptDrops(false);
  memo_preview->viewport()->setAcceptDrops(false);
  grid_preview = new QTableView(sps_preview);
  grid_preview->setObjectName("grid_preview");
  sheetModel_ = new TSheetPreviewModel(grid_preview);
  grid_preview->setModel(sheetModel_);
  grid_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_preview->setWordWrap(false);
  grid_preview->setAcceptDrops(false);
  grid_preview->setVisible(false);
  imagescrollbox_preview = new TImageScrollBox(sps_preview);
  imagescrollbox_preview->setObjectName("imagescrollbox_preview");
  imagescrollbox_preview->setVisible(false);
  previewLayout->addWidget(la_preview_caption);
  previewLayout->addWidget(memo_preview, 1);
  previewLayout->addWidget(grid_preview, 1);
  previewLayout->addWidget(imagescrollbox_preview, 1);
  sp_files_preview->setStretchFactor(0, 1);
  sp_files_preview->setStretchFactor(1, 1);
  // Both sides open from the start (a splitter not yet laid out has none).
  sp_files_preview->setSizes({375, 375});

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

  connect(bt_save, &QPushButton::clicked, this, [this] { bt_saveClick(); });
  connect(bt_clipbrd, &QPushButton::clicked, this, [this] { bt_clipbrdClick(); });
  connect(cb_storageformat, &TComboBoxSpr::OnSelectionChange, this,
          [this](QString id, int intId) { cb_storageformatSelectionChange(id, intId); });
  connect(sp_files_preview, &QSplitter::splitterMoved, this, [this] { sp_files_previewChange(); });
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
  // Esc closes the window, as the menu table has it.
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
  m_view_files = view("m_view_files", "Ctrl+Alt+F", sps_files);
  m_view_preview = view("m_view_preview", "Ctrl+Alt+P", nullptr);
  m_view_include = view("m_view_include", "Ctrl+Alt+I", nullptr);
  m_view_columns = view("m_view_columns", "Ctrl+Alt+C", nullptr);
  m_view_storageformat = view("m_view_storageformat", "Ctrl+Alt+S", nullptr);
  SC->SetMenuItem(m_view_columns);
  pa_include->SetMenuItem(m_view_include);
  pa_storageformat->SetMenuItem(m_view_storageformat);
  // The preview side closes as a splitter side would: nothing is built
  // while it is closed, and opening builds at once.
  connect(m_view_preview, &QAction::toggled, this, [this](bool open) {
    QList<int> sizes = sp_files_preview->sizes();
    if (sizes.size() < 2) return;
    const int total = sizes[0] + sizes[1];
    if (open && sizes[1] == 0) sizes = {total / 2, total - total / 2};
    if (!open) sizes = {total, 0};
    sp_files_preview->setSizes(sizes);
    sp_files_previewChange();
  });
}

void Tprog::FormCreate() {
  // 1.
  FormReady = false;
  ShowPreview = true;
  StorageFormat = 0;
  InitialDirSave.clear();
  // The list's design settings for this window.
  list_->AllowDublicates = false;
  list_->OpenFileOnDoubleClick = false;
  lv_files->SetShowFileIcons(true);
  lv_files->SetShowStandardPopUpMenu(true);
  list_->ShowFilterOptOnlyTextFiles = true;
  list_->DateFormat = "dd.mm.yyyy hh:nn:ss";
  list_->CollectFilesRemoved = true;
  list_->FileListExportExt = "filelist";
  list_->ReadOutDates = true;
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
    QFont f(Q(monoFontName_));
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
  // The first preview is there when the window shows.
  FlushPreview();
}


// ---- Settings into the list ------------------------------------------------------

void Tprog::ConnectSettingsToList() {
  TApplySettingsHooks hooks;
  hooks.FormReady = [this] { return FormReady && !closing_; };
  hooks.CreatePreview = [this] { RequestPreview(); };
  hooks.RepaintList = [this] { lv_files->viewport()->update(); };
  hooks.ColumnsChanged = [this] { SetColumnWidths(); };
  hooks.RefreshFileCount = [this] { RefreshFileCount(); };
  hooks.IncludeFiles = [this] { return cb_files->isChecked(); };
  hooks.IncludeFolders = [this] { return cb_folders->isChecked(); };
  hooks.StorageFormat = [this] { return StorageFormat; };
  hooks.SetPreviewFont = [this](const std::string& name, std::int32_t size) {
    QFont f = memo_preview->font();
    if (!name.empty()) f.setFamily(Q(name));
    if (size > 0) f.setPointSize(size);
    memo_preview->setFont(f);
  };
  hooks.SetReadOut = [this](TFileListViewReadOut category, bool on) {
    lv_files->ReadingOut().SetReadOut(category, on);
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

// Wide enough for names and paths at first; the user's widths afterwards.
void Tprog::SetColumnWidths() {
  const auto& columns = list_->ExportColumns;
  for (int i = 0; i < lv_files->model()->columnCount() && i < static_cast<int>(columns.size()); ++i)
    lv_files->setColumnWidth(i, columns[i].ColumnType == flvColPath   ? 300
                                : columns[i].ColumnType == flvColName ? 200
                                                                      : 90);
}

void Tprog::SetCaptions(int language) {
  // The program object has loaded the language's texts and turned the
  // window's reading direction.
  Language = language;
  m_file->setTitle(Q(SprText(9)));
  m_save->setText(Q(Dots(908)));
  m_print->setText(Q(Dots(909)));
  m_clipbrd->setText(Q(SprText(910)));
  m_addfiles->setText(Q(Dots(506)));
  m_searchdir->setText(Q(Dots(508)));
  m_removeselected->setText(Q(SprText(61)));
  m_removenotselected->setText(Q(SprText(62)));
  m_removeall->setText(Q(SprText(54)));
  m_exportfilelist->setText(Q(Dots(260)));
  m_importfilelist->setText(Q(Dots(259)));
  m_exit->setText(Q(SprText(222)));
  m_view->setTitle(Q(SprText(123)));
  m_view_files->setText(Q(SprText(10)));
  m_view_preview->setText(Q(SprText(15)));
  m_view_include->setText(Q(SprText(514)));
  m_view_columns->setText(Q(SprText(568)));
  m_view_storageformat->setText(Q(SprText(212)));
  RefreshFileCount();
  bt_addfiles->setText(Q(Dots(506)));
  bt_searchdir->setText(Q(Dots(508)));
  la_preview_caption->setText(Q(SprText(15)));
  pa_include->SetCaption(SprText(514));
  la_columns->setText(Q(SprText(568)));
  pa_storageformat->SetCaption(SprText(212));
  la_files_desc->setText(Q(SprText(511)));
  bt_removeall->setText(Q(SprText(53)));
  cb_files->setText(Q(SprText(10)));
  cb_folders->setText(Q(SprText(247)));
  bt_filter->setText(Q(Dots(90)));
  cb_openfileaftercreation->setText(Q(SprText(184)));
  bt_save->setText(Q(Dots(StorageFormat == sfPrint ? 228 : 200)));
  bt_clipbrd->setText(Q(SprText(535)));
  cb_storageformat->UpdateLanguage();
  SC->UpdateLanguage(language);
  lv_files->SetLanguage();
  auto& e = list_->ExportFormatInfo;
  e.HiddenYesText = e.ReadOnlyYesText = SprText(1049);
  e.HiddenNoText = e.ReadOnlyNoText = SprText(1050);
  if (FormReady) RequestPreview();
}

void Tprog::RefreshFileCount() {
  const bool files = cb_files->isChecked(), folders = cb_folders->isChecked();
  const int id = files == folders ? 250 : (files ? 10 : 247);
  std::string caption = SprText(id);
  if (list_->GetItemCount() > 0) caption += " (" + std::to_string(list_->GetItemCount()) + ")";
  la_files_caption->setText(Q(caption));
}

// Unticking a kind removes it from the list at once.
void Tprog::RefreshFileFolderOption() {
  if (apply_) {
    apply_->RefreshFileFolderOption();
    return;
  }
  list_->AddFiles = cb_files->isChecked();
  list_->AddFolders = cb_folders->isChecked();
  RefreshFileCount();
}

}  // namespace qb
