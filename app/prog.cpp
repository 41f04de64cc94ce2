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
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/settingstree.h"
#include "app/storageformats.h"
#include "controls/advancedmemo.h"
#include "controls/controlhelpers.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "core/basic.h"
#include "core/uitypes.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/exporttable.h"
#include "framework/qt/settings_container_panel.h"
#include "filelist/filelistreading.h"
#include "filelist/qt/filelisttablemodel.h"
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

Tprog::Tprog(QWidget* parent) : QMainWindow(parent), list_(std::make_unique<TFileListModel>()) {
  setObjectName("prog");
  setMinimumSize(750, 500);
  resize(1079, 791);
  setAcceptDrops(true);
  BuildComponents();
  BuildMenu();
  Dialogs = StandardProgDialogs(this);
  FormCreate();
}

// The table model goes before the list it reads from.
Tprog::~Tprog() {
  lv_files->setModel(nullptr);
  delete tableModel_;
  tableModel_ = nullptr;
}

void Tprog::BuildComponents() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* sp_client = new QSplitter(Qt::Horizontal, central);
  outer->addWidget(sp_client, 1);

  // Left: files above, preview below.
  sp_files_preview = new QSplitter(Qt::Vertical, sp_client);
  auto* sps_files = new QWidget(sp_files_preview);
  auto* filesLayout = new QVBoxLayout(sps_files);
  filesLayout->setContentsMargins(10, 10, 10, 7);
  la_files_caption = new QLabel(sps_files);
  QFont bold = la_files_caption->font();
  bold.setBold(true);
  la_files_caption->setFont(bold);
  la_files_desc = new QLabel(sps_files);
  la_files_desc->setWordWrap(true);
  lv_files = new QTableView(sps_files);
  lv_files->setObjectName("lv_files");
  lv_files->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv_files->verticalHeader()->hide();
  lv_files->setShowGrid(false);
  lv_files->setAcceptDrops(false);
  tableModel_ = new TFileListTableModel(*list_, nullptr);
  lv_files->setModel(tableModel_);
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
  bt_addfiles_ = new QPushButton(sps_files);
  bt_searchdir_ = new QPushButton(sps_files);
  bt_removeall_ = new QPushButton(sps_files);
  pa_files_bottom->addWidget(bt_addfiles_);
  pa_files_bottom->addWidget(bt_searchdir_);
  pa_files_bottom->addStretch(1);
  pa_files_bottom->addWidget(bt_removeall_);
  filesLayout->addWidget(la_files_caption);
  filesLayout->addWidget(la_files_desc);
  filesLayout->addWidget(lv_files, 1);
  filesLayout->addWidget(pa_status);
  filesLayout->addLayout(pa_files_bottom);

  auto* sps_preview = new QWidget(sp_files_preview);
  auto* previewLayout = new QVBoxLayout(sps_preview);
  previewLayout->setContentsMargins(10, 10, 10, 7);
  la_preview_caption = new QLabel(sps_preview);
  la_preview_caption->setFont(bold);
  memo_preview = new TAdvancedMemo(sps_preview);
  memo_preview->setObjectName("memo_preview");
  memo_preview->setReadOnly(true);
  memo_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A text box takes text drops itself and would swallow the file drops.
  memo_preview->setAcceptDrops(false);
  memo_preview->viewport()->setAcceptDrops(false);
  grid_preview = new QTableWidget(sps_preview);
  grid_preview->setObjectName("grid_preview");
  grid_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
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

  // Right: include boxes, columns, export format.
  auto* sps_right = new QWidget(sp_client);
  sps_right->setMinimumWidth(275);
  auto* right = new QVBoxLayout(sps_right);
  right->setContentsMargins(10, 10, 10, 7);
  la_include = new QLabel(sps_right);
  la_include->setFont(bold);
  cb_files = new QCheckBox(sps_right);
  cb_folders = new QCheckBox(sps_right);
  la_columns = new QLabel(sps_right);
  la_columns->setFont(bold);
  la_storageformat = new QLabel(sps_right);
  la_storageformat->setFont(bold);
  cb_storageformat = new TComboBoxSpr(sps_right);
  cb_storageformat->setObjectName("cb_storageformat");
  cb_storageformat->setMaxVisibleItems(12);
  cb_openfileaftercreation = new QCheckBox(sps_right);
  right->addWidget(la_include);
  right->addWidget(cb_files);
  right->addWidget(cb_folders);
  right->addSpacing(10);
  SC = new TSettingsContainer(sps_right);
  SC->setObjectName("SC");
  right->addWidget(la_columns);
  right->addWidget(SC, 1);
  right->addSpacing(15);
  right->addWidget(la_storageformat);
  right->addWidget(cb_storageformat);
  right->addWidget(cb_openfileaftercreation);
  sp_client->addWidget(sp_files_preview);
  sp_client->addWidget(sps_right);
  sp_client->setStretchFactor(0, 1);
  sp_client->setStretchFactor(1, 0);
  sp_client->setSizes({706, 373});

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
  connect(sp_files_preview, &QSplitter::splitterMoved, this, [this] { RefreshShowPreview(); });
  connect(cb_files, &QCheckBox::toggled, this, [this] { RefreshFileFolderOption(); });
  connect(cb_folders, &QCheckBox::toggled, this, [this] { RefreshFileFolderOption(); });
}

void Tprog::BuildMenu() {
  m_file = menuBar()->addMenu(QString());
  m_save = m_file->addAction(QString(), QKeySequence("Ctrl+S"), this, [this] { bt_saveClick(); });
  m_print = m_file->addAction(QString(), QKeySequence("Ctrl+P"), this, [this] { m_printClick(); });
  m_clipbrd = m_file->addAction(QString(), QKeySequence("Shift+Ctrl+C"), this,
                                [this] { bt_clipbrdClick(); });
  m_file->addSeparator();
  auto addFiles = [this] {
    const QStringList files = QFileDialog::getOpenFileNames(this, Q(Dots(506)), Q(list_->LastFolder));
    TStrArray paths;
    for (const QString& f : files) paths.push_back(S(f));
    AddPaths(paths);
  };
  auto searchDir = [this] {
    const QString dir = QFileDialog::getExistingDirectory(this, Q(Dots(508)), Q(list_->LastFolder));
    if (!dir.isEmpty()) AddPaths({S(dir)});
  };
  auto removeAll = [this] {
    list_->ResetRows([this] { list_->EmptyList(); });
    AfterListChange();
  };
  m_addfiles_ = m_file->addAction(QString(), QKeySequence("Ctrl+O"), this, addFiles);
  m_searchdir_ = m_file->addAction(QString(), QKeySequence("Ctrl+D"), this, searchDir);
  m_file->addSeparator();
  m_removeall_ = m_file->addAction(QString(), QKeySequence("Shift+Ctrl+W"), this, removeAll);
  m_file->addSeparator();
  // Esc closes the window, as the menu table has it.
  m_exit = m_file->addAction(QString(), QKeySequence(Qt::Key_Escape), this, [this] { close(); });
  connect(bt_addfiles_, &QPushButton::clicked, this, addFiles);
  connect(bt_searchdir_, &QPushButton::clicked, this, searchDir);
  connect(bt_removeall_, &QPushButton::clicked, this, removeAll);
}

void Tprog::FormCreate() {
  FormReady = false;
  ShowPreview = true;
  StorageFormat = 0;
  InitialDirSave.clear();
  list_->EmptyList();

  std::string fontName;
  int fontSize = 0;
  GetMonospaceFont(la_files_desc, fontName, fontSize);
  if (fontName != kNoValueMarker) {
    QFont f(Q(fontName));
    if (fontSize > 0) f.setPointSize(fontSize);
    memo_preview->setFont(f);
  }

  // The list's settings for the main window.
  list_->AllowDublicates = false;
  list_->OpenFileOnDoubleClick = false;
  list_->ShowStandardPopUpMenu = true;
  list_->ShowFilterOptOnlyTextFiles = true;
  list_->CollectFilesRemoved = true;
  list_->ReadOutDates = true;
  list_->OnAddingDone = [this](const TIntArray&) { AfterListChange(); };
  list_->OnDeletionDone = [this] { AfterListChange(); };
  list_->OnSortingDone = [this] { CreatePreview(); };

  {
    const QSignalBlocker b1(cb_files), b2(cb_folders);
    cb_files->setChecked(true);
    cb_folders->setChecked(false);
  }
  cb_openfileaftercreation->setChecked(true);
  RefreshFileFolderOption();

  auto& sc = SC->Model();
  sc.OpenWithCheckBox = false;
  sc.SetStrCaptionOptionButtons("Options");
  DeclareSettingsTree(sc);
  SC->BuildControls();
  // The defaults (the open General group) until start settings are loaded.
  sc.ResetToDefaults();
  // Until the settings are applied option by option, a column tab switched
  // on or off changes the exported columns and the preview at once.
  sc.OnTabActivationChange = [this](std::int32_t, bool) { RefreshColumns(); };

  for (const auto& f : kStorageFormats) cb_storageformat->AddItem(f.TextId, "", f.StrId, f.Format);
  {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedIntId(sfTXT);
  }

  SetCaptions(Language);
  FormReady = true;
  RefreshColumns();
  SetStorageFormat(StorageFormat);
}

// The active column tabs in the order list's order become the exported and
// the shown columns.
void Tprog::RefreshColumns() {
  if (!FormReady) return;
  list_->ExportColumns = ActiveColumnsInOrder(SC->Model());
  list_->SetVisibleColumns(list_->ExportColumns);
  const auto& columns = list_->ExportColumns;
  for (int i = 0; i < tableModel_->columnCount() && i < static_cast<int>(columns.size()); ++i)
    lv_files->setColumnWidth(i, columns[i].ColumnType == flvColPath   ? 300
                                : columns[i].ColumnType == flvColName ? 200
                                                                      : 90);
  CreatePreview();
}

void Tprog::SetCaptions(int language) {
  Language = language;
  LoadLanguage(language);
  setLayoutDirection(IsRightToLeftLanguage(language) ? Qt::RightToLeft : Qt::LeftToRight);
  m_file->setTitle(Q(SprText(9)));
  m_save->setText(Q(Dots(908)));
  m_print->setText(Q(Dots(909)));
  m_clipbrd->setText(Q(SprText(910)));
  m_addfiles_->setText(Q(Dots(506)));
  m_searchdir_->setText(Q(Dots(508)));
  m_removeall_->setText(Q(SprText(54)));
  m_exit->setText(Q(SprText(222)));
  RefreshFileCount();
  bt_addfiles_->setText(Q(Dots(506)));
  bt_searchdir_->setText(Q(Dots(508)));
  la_preview_caption->setText(Q(SprText(15)));
  la_include->setText(Q(SprText(514)));
  la_columns->setText(Q(SprText(568)));
  la_storageformat->setText(Q(SprText(212)));
  la_files_desc->setText(Q(SprText(511)));
  bt_removeall_->setText(Q(SprText(53)));
  cb_files->setText(Q(SprText(10)));
  cb_folders->setText(Q(SprText(247)));
  cb_openfileaftercreation->setText(Q(SprText(184)));
  bt_save->setText(Q(Dots(StorageFormat == sfPrint ? 228 : 200)));
  bt_clipbrd->setText(Q(SprText(535)));
  cb_storageformat->UpdateLanguage();
  SC->UpdateLanguage(language);
  auto& e = list_->ExportFormatInfo;
  e.HiddenYesText = e.ReadOnlyYesText = SprText(1049);
  e.HiddenNoText = e.ReadOnlyNoText = SprText(1050);
  if (FormReady) CreatePreview();
}

void Tprog::RefreshFileCount() {
  const bool files = cb_files->isChecked(), folders = cb_folders->isChecked();
  const int id = files == folders ? 250 : (files ? 10 : 247);
  std::string caption = SprText(id);
  if (list_->GetItemCount() > 0) caption += " (" + std::to_string(list_->GetItemCount()) + ")";
  la_files_caption->setText(Q(caption));
}

void Tprog::RefreshFileFolderOption() {
  list_->AddFiles = cb_files->isChecked();
  list_->AddFolders = cb_folders->isChecked();
  RefreshFileCount();
}

void Tprog::AddPaths(const TStrArray& paths) {
  if (paths.empty()) return;
  list_->AddDroppedFiles(paths, true);
}

void Tprog::AfterListChange() {
  RefreshFileCount();
  CreatePreview();
}

void Tprog::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Tprog::dropEvent(QDropEvent* event) {
  TStrArray paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(S(url.toLocalFile()));
  AddPaths(paths);
  event->acceptProposedAction();
}

void Tprog::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  bt_save->setFocus();
}

}  // namespace qb
