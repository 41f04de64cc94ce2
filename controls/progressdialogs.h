// Progress windows for long work on the GUI thread: the caller feeds values
// while it works; the window redraws them at most every RefreshGUIInterval
// ms and lets pending events run, so its Cancel button can set Canceled.
//
// The window is application-modal while it stays non-blocking: during a
// refresh only the window itself gets input, so nothing can start another
// search, remove entries or close the main window under the caller's work.
#pragma once

#include <QObject>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>


class QLabel;
class QProgressBar;
class QPushButton;

namespace qb {

class TBaseProgressDialogObj : public QObject {
  Q_OBJECT
 public:
  // fileCount > 0 gives a progress bar up to it.
  explicit TBaseProgressDialogObj(QObject* owner = nullptr, std::int32_t fileCount = 0);
  ~TBaseProgressDialogObj() override;

  bool AutoRefreshGUIOnValueChange = true;
  bool Canceled = false;  // set by Cancel; never reset here
  std::int32_t RefreshGUIInterval = 200;  // ms
  // A refresh redraws the values only when RedrawInterval ms have passed
  // since the last redraw (0: at every refresh), for work whose refreshes
  // are its only turns of the loop: a redraw costs a round trip to the X
  // server, and made at every turn it held the window's answers to others
  // twice as long on a busy machine.
  std::int32_t RedrawInterval = 0;  // ms

  // Read when the window is built (first ShowDialog) and not after.
  bool ShowLabelStatus = false, ShowLabelCurrentFile = false, ShowLabelTargetFile = false,
       ShowLabelCurrentFolder = false, ShowLabelSearchedFiles = false, ShowLabelSearchedFolders = false;
  std::string StrCancel = "Cancel", StrCaption = "Caption", StrStatus = "Status:",
              StrCurrentFile = "Current File:", StrSourceFile = "Source File:", StrTargetFile = "Target File:",
              StrCurrentFolder = "Current Folder:", StrSearchedFiles = "Searched Files:",
              StrSearchedFolders = "Searched Folders:";

  // The monotonic millisecond clock; tests put their own.
  std::function<std::int64_t()> Clock;

  // Shows, raises and activates the window: it takes the keyboard, so an
  // Esc typed during the work cancels it.
  void ShowDialog();
  // Builds the window without showing it, with its native window and the
  // fonts it draws with, so that work of its shape (the rows and bar it
  // shows) that begins later shows at once: the window is kept, hidden,
  // when this object ends, and the next object of its shape takes it. For
  // a moment when the program has nothing to do.
  void PrepareWindow();
  // Redraws (at most every RefreshGUIInterval ms, and RedrawInterval) and
  // runs pending events of the kinds flags lets through.
  void RefreshGUI(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
  // The same at once, for work that waits for a worker: with no event
  // pending the loop sleeps until one comes, the worker wakes it
  // (TLoopWake) or mostMs pass.
  void SleepGUI(std::int32_t mostMs, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
  // Ends the window's time on screen before the caller's closing work: input
  // typed during the work still reaches the window (an Esc cancels), then it
  // hides and what it covered is drawn again. The window stays built.
  void CloseDialog();
  // Cancels the latest work under way, as its window's Cancel button would:
  // for a key that reached another window while the work runs. Work is
  // under way from its window's showing or its first refresh (a window not
  // shown yet turns the loop too) up to CloseDialog. False when none is.
  static bool CancelWorkUnderWay();

  const std::string& CurrentFile() const { return currentFile_; }
  void SetCurrentFile(const std::string& path);  // counts every call
  std::int32_t CurrentFileNumber() const { return currentFileNumber_; }
  // The bar's value without a file (work that is no file walk).
  void SetPosition(std::int32_t n);
  const std::string& TargetFile() const { return targetFile_; }
  void SetTargetFile(const std::string& path);
  const std::string& CurrentFolder() const { return currentFolder_; }
  void SetCurrentFolder(const std::string& path);
  std::int64_t SearchedFiles() const { return searchedFiles_; }
  void SetSearchedFiles(std::int64_t n);
  std::int64_t SearchedFolders() const { return searchedFolders_; }
  void SetSearchedFolders(std::int64_t n);
  std::int32_t FileCount() const { return fileCount_; }

  // The window once shown (null before); for the caller to hide and for
  // tests.
  QDialog* Window() const { return window_; }
  QPushButton* CancelButton() const { return cancel_; }
  QProgressBar* ProgressBar() const { return bar_; }
  // Number of redraws so far.
  int DrawCount() const { return draws_; }

 private:
  // Takes a kept window of this shape or makes one, then puts this
  // object's texts in it.
  void Build();
  void Changed();
  // RefreshGUI's work at now (the clock read once); with sleepMs, SleepGUI's.
  void Refresh(QEventLoop::ProcessEventsFlags flags, std::int64_t now, std::int32_t sleepMs);
  void SetPathLabel(QLabel* label, const std::string& path);

  std::string currentFile_, targetFile_, currentFolder_;
  std::int32_t currentFileNumber_ = 0, fileCount_;
  std::int64_t searchedFiles_ = 0, searchedFolders_ = 0;
  bool drawn_ = false;
  std::int64_t lastRedrawMs_ = 0;
  std::int64_t lastRefreshMs_ = 0;
  int draws_ = 0;

  QPointer<QDialog> window_;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel *status_ = nullptr, *file_ = nullptr, *target_ = nullptr, *folder_ = nullptr, *files_ = nullptr,
         *folders_ = nullptr;
};

// The folder search's window: no bar, "Found:" and "Last found:".
class TFileSearchProgressObj : public TBaseProgressDialogObj {
  Q_OBJECT
 public:
  explicit TFileSearchProgressObj(QObject* owner = nullptr);
};

}  // namespace qb
