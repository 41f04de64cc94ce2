#include "app/longwork.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "controls/progressdialogs.h"
#include "core/workerpool.h"
#include "filelist/filelistmodel.h"

namespace qb {
namespace {
constexpr std::int32_t kBarSteps = 1000;
// The bar and its texts are redrawn five times a second; the events run at
// every turn.
constexpr std::int32_t kRedrawMs = 200;
// While a job runs aside the loop also wakes this often to show the window
// when due and to pass a Cancel on.
constexpr std::int32_t kAsideLookMs = 50;
}

TLongWork::TLongWork(std::string caption, std::string cancel)
    : caption_(std::move(caption)), cancel_(std::move(cancel)) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  Clock = [timer] { return timer->elapsed(); };
}

TLongWork::~TLongWork() = default;

std::unique_ptr<TBaseProgressDialogObj> TLongWork::MakeWindow() {
  auto window = std::make_unique<TBaseProgressDialogObj>(nullptr, kBarSteps);
  window->AutoRefreshGUIOnValueChange = false;
  window->RefreshGUIInterval = 0;
  window->RedrawInterval = kRedrawMs;
  return window;
}

void TLongWork::PrepareWindow() { MakeWindow()->PrepareWindow(); }

bool TLongWork::Cancelled() const { return window_ && window_->Canceled; }

bool TLongWork::Step(std::int64_t done, std::int64_t total) {
  if (aborted_ || Cancelled()) return false;
  const std::int64_t now = Clock();
  if (startMs_ < 0) startMs_ = lastTurnMs_ = now;
  if (now - lastTurnMs_ < SliceMs) return true;
  Advance(now, done, total);
  Turn();
  return !aborted_ && !Cancelled();
}

void TLongWork::Advance(std::int64_t now, std::int64_t done, std::int64_t total) {
  if (!window_ && now - startMs_ >= ShowAfterMs) {
    window_ = MakeWindow();
    window_->StrCaption = caption_;
    window_->StrCancel = cancel_;
    window_->ShowDialog();
  }
  if (window_) window_->SetPosition(total > 0 ? static_cast<std::int32_t>(done * kBarSteps / total) : 0);
}

bool TLongWork::RunAside(const std::function<bool(const TExportProgress&)>& job, TFileListModel* reads) {
  if (aborted_ || Cancelled()) return false;
  struct Aside {
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> done{0}, total{0};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false, result = false;
    std::exception_ptr error;
  };
  const auto aside = std::make_shared<Aside>();
  const auto finished = [&aside] {
    const std::lock_guard<std::mutex> lock(aside->mutex);
    return aside->finished;
  };
  // Lent before the job starts, taken back after its end.
  struct Lent {
    TFileListModel* list;
    ~Lent() {
      if (list) list->SetReaderAside(nullptr);
    }
  } lent{reads};
  if (reads)
    reads->SetReaderAside([this, aside] {
      aborted_ = true;
      aside->stop = true;
      // Near: the job stops at its next step.
      std::unique_lock<std::mutex> lock(aside->mutex);
      aside->ended.wait(lock, [&aside] { return aside->finished; });
    });
  QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
  // The work waits for the job's end, so job, the work and the dispatcher
  // outlive it.
  PostToWorkerPool([aside, &job, this, dispatcher] {
    bool result = false;
    std::exception_ptr error;
    try {
      if (OnAsideStart) OnAsideStart();
      if (!aside->stop) result = job([&aside, this](std::int64_t done, std::int64_t total) {
        aside->done = done;
        aside->total = total;
        if (OnAsideStep) OnAsideStep(done, total);
        return !aside->stop.load();
      });
    } catch (...) {
      error = std::current_exception();
    }
    // Woken under the lock: the work cannot have seen the end and gone on
    // (the program perhaps ended) before the wake-up.
    const std::lock_guard<std::mutex> lock(aside->mutex);
    aside->result = result;
    aside->error = error;
    aside->finished = true;
    aside->ended.notify_all();
    if (dispatcher) dispatcher->wakeUp();
  });
  if (startMs_ < 0) startMs_ = lastTurnMs_ = Clock();
  QTimer look;
  look.start(kAsideLookMs);
  while (!finished()) {
    // A Cancel or an abort stops the job at its next step; the loop still
    // waits for its end, which is near: it reads and writes only its own.
    if (aborted_ || Cancelled()) aside->stop = true;
    const std::int64_t now = Clock();
    Advance(now, aside->done, aside->total);
    if (window_ && now - lastTurnMs_ >= SliceMs) {
      window_->RefreshGUI(QEventLoop::ExcludeSocketNotifiers);
      lastTurnMs_ = now;
    }
    if (finished()) break;
    // Asleep until an event, the look's timer or the job's end; the window
    // is application-modal, before it only input waits.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeSocketNotifiers |
                                    (window_ ? QEventLoop::ProcessEventsFlags() : QEventLoop::ExcludeUserInputEvents));
  }
  lastTurnMs_ = Clock();
  const std::lock_guard<std::mutex> lock(aside->mutex);
  if (aside->error) std::rethrow_exception(aside->error);
  return aside->result && !aborted_ && !Cancelled();
}

void TLongWork::Turn() {
  if (window_) {
    // Redraws and lets every event run: the window is application-modal,
    // so input reaches only its Cancel; paths from outside still wait.
    window_->RefreshGUI(QEventLoop::ExcludeSocketNotifiers);
  } else {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
  }
  lastTurnMs_ = Clock();
}

}  // namespace qb
