/*
 * Keeps a register of the file-system calls under way in each mount scope, and runs the nested
 * event loop in which the GUI thread waits for an answer. A worker brackets its query with
 * BeginCall and EndCall; IsScopeSilent works from the start times held between the two, so no flag
 * has to be set when a mount stalls or cleared when it recovers. TFsWait joins worker and waiter
 * through a shared State: Done() sets the flag under the mutex, then posts the event that quits
 * the loop in Run().
 */
#include "core/fsanswer.h"

#include "core/mounttable.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <map>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace qb {

namespace {
std::atomic<std::int64_t> silentAfterMs{5000};
}  // namespace

std::chrono::milliseconds FsSilentAfter() { return std::chrono::milliseconds(silentAfterMs.load()); }

ScopedFsSilentAfter::ScopedFsSilentAfter(std::chrono::milliseconds after) : old_(FsSilentAfter()) {
  // old_ already holds the previous limit. The limit is one for the whole process, so overlapping
  // scopes must end in reverse order, or a shortened value stays behind.
  silentAfterMs = after.count();
}
ScopedFsSilentAfter::~ScopedFsSilentAfter() { silentAfterMs = old_.count(); }

namespace {

// The calls under way, per scope. Never destroyed: a worker left behind may
// return while the process ends.
struct Calls {
  std::mutex mutex;
  // Incremented before use, so the first id is 1 and 0 marks a key that was never registered.
  std::uint64_t lastId = 0;
  std::map<std::string, std::map<std::uint64_t, std::chrono::steady_clock::time_point>> byScope;
};
Calls& CallsUnderWay() {
  static Calls* calls = new Calls;
  return *calls;
}

}  // namespace

bool IsScopeSilent(const std::string& scope) {
  Calls& calls = CallsUnderWay();
  std::lock_guard<std::mutex> lock(calls.mutex);
  const auto it = calls.byScope.find(scope);
  if (it == calls.byScope.end()) return false;
  const auto now = std::chrono::steady_clock::now();
  // One old call is enough: at a limit of 5000 ms, calls begun 200 ms and 6000 ms ago make the
  // scope silent until the older one ends.
  for (const auto& [id, began] : it->second)
    if (now - began >= FsSilentAfter()) return true;
  return false;
}

std::string SilentScopeOf(const std::string& path) {
  if (path.empty()) return {};
  // The text's mount first: a path inside a silent share is not even
  // resolved, which would ask nothing there but costs lstats on the way.
  const std::string byText = SilenceScopeOf(path);
  if (IsScopeSilent(byText)) return byText;
  const std::string resolved = ResolvedSilenceScopeOf(path);
  return IsScopeSilent(resolved) ? resolved : std::string();
}

namespace fsanswer_detail {

TCallKey BeginCall(const std::string& path) {
  TCallKey key;
  if (path.empty()) return key;
  // Resolved before the lock is taken, since a slow resolve under it would hold up every other
  // user of the register.
  key.Scope = ResolvedSilenceScopeOf(path);
  key.Began = std::chrono::steady_clock::now();
  Calls& calls = CallsUnderWay();
  std::lock_guard<std::mutex> lock(calls.mutex);
  key.Id = ++calls.lastId;
  calls.byScope[key.Scope][key.Id] = key.Began;
  return key;
}

void EndCall(const TCallKey& key) {
  if (key.Id == 0) return;
  Calls& calls = CallsUnderWay();
  std::lock_guard<std::mutex> lock(calls.mutex);
  const auto it = calls.byScope.find(key.Scope);
  if (it == calls.byScope.end()) return;
  it->second.erase(key.Id);
  // Dropping an emptied scope keeps the map to scopes with calls under way.
  if (it->second.empty()) calls.byScope.erase(it);
}

void Deliver(std::function<void()> deliver) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    deliver();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
}

std::function<bool()> AliveCheck(const QObject* context) {
  if (!context) return [] { return true; };
  return [alive = QPointer<const QObject>(context)] { return !alive.isNull(); };
}

// Shared with the closures handed out, so a worker that answers after a cancel still has a mutex
// to lock and a flag to set.
struct TFsWait::State {
  std::mutex mutex;
  std::condition_variable doneChanged;  // for a wait without an application
  bool done = false;
  bool cancelled = false;
  QEventLoop* loop = nullptr;  // the GUI thread's, while it runs
};

TFsWait::TFsWait(std::string path) : path_(std::move(path)), state_(std::make_shared<State>()) {}

TFsWait::~TFsWait() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->loop = nullptr;
}

std::function<void()> TFsWait::Done() {
  return [state = state_] {
    {
      // Released before Deliver, which without an application runs its closure at once, and that
      // locks the same mutex.
      std::lock_guard<std::mutex> lock(state->mutex);
      state->done = true;
    }
    state->doneChanged.notify_all();
    // The loop quits on the GUI thread, where it runs; a wait over by then
    // has nothing to quit.
    Deliver([state] {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->loop) state->loop->quit();
    });
  };
}

bool TFsWait::Run() {
  State& st = *state_;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    std::unique_lock<std::mutex> lock(st.mutex);
    st.doneChanged.wait(lock, [&] { return st.done; });
    return true;
  }
  {
    // An answer that comes after this test is not lost: its quit is an event for this thread,
    // handled once loop.exec runs, when st.loop is set.
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.done) return true;
  }
  QEventLoop loop;
  {
    std::lock_guard<std::mutex> lock(st.mutex);
    st.loop = &loop;
  }
  // Declared after loop and so destroyed before it: on every return the pointer is cleared while
  // the loop still exists.
  struct Unset {
    State& st;
    ~Unset() {
      std::lock_guard<std::mutex> lock(st.mutex);
      st.loop = nullptr;
    }
  } unset{st};
  const auto isDone = [&] {
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.done;
  };
  // Until the wait shows, input waits too: a click meant for the window as
  // it was must not act on it while it waits.
  QTimer::singleShot(kFsShowWaitAfter, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (isDone()) return true;
  std::unique_ptr<TFsWaitView> view;
  if (const TFsWaitViewFactory factory = FsWaitViewFactory()) view = factory();
  if (view)
    view->Show(path_, [state = state_, &loop] {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->cancelled = true;
      if (state->loop) loop.quit();
    });
  QTimer silent;
  silent.setSingleShot(true);
  // The 300 ms already waited count: a limit of 5000 ms leaves 4700 ms, and one below 300 ms gives
  // 0 instead of a negative interval.
  silent.start(std::max(std::chrono::milliseconds(0), FsSilentAfter() - kFsShowWaitAfter));
  QObject::connect(&silent, &QTimer::timeout, &loop, [&] {
    if (view) view->SetSilent();
  });
  for (;;) {
    {
      // The flags decide, not the end of exec: a cancel made before the loop runs would have its
      // quit() ignored. done comes first, so an answer beats a cancel.
      std::lock_guard<std::mutex> lock(st.mutex);
      if (st.done) return true;
      if (st.cancelled) return false;
    }
    loop.exec(view ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  }
}

}  // namespace fsanswer_detail

namespace {
std::mutex factoryMutex;
TFsWaitViewFactory& Factory() {
  static TFsWaitViewFactory* factory = new TFsWaitViewFactory;
  return *factory;
}
}  // namespace

void SetFsWaitViewFactory(TFsWaitViewFactory factory) {
  std::lock_guard<std::mutex> lock(factoryMutex);
  Factory() = std::move(factory);
}

// Returns a copy, so the caller builds its view with the mutex released.
TFsWaitViewFactory FsWaitViewFactory() {
  std::lock_guard<std::mutex> lock(factoryMutex);
  return Factory();
}

}  // namespace qb
