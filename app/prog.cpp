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

// Until the export settings pages exist, the text outputs use their
// defaults: UTF-8 without a byte-order mark.
constexpr std::int32_t kUtf8CodePage = 65001;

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

// ---- Preview -----------------------------------------------------------------

void Tprog::SetStorageFormat(std::int32_t format) {
  if (format == sfPrint && StorageFormat != sfPrint) bt_save->setText(Q(Dots(228)));
  if (StorageFormat == sfPrint && format != sfPrint) bt_save->setText(Q(Dots(200)));
  StorageFormat = format;
  const TPreviewKind kind = StorageFormatInfo(format).Preview;
  memo_preview->setVisible(kind == TPreviewKind::kMemo);
  grid_preview->setVisible(kind == TPreviewKind::kGrid);
  imagescrollbox_preview->setVisible(kind == TPreviewKind::kImage);
  if (cb_storageformat->SelectedIntId() != format) {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedIntId(format);
  }
}

std::string Tprog::TextOf(std::int32_t format) const {
  std::string text;
  switch (format) {
    case sfTXT: ExportTXT(*list_, text); break;
    case sfCSV: ExportCSV(*list_, text); break;
    case sfHTML: ExportHTML(*list_, text); break;
    case sfDIF: ExportDIFText(*list_, text); break;
    case sfXLSX:
    case sfODS: ExportTabSeparated(*list_, text); break;
    default: break;
  }
  return text;
}

void Tprog::cb_storageformatSelectionChange(const QString&, std::int32_t intId) {
  SetStorageFormat(intId);
  CreatePreview();
}

void Tprog::RefreshShowPreview() {
  const QList<int> sizes = sp_files_preview->sizes();
  ShowPreview = sizes.size() < 2 || sizes[1] > 0;
  if (FormReady && ShowPreview) CreatePreview();
}

void Tprog::CreatePreview() {
  if (!FormReady || !ShowPreview) return;
  ++PreviewBuilds;
  switch (StorageFormatInfo(StorageFormat).Preview) {
    case TPreviewKind::kMemo: memo_preview->SetText(TextOf(StorageFormat)); break;
    case TPreviewKind::kGrid: CreatePreviewSpreadSheet(); break;
    case TPreviewKind::kImage: CreatePreviewImg(StorageFormat == sfPrint); break;
  }
}

void Tprog::CreatePreviewImg(bool printLayout) {
  if (list_->GetItemCount() == 0) {
    imagescrollbox_preview->ClearImage();
    return;
  }
  const QImage image = RenderListImage(kPreviewImageRowCap);
  if (image.isNull())
    imagescrollbox_preview->ClearImage();
  else
    imagescrollbox_preview->LoadGraphic(image);
}

void Tprog::CreatePreviewSpreadSheet() {
  TStrArray2D table;
  if (list_->GetItemCount() > 0) GetExportTablePlain(*list_, true, false, kExportTargetOther, table);
  grid_preview->setUpdatesEnabled(false);
  grid_preview->clear();
  if (table.empty() || table[0].empty()) {
    grid_preview->setRowCount(0);
    grid_preview->setColumnCount(0);
    grid_preview->setUpdatesEnabled(true);
    return;
  }
  const int cols = static_cast<int>(table[0].size());
  const int rows = static_cast<int>(table.size());
  grid_preview->setColumnCount(cols);
  grid_preview->setRowCount(rows);
  const auto formats = GetExportColumnFormatInfos(*list_);
  QStringList titles;
  for (int c = 0; c < cols; ++c) titles << Q(IntToLetters(true, c + 1));
  grid_preview->setHorizontalHeaderLabels(titles);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols && c < static_cast<int>(table[r].size()); ++c) {
      auto* item = new QTableWidgetItem(Q(table[r][c]));
      if (c < static_cast<int>(formats.size())) {
        const TAlignment a = formats[c].Alignment;
        item->setTextAlignment((a == taRightJustify ? Qt::AlignRight
                                : a == taCenter    ? Qt::AlignHCenter
                                                   : Qt::AlignLeft) |
                               Qt::AlignVCenter);
      }
      grid_preview->setItem(r, c, item);
    }
  grid_preview->setUpdatesEnabled(true);
}

// The list drawn as its text table in the preview font, black on white, one
// line per row. A stand-in for the list's own image rendering.
QImage Tprog::RenderListImage(std::int32_t maxRows, bool* tooLarge) const {
  if (tooLarge) *tooLarge = false;
  std::string text;
  if (list_->GetItemCount() == 0 || !ExportTXT(*list_, text) || text.empty()) return QImage();
  QStringList lines = Q(text).split("\r\n");
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (maxRows > 0 && lines.size() > maxRows) lines = lines.mid(0, maxRows);
  QFont font = memo_preview->font();
  const QFontMetrics fm(font);
  int width = 0;
  for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
  const int margin = 10;
  const std::int64_t w = std::int64_t(width) + 2 * margin;
  const std::int64_t h = std::int64_t(lines.size()) * fm.lineSpacing() + 2 * margin;
  if (w > kImageSideLimit || h > kImageSideLimit || w * h * 4 > kImageByteLimit) {
    if (tooLarge) *tooLarge = true;
    return QImage();
  }
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  int y = margin + fm.ascent();
  for (const QString& l : lines) {
    p.drawText(margin, y, l);
    y += fm.lineSpacing();
  }
  return image;
}

// ---- Output ------------------------------------------------------------------

bool Tprog::CheckBeforeOutput() {
  if (list_->GetItemCount() == 0) {
    Dialogs.ShowError(SprText(959) + "\r\n\r\n" + SprText(960));
    return false;
  }
  if (list_->ExportColumns.empty()) {
    Dialogs.ShowError(SprText(959) + "\r\n\r\n" + SprText(961));
    return false;
  }
  if (IsReadingOutDone(*list_)) return true;
  std::string q = SprText(962) + " " + SprText(963) + "\r\n\r\n" + SprText(964) + ": \r\n";
  // The categories in the order of the question; attributes are named too.
  const std::pair<TFileListViewReaderCategory, int> names[] = {
      {flvReaderAudio, 706},     {flvReaderVideo, 721},     {flvReaderImage, 576},
      {flvReaderText, 557},      {flvReaderDocument, 570},  {flvReaderCheckSums, 346},
      {flvReaderAttributes, 329}, {flvReaderVolume, 925}};
  for (const auto& [category, id] : names) {
    const auto& state = list_->ReaderStates[category];
    if (state.ReaderRunning || state.ReaderRequested) q += "- " + SprText(id) + "\r\n";
  }
  q += "\r\n" + SprText(966);
  return Dialogs.AskYesNo(q);
}

void Tprog::bt_saveClick() {
  if (!CheckBeforeOutput()) return;
  if (StorageFormat == sfPrint)
    PrintList();
  else
    SaveFormat(StorageFormat);
}

void Tprog::m_printClick() {
  if (CheckBeforeOutput()) PrintList();
}

bool Tprog::WriteFormat(std::int32_t format, const std::string& path, std::string& error) {
  try {
    switch (format) {
      case sfTXT:
      case sfCSV:
      case sfHTML: {
        const std::string text = TextOf(format);
        return SaveTextFile(text, path, kUtf8CodePage, false, false);
      }
      case sfXLSX:
      case sfODS:
      case sfDIF: {
        TExportSaveResult result;
        const bool ok = format == sfXLSX ? SaveAsXLSX(*list_, path, {}, &result)
                        : format == sfODS ? SaveAsODS(*list_, path, {}, &result)
                                          : SaveAsDIF(*list_, path, {}, &result);
        error = result.LastError;
        return ok;
      }
      case sfBMP:
      case sfPNG:
      case sfJPG: {
        bool tooLarge = false;
        const QImage image = RenderListImage(0, &tooLarge);
        if (image.isNull()) {
          if (tooLarge) error = "> " + std::to_string(kImageSideLimit) + " px";
          return false;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const char* kind = format == sfBMP ? "BMP" : format == sfPNG ? "PNG" : "JPG";
        if (!image.save(&buffer, kind)) return false;
        return SafeWriteFile(path, std::string_view(bytes.constData(), bytes.size()), true);
      }
      default: return false;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void Tprog::SaveFormat(std::int32_t format) {
  const TStorageFormatInfo& info = StorageFormatInfo(format);
  // Every format asks before overwriting, the images too.
  const std::string path =
      Dialogs.SaveFile(ProposedFileName(format, SprText(251)), info.Extension, InitialDirSave, true);
  if (path.empty() || path == kNoValueMarker) return;
  InitialDirSave = FolderOfPath(path);
  std::string error;
  if (!WriteFormat(format, path, error)) {
    Dialogs.ShowError(SprText(154) + (error.empty() ? std::string() : "\r\n\r\n" + error));
    return;
  }
  std::error_code ec;
  if (cb_openfileaftercreation->isChecked() && std::filesystem::exists(path, ec))
    Dialogs.OpenDocument(path);
}

void Tprog::PrintList() {
  QPrinter printer;
  printer.setDocName(Q(SprText(251)));
  if (!Dialogs.PrintSetup(printer)) return;
  QTextDocument doc;
  doc.setDefaultFont(memo_preview->font());
  doc.setPlainText(Q(TextOf(sfTXT)));
  doc.print(&printer);
}

void Tprog::bt_clipbrdClick() {
  if (!CheckBeforeOutput()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (StorageFormatInfo(StorageFormat).Preview == TPreviewKind::kImage) {
    bool tooLarge = false;
    const QImage image = RenderListImage(0, &tooLarge);
    if (image.isNull()) {
      Dialogs.ShowError(SprText(154));
      return;
    }
    clipboard->setImage(image);
  } else {
    clipboard->setText(Q(TextOf(StorageFormat)));
  }
}

}  // namespace qb
