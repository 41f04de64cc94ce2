// The window's reactions to files arriving, to the list reporting the end
// of adding, removing, sorting, rearranging and reading, to reading
// progress, to the preview side opening or closing, and the end of the
// window. Nothing here processes pending events: the reading handlers run
// between two hand-overs of the reader threads.
#include "app/prog.h"
#include "core/qtstrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/applysettings.h"
#include "app/longwork.h"
#include "controls/fswaitview.h"
#include "controls/idcombobox.h"
#include "controls/progressdialogs.h"
#include "core/config.h"
#include "core/numbers.h"
#include "filelist/qt/filelistviewspr.h"
#include "filelist/reading/filelistreading.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// The window's own keys of every settings file.
constexpr const char* kMainSection = "main";
constexpr const char* kKeyStorageFormat = "storage_format";
constexpr const char* kKeyInitialDirSave = "initialdir_save";
// Lists shorter than this sort within a slice.
constexpr std::size_t kLongWorkEntries = 50000;

}  // namespace

void Tprog::ConnectListEvents() {
  list_->SetOnAddingDone([this](const TIntArray&) { lv_filesAddingDone(); });
  list_->SetOnDeletionDone([this] { lv_filesDeletionDone(); });
  list_->SetOnSortingDone([this] { lv_filesSortingDone(); });
  lv_files->OnRearrangingDone = [this] { lv_filesRearrangingDone(); };
  lv_files->OnReadingOutDone = [this] { lv_filesReadingOutDone(); };
  lv_files->OnReadingOutStatus = [this](std::int32_t current, std::int32_t count,
                                        const TFileListViewReadingOutStatusInfoArray& status) {
    lv_filesReadingOutStatus(current, count, status);
  };
  // A sort of a long list keeps the window drawn, with the progress window
  // and Cancel once it takes long; inside other long work, whose loop turns
  // already, and for short lists it runs at once.
  list_->SetRunLongWork([this](const std::function<void(const TExportProgress&, const TRunAside&)>& work) {
    if (work_ || list_->Items().size() < kLongWorkEntries) {
      work({}, {});
      return;
    }
    // A turn of the loop inside a sort also lays out and paints the view:
    // its slices stay as short as every long work's (SliceMs); 40 ms of keys
    // before such a turn kept the window past 80 ms at a million entries.
    TLongWork sorting(SprText(652), SprText(196));
    TWorkScope scope(*this, sorting, false);
    // What waits for the loop (the view laying out a changed column set)
    // runs before the keys' first slice, not after it in the same wait.
    sorting.Turn();
    // The readers' hand-overs wait for the sort's end (TWorkScope), so
    // nothing ends the keys' reading aside but the user.
    work(sorting.Progress(),
         [this, &sorting](const std::function<bool(const TExportProgress&)>& job) { return sorting.RunAside(job, list_); });
  });
  if (!previewTimer_) {
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(0);
    connect(previewTimer_, &QTimer::timeout, this, [this] {
      if (closing_) return;
      // A folder search's turns run this timer: a build then shows a list
      // still growing, is thrown away at the end of the adding (which asks
      // again), and each of its slices adds to a slice of the search.
      if (list_->SearchingFolder()) {
        previewAwaitsSearch_ = true;
        return;
      }
      // A build's slices turn the loop; a step of the view's rows in that
      // turn would lay out the whole list after a slice, and together they
      // hold the window too long. The build follows the last step instead.
      if (lv_files->QtAdapter().RowsPending()) {
        previewAwaitsRows_ = true;
        return;
      }
      CreatePreview();
    });
    connect(&lv_files->QtAdapter(), &TFileListQtAdapter::RowsCaughtUp, this, [this] {
      if (!previewAwaitsRows_) return;
      previewAwaitsRows_ = false;
      if (!closing_) previewTimer_->start();
    });
    // The view lays out a changed list (rows added, sorted) in a timer turn,
    // which may be the one the request's timer fires in: a build's first
    // slice right after the layout held the window for both, X events
    // waiting. Started again, the timer fires in the next turn.
    lv_files->OnItemsLaidOut = [this] {
      if (previewTimer_->isActive()) previewTimer_->start();
    };
  }
}

// ---- Preview requests ----------------------------------------------------------

void Tprog::RequestPreview() {
  if (!FormReady || !ShowPreview || closing_) return;
  // A build under way shows the list as it was: it gives way to this one.
  if (work_ && workIsPreview_) work_->Abort();
  // A window being shown is drawn first; the build of a long list follows
  // in slices. The start-up's requests come before the show.
  if (!painted_ && (isVisible() || !startedUp_)) {
    previewAwaitsPaint_ = true;
    heldAtBuild_ = PreviewBuilds;
    return;
  }
  previewTimer_->start();
}

void Tprog::FlushPreview() {
  if (!PreviewPending() && !previewAwaitsPaint_) return;
  previewTimer_->stop();
  previewAwaitsRows_ = previewAwaitsPaint_ = previewAwaitsSearch_ = false;
  if (!closing_) CreatePreview();
}

bool Tprog::PreviewPending() const {
  return previewAwaitsRows_ || previewAwaitsSearch_ || (previewAwaitsPaint_ && isVisible()) ||
         (previewTimer_ && previewTimer_->isActive());
}

// ---- The form ------------------------------------------------------------------

void Tprog::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  bt_save->setFocus();
}

// The children are painted in the same pass, after the window; a build
// asked for before it starts once this paint has gone to the screen.
void Tprog::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  // The progress windows of a search and of long work, and the window of a
  // wait on a share, made while the program waits for its user: made as
  // they were needed, on a busy machine they held the window 70-100 ms
  // (the wait's 40-110).
  QTimer::singleShot(0, this, [] { TFileSearchProgressObj().PrepareWindow(); });
  QTimer::singleShot(0, this, [] { TLongWork::PrepareWindow(); });
  QTimer::singleShot(0, this, [] { PrepareFsWaitWindow(); });
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!previewAwaitsPaint_) return;
        previewAwaitsPaint_ = false;
        // A build since the held request (the format chosen) showed the list.
        if (PreviewBuilds == heldAtBuild_) RequestPreview();
      },
      Qt::QueuedConnection);
}

void Tprog::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Tprog::dropEvent(QDropEvent* event) {
  TStrArray paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  FormDropFiles(std::move(paths));
  event->acceptProposedAction();
}

void Tprog::FormDropFiles(TStrArray paths) {
  if (paths.empty() || closing_) return;
  list_->AddDroppedFiles(std::move(paths), true);
}

void Tprog::AddPaths(TStrArray paths) { FormDropFiles(std::move(paths)); }

// Esc is the menu's key for Exit. While a folder search or another long
// task runs, the key may still reach this window (before its progress window
// shows or holds the keyboard): there it cancels the task, keeping what was
// found. Under any other dialog it does nothing.
void Tprog::m_exitClick() {
  if (TBaseProgressDialogObj::CancelWorkUnderWay()) return;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) return;
  close();
}

// The close query of the program object has already run (its filter stops
// a refused close before this handler).
void Tprog::closeEvent(QCloseEvent* event) {
  // Long work reads the list: it stops first, the close follows its end.
  if (work_) {
    work_->Abort();
    closeAfterWork_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) StopReading();
}

// No reading category is started again, every running pass is asked to
// stop at its next entry (or hash block), and nothing the readers still
// hand over reaches the status strip or the preview. The threads are joined
// (one held in the kernel past a bounded wait is left behind) and their
// pending hand-overs dropped when the list goes (destructor).
void Tprog::StopReading() {
  if (!lv_files) return;
  closing_ = true;
  if (previewTimer_) previewTimer_->stop();
  previewAwaitsRows_ = previewAwaitsPaint_ = previewAwaitsSearch_ = false;
  lv_files->OnReadingOutDone = nullptr;
  lv_files->OnReadingOutStatus = nullptr;
  list_->SetOnAddingDone(nullptr);
  list_->SetOnDeletionDone(nullptr);
  list_->SetOnSortingDone(nullptr);
  lv_files->ReadingOut().StopAll();
}

void Tprog::FreeList() {
  StopReading();
  apply_.reset();
  delete lv_files;  // cancels, joins (at most 1.5 s), drops pending hand-overs
  lv_files = nullptr;
  list_ = nullptr;
}

// ---- The list's events ---------------------------------------------------------

void Tprog::lv_filesAddingDone() {
  RefreshFileCount();
  // This request is the one a folder search held, also when the preview
  // is off now and it builds nothing.
  previewAwaitsSearch_ = false;
  RequestPreview();
}

void Tprog::lv_filesDeletionDone() {
  RefreshFileCount();
  RequestPreview();
}

void Tprog::lv_filesSortingDone() { RequestPreview(); }

void Tprog::lv_filesRearrangingDone() { RequestPreview(); }

namespace {
// ", 9 skipped: ..." beside a category whose entries lie on a drive that
// does not respond.
std::string SkippedText(std::int32_t skipped) {
  return skipped > 0 ? ", " + std::to_string(skipped) + " " + SprText(kTextSkippedNoResponse) : std::string();
}
}  // namespace

void Tprog::lv_filesReadingOutDone() {
  RequestPreview();
  pb_status->setValue(0);
  // What was left unread stays said: the strip is the only place that
  // tells why those cells are empty.
  const TFileListViewReadingOutStatusInfoArray skipped =
      GetSkippedReading(*list_, ReaderCategoryNames(list_->StrRes()));
  std::string text;
  for (const auto& s : skipped)
    text += (text.empty() ? "" : " - ") + s.CategoryName + " (" + SkippedText(s.Skipped).substr(2) + ")";
  pa_status->setVisible(!text.empty());
  la_status->setText(ToQString(text));
}

void Tprog::lv_filesReadingOutStatus(std::int32_t fileCurrent, std::int32_t fileCount,
                                     const TFileListViewReadingOutStatusInfoArray& status) {
  lv_filesReadingOutStatus(fileCurrent, fileCount, status, SystemFormatSettings());
}

void Tprog::lv_filesReadingOutStatus(std::int32_t fileCurrent, std::int32_t fileCount,
                                     const TFileListViewReadingOutStatusInfoArray& status,
                                     const FormatSettings& fs) {
  std::string text = SprText(718) + ": ";
  // A category held by reads that do not return says so beside its count.
  // The bytes of a file that takes long move while its count cannot.
  for (const auto& s : status)
    text += s.CategoryName + " (" + std::to_string(s.DoneCount) + "/" + std::to_string(s.TotalCount) +
            (s.BytesTotal > 0 ? ", " + FormatSizeAuto(s.BytesDone, fs) + " / " + FormatSizeAuto(s.BytesTotal, fs)
                              : std::string()) +
            SkippedText(s.Skipped) + (s.Held ? ", " + SprText(kTextReadsHeld) : std::string()) + ") - ";
  // Nothing to do counts as nothing done; the share never passes 100.
  const double share =
      fileCount > 0 ? std::clamp(100.0 * fileCurrent / fileCount, 0.0, 100.0) : 0.0;
  text += FormatFixed(share, 2, fs) + " % ";
  pa_status->setVisible(true);
  la_status->setText(ToQString(text));
  pb_status->setValue(static_cast<int>(std::lround(share)));
}

// ---- The preview side ----------------------------------------------------------

void Tprog::sp_files_previewChange() {
  RefreshShowPreview();
  const QSignalBlocker block(m_view_preview);
  m_view_preview->setChecked(ShowPreview);
}

// ---- The program object ----------------------------------------------------------

void Tprog::SPOpenFiles(const TStrArray& files, const TStrArray& folders) {
  if (closing_) return;
  list_->AddFilesAndFolders(files, folders, true);
}

// The user's own column headers and yes/no texts are applied again after
// the captions, so only texts still at their defaults follow the language.
void Tprog::SPLanguageChange(std::int32_t language) {
  SetCaptions(language);
  ApplySettings();
  RefreshShowPreview();
}

void Tprog::SPSettingsLoad(TConfigSaver& settings) {
  // A choice is read without the blanks a hand edit leaves around it.
  const std::string format =
      Trim(settings.ReadString(kMainSection, kKeyStorageFormat, cb_storageformat->SelectedStrId()));
  if (cb_storageformat->IndexOfStrId(format) >= 0) {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedStrId(format);
  } else {
    // A value that names no format leaves the selection as it is; the
    // load names it.
    settings.MarkRefused(kMainSection, kKeyStorageFormat);
  }
  InitialDirSave = settings.ReadString(kMainSection, kKeyInitialDirSave, InitialDirSave);
  AfterSettingsChange();
}

void Tprog::SPSettingsSave(TConfigSaver& settings) {
  settings.WriteString(kMainSection, kKeyStorageFormat, cb_storageformat->SelectedStrId());
  settings.WriteString(kMainSection, kKeyInitialDirSave, InitialDirSave);
}

void Tprog::SPSettingsReset() {
  {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedIntId(0);
  }
  std::error_code ec;
  InitialDirSave = std::filesystem::current_path(ec).string();
  AfterSettingsChange();
}

void Tprog::AfterSettingsChange() {
  ApplySettings();
  RefreshColumns();
  SetStorageFormat(cb_storageformat->SelectedIntId());
  RefreshShowPreview();
}

}  // namespace qb
