// The GUI thread's questions: answered as events however late, waited for
// with the loop running (the wait shown, then said silent, and cancelled),
// and batches that keep the loop turning and go past a silent path.
#include "core/fsanswer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/mounttable.h"
#include "tests/support/fs_standins.h"
#include "tests/support/loop_sleep.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using namespace std::chrono_literals;

class FsAskTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "fsask_test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
  void TearDown() override { SetFsWaitViewFactory({}); }
};

// A question's worker waits here until the test opens it.
class Gate {
 public:
  void Open() {
    if (!opened_.exchange(true)) promise_.set_value();
  }
  void Pass() const { passed_.wait(); }

 private:
  std::atomic<bool> opened_{false};
  std::promise<void> promise_;
  std::shared_future<void> passed_ = promise_.get_future().share();
};

// A wait view that records what it was told and cancels when asked to.
struct Seen {
  std::vector<std::string> shown;
  int silent = 0;
  std::function<void()> cancel;
  Gate saidSilent;
};
class RecordingView : public TFsWaitView {
 public:
  explicit RecordingView(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  void Show(const std::string& path, std::function<void()> cancel) override {
    seen_->shown.push_back(path);
    seen_->cancel = std::move(cancel);
  }
  void SetSilent() override {
    ++seen_->silent;
    seen_->saidSilent.Open();
  }

 private:
  std::shared_ptr<Seen> seen_;
};

bool StatOk(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

TEST_F(FsAskTest, AnAnswerComesAsAnEventHoweverLateAndNotForAGoneAsker) {
  const ScopedFsSilentAfter quick(50ms);
  test::TempDir d;
  test::WriteFile(d.file("f"), "x");
  std::optional<bool> got;
  QObject asker;
  // Answered only once its place is said to be silent: still the answer.
  auto answer = std::make_shared<Gate>();
  AskFs<bool>(d.file("f"), &asker,
              [p = d.file("f"), answer] {
                answer->Pass();
                return StatOk(p);
              },
              [&](bool a) { got = a; });
  EXPECT_FALSE(got.has_value()) << "answered inside the call, not as an event";
  const std::string scope = ResolvedSilenceScopeOf(d.file("f"));
  ASSERT_TRUE(test::WaitForQt([&] { return IsScopeSilent(scope); }));
  answer->Open();
  ASSERT_TRUE(test::WaitForQt([&] { return got.has_value(); }));
  EXPECT_EQ(got, std::optional<bool>(true));

  auto gone = std::make_unique<QObject>();
  auto asked = std::make_shared<std::atomic<bool>>(false);
  bool delivered = false;
  AskFs<bool>(d.file("f"), gone.get(),
              [asked] {
                asked->store(true);
                return true;
              },
              [&](bool) { delivered = true; });
  gone.reset();
  ASSERT_TRUE(test::WaitForQt([&] { return asked->load(); }));
  EXPECT_TRUE(test::WaitPastPending());
  EXPECT_FALSE(delivered);
}

// The user who waits: the loop runs, the wait shows after a moment with the
// path, is said silent after the silent time, and keeps waiting for a late
// answer; Cancel gives no value.
TEST_F(FsAskTest, AWaitRunsTheLoopShowsItselfAndIsCancelled) {
  const ScopedFsSilentAfter quick(600ms);
  auto seen = std::make_shared<Seen>();
  SetFsWaitViewFactory([seen] { return std::make_unique<RecordingView>(seen); });
  test::TempDir d;
  test::WriteFile(d.file("f"), "x");
  {
    test::LoopLatenessProbe probe;
    // Answered only after the wait was said silent: a late answer.
    const std::optional<bool> late = AwaitFs<bool>(d.file("f"), [p = d.file("f"), seen] {
      seen->saidSilent.Pass();
      return StatOk(p);
    });
    EXPECT_EQ(late, std::optional<bool>(true));
    EXPECT_LE(probe.Longest(), probe.Allowed(0.1));
    EXPECT_EQ(seen->shown, std::vector<std::string>{d.file("f")});
    EXPECT_EQ(seen->silent, 1);
  }
  // A quick answer shows nothing.
  seen->shown.clear();
  seen->cancel = nullptr;
  EXPECT_EQ(AwaitFs<bool>(d.file("f"), [p = d.file("f")] { return StatOk(p); }), std::optional<bool>(true));
  EXPECT_TRUE(seen->shown.empty());

  auto release = std::make_shared<Gate>();
  // Cancel once the wait is shown, as a user would.
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (seen->cancel) std::exchange(seen->cancel, nullptr)();
  });
  user.start(5);
  const std::optional<bool> cancelled = AwaitFs<bool>(d.file("f"), [release] {
    release->Pass();
    return true;
  });
  EXPECT_FALSE(cancelled.has_value());
  release->Open();
}

// A batch keeps the asker's loop turning while it waits, gives each path's
// answer in order, goes past one that does not answer (and later ones on
// its share at once) and stops when the turn says so.
TEST_F(FsAskTest, ABatchTurnsTheLoopAndGoesPastASilentPath) {
  const ScopedFsSilentAfter quick(300ms);
  test::TempDir home;
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const std::string link = home.file("nas");
  ASSERT_EQ(::symlink(share.Path().c_str(), link.c_str()), 0);
  auto paths = std::make_shared<std::vector<std::string>>();
  for (int i = 0; i < 5; ++i) {
    paths->push_back(home.file("f" + std::to_string(i)));
    test::WriteFile(paths->back(), "x");
  }
  paths->insert(paths->begin() + 2, link + "/stathang.txt");
  paths->insert(paths->begin() + 4, link);
  std::vector<std::optional<bool>> got;
  int turns = 0;
  test::LoopLatenessProbe probe;
  const bool finished = AnswerEach<bool>(
      std::shared_ptr<const std::vector<std::string>>(paths), [](const std::string& p) { return StatOk(p); },
      [&](std::size_t i, std::optional<bool> a) {
        EXPECT_EQ(i, got.size());
        got.push_back(a);
      },
      [&] {
        ++turns;
        QCoreApplication::processEvents();
        return true;
      });
  EXPECT_TRUE(finished);
  EXPECT_LE(probe.Longest(), probe.Allowed(0.1));
  EXPECT_GT(turns, 0);
  const std::vector<std::optional<bool>> want = {true, true, std::nullopt, true, std::nullopt, true, true};
  EXPECT_EQ(got, want);

  // A turn that says stop ends the batch: the paths it had not taken get
  // no answer, however late theirs come.
  got.clear();
  auto gate = std::make_shared<Gate>();
  EXPECT_FALSE(AnswerEach<bool>(
      std::shared_ptr<const std::vector<std::string>>(paths),
      [gate](const std::string& p) {
        gate->Pass();
        return StatOk(p);
      },
      [&](std::size_t, std::optional<bool> a) { got.push_back(a); }, [] { return false; }));
  gate->Open();
  EXPECT_TRUE(got.empty());
  share.Release();
}

// A batch longer than the answers the worker may keep ahead of the asker:
// an asker that stops taking for a while leaves the worker waiting for
// room, and every answer still comes once, in order. A stop while the
// worker waits ends it there.
TEST_F(FsAskTest, ABatchLongerThanItsWindowGivesEveryAnswerInOrder) {
  constexpr int kAhead = 1024;  // answers the worker may keep ahead
  test::TempDir home;
  auto paths = std::make_shared<std::vector<std::string>>();
  for (int i = 0; i < 6000; ++i) paths->push_back(home.file("f" + std::to_string(i)));
  const int n = static_cast<int>(paths->size());
  auto asked = std::make_shared<std::atomic<int>>(0);
  const auto query = [asked](const std::string& p) {
    ++*asked;
    return p;
  };
  int got = 0;
  // The asker held at answer i until the worker is as far ahead as it may
  // be sure to go: the asker has taken at least up to i.
  const auto holdUntilAhead = [&](std::size_t i) {
    const int want = std::min(n, static_cast<int>(i) + 1 + kAhead);
    EXPECT_TRUE(test::WaitUntil([&] { return asked->load() >= want; }, 10));
  };
  int held = 0;
  const bool finished = AnswerEach<std::string>(
      std::shared_ptr<const std::vector<std::string>>(paths), query,
      [&](std::size_t i, std::optional<std::string> a) {
        // A worker that ran past its window would have written over
        // answers not taken yet.
        EXPECT_EQ(static_cast<int>(i), got);
        EXPECT_EQ(a, (*paths)[i]);
        ++got;
        if (i % 1500 == 10) {
          holdUntilAhead(i);
          ++held;
        }
      },
      [] { return true; });
  EXPECT_TRUE(finished);
  EXPECT_EQ(got, n);
  EXPECT_EQ(asked->load(), n);
  EXPECT_EQ(held, 4);

  // Stopped while the worker waits for room: nothing more is asked or given.
  // The asker is held at an answer until its turn is due, which then stops
  // it at the end of that run of answers.
  asked->store(0);
  got = 0;
  bool stopping = false;
  EXPECT_FALSE(AnswerEach<std::string>(
      std::shared_ptr<const std::vector<std::string>>(paths), query,
      [&](std::size_t i, std::optional<std::string>) {
        ++got;
        if (i != 10) return;
        const auto from = std::chrono::steady_clock::now();
        holdUntilAhead(i);
        EXPECT_TRUE(test::WaitUntil([&] { return std::chrono::steady_clock::now() - from > kFsTurnEvery; }, 10));
        stopping = true;
      },
      [&] { return !stopping; }));
  EXPECT_TRUE(stopping);
  EXPECT_LT(got + kAhead, n);
  EXPECT_LE(asked->load(), got + kAhead) << "the worker ran past what the asker took";
}

// An asker given a sleep waits for a slow worker asleep in its loop, where
// events run, and the worker's answers wake it: it is not left to its
// bound. A sleep that says stop ends the batch as a turn does.
TEST_F(FsAskTest, ABatchsAskerSleepsInItsLoopUntilTheAnswersWakeIt) {
  test::TempDir home;
  auto paths = std::make_shared<std::vector<std::string>>();
  // Enough that the worker is still at them when the asker next sleeps.
  for (int i = 0; i < 300; ++i) {
    paths->push_back(home.file("f" + std::to_string(i)));
    test::WriteFile(paths->back(), "x");
  }
  auto gate = std::make_shared<Gate>();
  const auto query = [gate](const std::string& p) {
    gate->Pass();
    return StatOk(p);
  };
  test::WakeOnlySleep sleep([gate] { gate->Open(); });
  std::vector<std::optional<bool>> got;
  const bool finished = AnswerEach<bool>(
      std::shared_ptr<const std::vector<std::string>>(paths), query,
      [&](std::size_t, std::optional<bool> a) { got.push_back(a); }, [] { return true; }, sleep.Sleep());
  EXPECT_TRUE(finished);
  EXPECT_FALSE(sleep.GuardFired());
  EXPECT_TRUE(sleep.FirstRan());
  EXPECT_GE(sleep.Sleeps(), 2);
  EXPECT_EQ(got, std::vector<std::optional<bool>>(paths->size(), true));

  got.clear();
  auto closed = std::make_shared<Gate>();
  EXPECT_FALSE(AnswerEach<bool>(
      std::shared_ptr<const std::vector<std::string>>(paths),
      [closed](const std::string& p) {
        closed->Pass();
        return StatOk(p);
      },
      [&](std::size_t, std::optional<bool> a) { got.push_back(a); }, [] { return true; },
      [](std::chrono::milliseconds) -> std::optional<bool> { return false; }));
  closed->Open();
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace qb
