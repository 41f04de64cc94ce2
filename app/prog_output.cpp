// The preview of the chosen storage format and the output commands: save,
// print and clipboard.
#include "app/prog.h"
#include "core/qtstrings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDialogButtonBox>
#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "app/longwork.h"
#include "app/settingstree.h"
#include "app/sheetpreview.h"
#include "app/storageformats.h"
#include "core/fsanswer.h"
#include "controls/linesview.h"
#include "controls/collapsiblesplitterpanel.h"
#include "controls/controlhelpers.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "controls/limits.h"
#include "core/basic.h"
#include "core/codepages.h"
#include "core/uitypes.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/export/exportcolumns.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/save_file_dialog.h"
#include "framework/qt/settings_container_panel.h"
#include "filelist/reading/filelistreading.h"
#include "filelist/qt/filelistqtadapter.h"
#include "filelist/qt/imageprint.h"
#include "filelist/export/savespreadsheet.h"
#include "filelist/export/exportstream.h"
#include "filelist/export/textexport.h"
#include "filelist/export/textlines.h"
#include "platform/qt/desktop.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

constexpr std::int32_t kUtf8CodePage = 65001;

// The code page and mark a text format is saved with: the hook's (tests),
// else the format's settings page.
TTextFileEncoding SaveEncoding(const std::function<TTextFileEncoding(std::int32_t)>& hook,
                               const TOrlProgObj* sp, std::int32_t format) {
  if (StorageFormatInfo(format).TextAlwaysUTF8) return {};
  return hook ? hook(format) : sp ? GetExportEncoding(sp->SettingsObj(), format) : TTextFileEncoding();
}

// The detail under text 154 when an image passes the size limits.
std::string TooLargeDetail() {
  return "> " + std::to_string(limits::kMaxBitmapSidePx) + " px / " +
         std::to_string(limits::kMaxBitmapBytes >> 20) + " MB";
}

// Why a file could not be written to path, in the system's words: what the
// target and its folder show (a folder in the way, a missing, non-folder or
// read-only folder), else the error of the failing call (err, its errno;
// later calls may have overwritten it, so it comes second). It asks the
// target's file system: a worker's call.
std::string WriteFailureReason(const std::string& path, int err) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const std::string folder = FolderOfPath(path).empty() ? std::string(".") : FolderOfPath(path);
  if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  if (::access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
  return err != 0 ? std::strerror(err) : std::string();
}

// The text the clipboard gets of a format: TXT, CSV and HTML as saved, the
// DIF text, XLSX and ODS tab-separated; -1 for the pictures.
std::int32_t ClipboardTextMode(std::int32_t format) {
  switch (format) {
    case sfTXT: return kExportModeTXT;
    case sfCSV: return kExportModeCSV;
    case sfHTML: return kExportModeHTML;
    case sfDIF: return kExportModeDIF;
    case sfXLSX:
    case sfODS: return kExportModeTSV;
    default: return -1;
  }
}

// The text preview's lines, made from the list as they are drawn; Select
// All and Copy copies the whole text through the window.
class TPreviewLines : public TLineSource {
 public:
  TPreviewLines(std::unique_ptr<TExportTextLines> lines, std::function<void(std::int64_t)> copyAll)
      : lines_(std::move(lines)), copyAll_(std::move(copyAll)) {}
  std::int64_t LineCount() const override { return lines_->LineCount(); }
  std::string_view Line(std::int64_t i) override { return lines_->Line(i); }
  std::int64_t LongestLine() const override { return lines_->LongestLine(); }
  bool CopyAll() override {
    copyAll_(lines_->Utf16Units());
    return true;
  }

 private:
  std::unique_ptr<TExportTextLines> lines_;
  std::function<void(std::int64_t)> copyAll_;
};

// Text 154, the target and the reason, each on its own paragraph.
std::string FailureMessage(const std::string& target, const std::string& reason) {
  std::string text = SprText(154);
  if (!target.empty()) text += "\r\n\r\n" + target;
  if (!reason.empty()) text += "\r\n\r\n" + reason;
  return text;
}

// Icons and types for a file-system model that guess nothing: Qt's own
// provider reads each listed file to guess its type, on the GUI thread.
// The type is not empty: the model shows an entry once its type differs
// from the none it was added with.
class NoGuessIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType) const override { return {}; }
  QIcon icon(const QFileInfo&) const override { return {}; }
  QString type(const QFileInfo&) const override { return QStringLiteral("-"); }
};

// Qt's print dialog builds a QFileSystemModel over the home folder for its
// output file's completer. By the time the dialog exists the model has
// asked for the home folder itself (its stat and a watch); its thread then
// lists the folder, following every link, and each answer it hands over
// would have its type guessed on the GUI thread, by reading the file. Its
// end waits for that thread, which a dead link holds. So the model watches
// nothing and guesses nothing, and one whose listing has not come back
// when the dialog ends is let go of: it frees itself when the listing
// ends, never if the listing does not.
constexpr const char* kListedProperty = "qbListed";
std::vector<QPointer<QFileSystemModel>> DisarmFileSystemModels(QObject& dialog) {
  static NoGuessIconProvider* const noGuesses = new NoGuessIconProvider;
  std::vector<QPointer<QFileSystemModel>> models;
  for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>()) {
    model->setOption(QFileSystemModel::DontWatchForChanges);
    model->setIconProvider(noGuesses);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, model,
                     [model] { model->setProperty(kListedProperty, true); });
    models.emplace_back(model);
  }
  return models;
}

void LetGoOfUnlisted(const std::vector<QPointer<QFileSystemModel>>& models) {
  for (const QPointer<QFileSystemModel>& model : models) {
    if (!model || model->property(kListedProperty).toBool()) continue;
    model->setParent(nullptr);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, model, &QObject::deleteLater);
  }
}

}  // namespace

// The memo font of a text format: the page's font name and size over the
// monospace default; a size of 0 or less keeps the default size.
void Tprog::ApplyMemoFont(std::int32_t format) {
  TPreviewFontSetting setting;
  if (PreviewFont)
    setting = PreviewFont(format);
  else if (SP)
    setting = GetPreviewFont(SP->SettingsObj(), format);
  // The monospace default, found once (at the start, or here when asked
  // before it).
  if (monoFontName_.empty()) GetMonospaceFont(la_files_desc, monoFontName_, monoFontSize_);
  const std::string& defaultName = monoFontName_;
  const int defaultSize = monoFontSize_;
  QFont font = memo_preview->font();
  if (setting.Valid && !setting.Name.empty() && setting.Name != kNoValueMarker)
    font.setFamily(ToQString(setting.Name));
  else if (defaultName != kNoValueMarker)
    font.setFamily(ToQString(defaultName));
  if (setting.Valid && setting.Size > 0)
    font.setPointSize(setting.Size);
  else if (defaultSize > 0)
    font.setPointSize(defaultSize);
  memo_preview->setFont(font);
}

void Tprog::SetStorageFormat(std::int32_t format) {
  if (format == sfPrint && StorageFormat != sfPrint) bt_save->setText(ToQString(SprTextDots(228)));
  if (StorageFormat == sfPrint && format != sfPrint) bt_save->setText(ToQString(SprTextDots(200)));
  StorageFormat = format;
  const TPreviewKind kind = StorageFormatInfo(format).Preview;
  // The outputs are laid out left to right, column after column, whatever
  // the language: a right-to-left window would mirror the text's columns
  // and the sheet.
  memo_preview->setLayoutDirection(Qt::LeftToRight);
  grid_preview->setLayoutDirection(Qt::LeftToRight);
  if (kind == TPreviewKind::kMemo) ApplyMemoFont(format);
  memo_preview->setVisible(kind == TPreviewKind::kMemo);
  grid_preview->setVisible(kind == TPreviewKind::kGrid);
  imagescrollbox_preview->setVisible(kind == TPreviewKind::kImage);
  if (cb_storageformat->SelectedIntId() != format) {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedIntId(format);
  }
}

bool Tprog::CopyTextToClipboard(std::int32_t format, TLongWork& work, std::int64_t reserveUnits) {
  const std::int32_t mode = ClipboardTextMode(format);
  if (mode < 0) return true;
  // The writer's pieces go straight into the clipboard's text: no copy of
  // the whole text is made beside it. Written aside; the clipboard is the
  // window's.
  QString text;
  if (!work.RunAside(
          [&](const TExportProgress& progress) {
            if (reserveUnits > 0 && reserveUnits < std::numeric_limits<qsizetype>::max())
              text.reserve(static_cast<qsizetype>(reserveUnits));
            TExportTextOut out;
            out.Consume = [&text](std::string_view piece) {
              text.append(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
            };
            if (!WriteExportText(*list_, mode, out, progress)) return false;
            out.Flush();
            return true;
          },
          list_))
    return false;
  QGuiApplication::clipboard()->setText(text);
  return true;
}

void Tprog::CopyPreviewText(std::int64_t reserveUnits) {
  if (work_) return;
  TLongWork work(QString(bt_clipbrd->text()).remove(QLatin1Char('&')).toStdString(), SprText(196));
  TWorkScope scope(*this, work, false);
  CopyTextToClipboard(StorageFormat, work, reserveUnits);
}

void Tprog::BeginWork(TLongWork& work, bool previewBuild) {
  work_ = &work;
  workIsPreview_ = previewBuild;
  // A save, copy or print measures the columns and then writes them, the
  // loop turning meanwhile: a value read in between would be written wider
  // than its column. The readers' hand-overs wait for the end. A preview
  // build gives way to the list's changes instead.
  if (!previewBuild) workHold_ = lv_files->ReadingOut().HoldHandOvers();
  if (OnLongWork) OnLongWork(work);
}

void Tprog::EndWork() {
  workHold_.Release();
  work_ = nullptr;
  workIsPreview_ = false;
  if (closeAfterWork_) {
    closeAfterWork_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  if (previewAfterWork_) {
    previewAfterWork_ = false;
    RequestPreview();
  }
}

void Tprog::cb_storageformatSelectionChange(const QString&, std::int32_t intId) {
  SetStorageFormat(intId);
  CreatePreview();
}

void Tprog::RefreshShowPreview() {
  ShowPreview = sps_preview->Open();
  if (FormReady && ShowPreview) CreatePreview();
}

// A long list is built in slices (app/longwork.h): the window stays drawn
// and the build gives way to a newer request, which the list's changes
// during it raise.
void Tprog::CreatePreview() {
  if (!FormReady || !ShowPreview) return;
  // This build already shows everything a pending request asked for.
  if (previewTimer_) previewTimer_->stop();
  previewAwaitsRows_ = previewAwaitsSearch_ = false;
  if (work_) {
    previewAfterWork_ = true;
    return;
  }
  ++PreviewBuilds;
  TLongWork work(SprText(15), SprText(196));
  TWorkScope scope(*this, work, true);
  bool built = true;
  switch (StorageFormatInfo(StorageFormat).Preview) {
    case TPreviewKind::kMemo: {
      // DIF is saved by its sheet writer and shown as its text; TXT and CSV
      // in their display forms (each cell isolated, so right-to-left cells
      // keep their columns in the left-to-right view).
      auto lines = std::make_unique<TExportTextLines>();
      // TXT in the columns its code page stores.
      const std::int32_t codePage =
          StorageFormat == sfTXT ? SaveEncoding(ExportEncoding, SP, StorageFormat).CodePage : cpUTF8;
      // Measured and counted aside, the window's thread asleep: a reader's
      // hand-over meanwhile ends the build first, as it aborts a build in
      // slices.
      const std::int32_t mode = ClipboardTextMode(StorageFormat);
      built = work.RunAside(
          [&](const TExportProgress& aside) {
            return lines->Build(*list_, mode, true, aside, SystemFormatSettings(), codePage);
          },
          list_);
      if (built) {
        memo_preview->SetSource(std::make_unique<TPreviewLines>(
            std::move(lines), [this](std::int64_t units) { CopyPreviewText(units); }));
        PreviewRows = PreviewTotalRows = list_->GetItemCount();
      }
      break;
    }
    case TPreviewKind::kGrid: built = CreatePreviewSpreadSheet(work); break;
    case TPreviewKind::kImage: built = CreatePreviewImg(StorageFormat == sfPrint, work); break;
  }
  if (!built) {
    // Cancelled by the user: an old preview would pass for the list's.
    if (work.Cancelled()) {
      memo_preview->SetText(std::string());
      sheetModel_->SetTable({}, {});
      imagescrollbox_preview->ClearImage();
      PreviewRows = PreviewTotalRows = 0;
      la_preview_caption->setText(ToQString(SprText(15)));
    }
    return;
  }
  if (StorageFormatInfo(StorageFormat).Preview == TPreviewKind::kGrid) PreviewRows = PreviewTotalRows = 0;
  // A capped preview (the pictures) says so in its caption: rows shown /
  // rows there are.
  std::string caption = SprText(15);
  if (PreviewTotalRows > PreviewRows)
    caption += "  (" + std::to_string(PreviewRows) + " / " +
               std::to_string(PreviewTotalRows) + " " + SprText(131) + ")";
  la_preview_caption->setText(ToQString(caption));
}

// Only the first rows are drawn: the whole list as one bitmap could need
// gigabytes. Saving and printing render everything. The rows are taken on
// this thread; measuring and drawing their text, most of the build, runs
// aside while the window's thread sleeps between its events.
bool Tprog::CreatePreviewImg(bool printLayout, TLongWork& work) {
  if (list_->GetItemCount() == 0) {
    imagescrollbox_preview->ClearImage();
    return true;
  }
  const std::shared_ptr<const TPreviewRows> rows =
      GatherPreview(*list_, printLayout ? kRenderMeasured : kRenderBitmap, kPreviewImageRowCap, work.Progress());
  if (!rows) return false;
  std::int32_t shown = 0, total = 0;
  std::unique_ptr<TImageAndPrintObj> r;
  const bool drawn = work.RunAside([&](const TExportProgress& progress) {
    bool stopped = false;
    r = DrawPreview(*rows, shown, total,
                    [&](std::int64_t done, std::int64_t all) { return progress(done, all) || !(stopped = true); });
    return !stopped;
  });
  if (!drawn) return false;
  PreviewRows = shown;
  PreviewTotalRows = total;
  if (!r || !r->IsValid() || r->GetBitmap().isNull())
    imagescrollbox_preview->ClearImage();
  else
    imagescrollbox_preview->TakeFromImageAndPrintObj(*r);
  return true;
}

bool Tprog::CreatePreviewSpreadSheet(TLongWork& work) {
  TStrArray2D table;
  // The rows the spreadsheet writers save, laid out by their layout, aside.
  if (list_->GetItemCount() > 0 &&
      !work.RunAside(
          [&](const TExportProgress& progress) {
            TExportTableLayout layout(*list_, true, true, false);
            layout.OnBegin = [&table](std::int64_t rows, std::size_t) {
              table.reserve(static_cast<std::size_t>(rows));
            };
            layout.OnRow = [&table](const TStrArray& cells, const TStrArray*) { table.push_back(cells); };
            return StreamExport(*list_, layout, progress);
          },
          list_))
    return false;
  std::vector<Qt::Alignment> alignments;
  if (!table.empty())
    for (const auto& f : GetExportColumnFormatInfos(*list_))
      alignments.push_back(f.Alignment == taRightJustify ? Qt::AlignRight
                           : f.Alignment == taCenter     ? Qt::AlignHCenter
                                                         : Qt::AlignLeft);
  sheetModel_->SetTable(std::move(table), std::move(alignments));
  // One line per cell as in the spreadsheet; the widths follow the rows in
  // view (Qt measures at most a thousand rows).
  grid_preview->resizeColumnsToContents();
  return true;
}

// ---- Output ------------------------------------------------------------------

bool Tprog::CheckBeforeOutput() {
  if (list_->GetItemCount() == 0) {
    Dialogs.ShowError(SprText(959) + "\r\n\r\n" + SprText(960));
    return false;
  }
  if (list_->Options().ExportColumns.empty()) {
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
    const auto& state = list_->ReaderStates()[category];
    if (state.ReaderRunning || state.ReaderRequested) q += "- " + SprText(id) + "\r\n";
  }
  q += "\r\n" + SprText(966);
  return Dialogs.AskYesNo(q);
}

void Tprog::bt_saveClick() {
  if (work_ || !CheckBeforeOutput()) return;
  if (StorageFormat == sfPrint)
    PrintList();
  else
    SaveFormat(StorageFormat);
}

void Tprog::m_printClick() {
  if (!work_ && CheckBeforeOutput()) PrintList();
}

bool Tprog::WriteFormat(std::int32_t format, const TTextFileEncoding& encoding, const std::string& path,
                        std::string& error, const TExportProgress& progress) {
  lostChars = 0;
  const TStorageFormatInfo& info = StorageFormatInfo(format);
  if (info.Format != format) return false;
  try {
    if (info.TextMode >= 0) {
      std::int64_t lost = 0;
      if (!SaveExportText(*list_, info.TextMode, path, encoding.CodePage, encoding.WriteBOM, lost,
                          progress))
        return false;
      lostChars = lost;
      lostCodePage = encoding.CodePage;
      return true;
    }
    if (info.SaveSheet) {
      TExportSaveResult result;
      const bool ok = info.SaveSheet(*list_, path, progress, &result, SystemFormatSettings());
      error = result.LastError;
      return ok;
    }
    if (info.SaveImage) {
      bool tooLarge = false;
      const bool ok = info.SaveImage(*list_, path, progress, &tooLarge);
      if (tooLarge) error = TooLargeDetail();
      return ok;
    }
    return false;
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
  // The writers write on the local disk, aside while the window's thread
  // sleeps (the readers' hand-overs wait); a worker places the file onto
  // the target, which may lie on a share that answers slowly or not at all.
  auto staged = std::make_shared<TStagedFile>(path);
  if (staged->Path().empty()) {
    Dialogs.ShowError(FailureMessage(path, std::strerror(errno)));
    return;
  }
  std::string error;
  bool ok = false, cancelled = false;
  int err = 0;
  {
    TLongWork work(SprText(200), SprText(196));
    TWorkScope scope(*this, work, false);
    // The settings are read here: the job reads the list only.
    const TTextFileEncoding encoding = SaveEncoding(ExportEncoding, SP, format);
    ok = work.RunAside(
        [&](const TExportProgress& progress) {
          errno = 0;
          const bool written = WriteFormat(format, encoding, staged->Path(), error, progress);
          err = errno;
          return written;
        },
        list_);
    cancelled = !ok && (work.Cancelled() || work.Aborted());
  }
  // A cancelled save wrote nothing and kept the old file: nothing to say.
  if (cancelled) return;
  if (!ok) {
    if (error.empty() && err != 0) error = std::strerror(err);
    Dialogs.ShowError(FailureMessage(path, staged->NamingTarget(error)));
    return;
  }
  // The text formats and DIF make missing folders, as their writers did.
  const bool createFolders = info.TextMode >= 0 || format == sfDIF;
  const TPlaceResult placed = AwaitPlaceStaged(std::move(staged), createFolders, WriteFailureReason);
  if (placed.Cancelled) return;
  if (!placed.Ok) {
    Dialogs.ShowError(FailureMessage(path, placed.Error));
    return;
  }
  // Written as chosen; what the code page could not hold is said once.
  if (lostChars > 0 && Dialogs.ShowWarning)
    Dialogs.ShowWarning(SprText(308) + " (" + CodePageToName(lostCodePage, false) +
                        "): " + std::to_string(lostChars) + "\r\n\r\n" + SprText(316));
  // The worker saw the file written: that is the answer to whether it is there.
  if (cb_openfileaftercreation->isChecked()) OpenWithDefaultProgram(path);
}

void Tprog::PrintList() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(ToQString(SprText(251)));
  if (!Dialogs.PrintSetup(*printer)) return;
  // The printer goes to the print run: its target is named beforehand. A
  // PDF is drawn on the local disk and placed as a save places its file.
  const std::string file = printer->outputFileName().toStdString();
  const std::string target = file.empty() ? printer->printerName().toStdString() : file;
  std::shared_ptr<TStagedFile> staged;
  if (!file.empty()) {
    staged = std::make_shared<TStagedFile>(file);
    if (staged->Path().empty()) {
      Dialogs.ShowError(FailureMessage(file, std::strerror(errno)));
      return;
    }
    printer->setOutputFileName(ToQString(staged->Path()));
  }
  bool printed = false, cancelled = false;
  int err = 0;
  {
    TLongWork work(SprTextDots(228), SprText(196));
    TWorkScope scope(*this, work, false);
    errno = 0;
    printed = PrintFileList(*list_, SprText(251), std::move(printer), work.Progress());
    err = errno;
    cancelled = !printed && (work.Cancelled() || work.Aborted());
  }
  if (cancelled) return;
  if (!printed) {
    Dialogs.ShowError(FailureMessage(target, err ? std::strerror(err) : std::string()));
    return;
  }
  if (!staged) return;
  const TPlaceResult placed = AwaitPlaceStaged(std::move(staged), false, WriteFailureReason);
  if (!placed.Ok && !placed.Cancelled) Dialogs.ShowError(FailureMessage(file, placed.Error));
}

bool ExecPrintDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  const std::vector<QPointer<QFileSystemModel>> models = DisarmFileSystemModels(dialog);
  dialog.setWindowTitle(ToQString(SprText(909)));
  // Qt completes the output file's name from that model, browses with
  // QFileDialog and checks the file on Print with QFileInfo and an open for
  // appending: each asks the file system on the GUI thread. The browse
  // button opens the program's own save dialog, which asks on workers.
  auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (fileName) {
    fileName->setCompleter(nullptr);
    for (QCompleter* completer : fileName->findChildren<QCompleter*>()) delete completer;
  }
  auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
  if (browse && fileName && QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr)) {
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, fileName] {
      // Split by the text alone: the folder is the dialog's to list.
      const std::string path = fileName->text().toStdString();
      const std::size_t slash = path.rfind('/');
      const std::string folder = slash == std::string::npos ? QDir::homePath().toStdString() : path.substr(0, slash + 1);
      const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      const std::string chosen = ShowSaveFileDialog(name, "pdf", folder, false, {}, {}, &dialog);
      if (chosen != kNoValueMarker) fileName->setText(ToQString(chosen));
    });
  } else if (browse) {
    browse->hide();
    browse->setEnabled(false);
  }
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  if (fileName && buttons &&
      QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields()))) {
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, fileName] {
      // A printer, not a file: nothing to ask.
      if (!fileName->isEnabled()) {
        dialog.accept();
        return;
      }
      std::string path = fileName->text().toStdString();
      if (!path.empty() && path.front() != '/') path = QDir::homePath().toStdString() + "/" + path;
      // What lies at the path, asked on a worker: 0 nothing, 1 a file, 2 a folder.
      const std::optional<int> kind = AwaitFs<int>(path, [path] {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return 0;
        return S_ISDIR(st.st_mode) ? 2 : 1;
      });
      if (!kind) return;  // the wait cancelled: the dialog stays
      if (*kind == 2) {
        QMessageBox::warning(&dialog, dialog.windowTitle(),
                             ToQString(FailureMessage(path, std::strerror(EISDIR))));
        return;
      }
      if (*kind == 1 &&
          QMessageBox::question(&dialog, dialog.windowTitle(),
                                ToQString(SprText(160) + "\r\n\r\n" + path + "\r\n\r\n" + SprText(528)),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
      dialog.accept();
    });
  }
  const bool accepted = dialog.exec() == QDialog::Accepted;
  LetGoOfUnlisted(models);
  return accepted;
}

void Tprog::bt_clipbrdClick() {
  if (work_ || !CheckBeforeOutput()) return;
  TLongWork work(QString(bt_clipbrd->text()).remove(QLatin1Char('&')).toStdString(), SprText(196));
  TWorkScope scope(*this, work, false);
  if (StorageFormatInfo(StorageFormat).Preview == TPreviewKind::kImage) {
    bool tooLarge = false;
    errno = 0;
    if (!CopyImageToClipboard(*list_, StorageFormat == sfPrint, work.Progress(), &tooLarge) &&
        !work.Cancelled() && !work.Aborted()) {
      const int err = errno;
      Dialogs.ShowError(FailureMessage(
          std::string(), tooLarge ? TooLargeDetail() : err ? std::strerror(err) : std::string()));
    }
  } else {
    CopyTextToClipboard(StorageFormat, work);
  }
}

}  // namespace qb
