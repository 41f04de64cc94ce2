#include "app/longwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "controls/progressdialogs.h"

namespace qb {
namespace {
constexpr std::int32_t kBarSteps = 1000;
// The bar and its texts are redrawn five times a second; the events run at
// every turn.
constexpr std::int32_t kRedrawMs = 200;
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
  if (!window_ && now - startMs_ >= ShowAfterMs) {
    window_ = MakeWindow();
    window_->StrCaption = caption_;
    window_->StrCancel = cancel_;
    window_->ShowDialog();
  }
  if (window_) window_->SetPosition(total > 0 ? static_cast<std::int32_t>(done * kBarSteps / total) : 0);
  Turn();
  return !aborted_ && !Cancelled();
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
