// The longest time the main window's GUI thread stays away from its event
// loop while a user works with a long list: a timer records the largest
// gap between two of its turns during each step, driven from the loop as
// a user would:
//   - adding a folder (the folder search with its progress window, the end
//     of the adding, the preview that follows);
//   - reading MD5 over a second folder (the checksum column switched on);
//   - sorting by name, descending;
//   - switching the preview format (HTML, PNG, back to TXT);
//   - saving as TXT;
//   - the other ways of appending into an emptied list: Remove All, the
//     same files dropped as 1,000,000 paths (the command line's way too),
//     and a dropped file list naming them (QB_GAP_ONLY=appends: adding
//     the folder and these alone);
//   - with QB_GAP_HUNG_PATH (a path under a mount whose server does not
//     answer): Search Folder opened by Ctrl+D, the path typed into its edit
//     and Enter, then Escape; it also prints when the dialog showed;
//   - with QB_GAP_DEAD_LINK (a link in HOME into a share whose root does not
//     answer, bench/gui_gap_dead_share): Search Folder by Ctrl+D, home typed
//     and Enter (the tree lists home, the link in it), then the link's path
//     and Enter (its target is the share's root), the wait shown and said not to respond, Escape,
//     Escape; and a save onto a file through the link, its wait cancelled
//     once it says the path does not respond (QB_GAP_ONLY=deadshare: only
//     adding the folder and these).
// On an X server a second measure runs beside the timer: bench/xping, a
// client of its own, pings the window (_NET_WM_PING, which the toolkit
// answers on the GUI thread) every 2 ms and times each answer; an X event
// (an expose, a window manager's ping) waits that long. The timer alone
// misses a wait made of two pieces of work with a timer turn between them.
// The timer's interval is 2 ms alone (offscreen) and 25 ms beside the
// pings (QB_GAP_TIMER_MS sets it): at 2 ms it woke the program's thread
// far more often than anything wakes the idle window's, and on a busy core
// a thread a timer wakes may wait a tick or two for its core, an X event
// with it. In sets of five runs, 15 of 50 steps were over the bound below
// with the 2 ms timer, 5 of 50 in each of two sets with 25 ms; with the
// step's end asked every 50 ms and the stall watch's beat every 50 ms
// (both 10 ms before), 2, 8, 2 and 7 of 50, and 4 of 50 with the timer
// at 1 s: at that point sets differ more than the timer changes them.
// A control beside it: a plain Qt window that does nothing, in a process of
// its own (bench/window_slice plain), pinged by a second
// xping at the same rate; its longest wait in each step's time is what the
// machine's load alone costs an X client then. A twin of it (the same
// program, pinged the same way) is held to the same bound against it: how
// often two windows that do the same miss the bound is the measure's own
// floor, beside which an over of the program's is read.
// A busy machine: QB_GAP_BUSY=N runs N busy loops on the cores this
// program may run on (its affinity, as taskset set it) for all the steps;
// the idle window and the pingers share those cores.
// Each wait of the loop of 150 ms (QB_GAP_STALL_MS) or more names itself:
// the loop's stall watch (platform/qt/loopstallwatch.h, as the program's
// QB_STALL_STACKS) samples the GUI thread's stack meanwhile, and each
// step's waits are printed with their stacks beside the figures.
// Not a pass/fail test: it prints the gap per step in ms against the
// targets (100 ms, moonshot 50 ms), and at the end one line per step with
// the measures ("step<TAB>name<TAB>timer ms<TAB>ping ms<TAB>idle window's
// ping ms<TAB>the twin's ping ms", -1 where there was none), the same
// beside the idle window with the ratios and whether the step (and the
// twin) kept to the bound (the window's ping at most 100 ms where the idle
// window answered within 40 ms, and at most 2.5 times the idle window's
// everywhere), then the stalls by step. Run it
// under xvfb-run (bench/app_start_vs_qt and bench/gui_gap_busy_vs_qt do)
// or offscreen (the timer alone), with a private HOME.
//
// Usage: [QB_GAP_TRACE=MS] [QB_GAP_BUSY=N] [QB_GAP_STALL_MS=MS] [QB_GAP_SAMPLE_MS=MS] [QB_GAP_TIMER_MS=MS]
//        app_gui_gap_bench FOLDER [MD5_FOLDER]
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/prog.h"
#include "app/storageformats.h"
#include "filelist/filelistsort.h"
#include "filelist/qt/filelistviewspr.h"
#include "framework/qt/settings_container_panel.h"
#include "platform/allocator.h"
#include "platform/scheduling.h"
#include "platform/qt/loopstallwatch.h"
#include "platform/stallwatch.h"
#include "texts/program_texts.h"
#include "tests/support/modal_script.h"

namespace {

class GapMeter {
 public:
  explicit GapMeter(int intervalMs) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      if (traceMs_ > 0 && now - last_ >= traceMs_)
        trace_.push_back({now - last_, last_ - start_, clock_.msecsSinceReference() + last_});
      if (now - last_ > max_) {
        max_ = now - last_;
        maxAt_ = last_ - start_;
      }
      last_ = now;
    });
    // QB_GAP_TRACE=MS lists every gap of at least MS ms of a step (with an
    // interval well under MS).
    traceMs_ = qEnvironmentVariableIntValue("QB_GAP_TRACE");
    clock_.start();
    timer_.start();
  }
  void Reset() {
    start_ = last_ = clock_.elapsed();
    max_ = maxAt_ = 0;
    trace_.clear();
  }
  // Each traced gap: its length, when it began (ms after the step started)
  // and the monotonic clock then (ms; perf record -k CLOCK_MONOTONIC).
  struct Traced {
    qint64 ms, atMs, clockMs;
  };
  const std::vector<Traced>& Trace() const { return trace_; }
  qint64 Max() const { return max_; }
  // When the longest gap began, ms after the step started.
  qint64 MaxAt() const { return maxAt_; }
  qint64 Elapsed() const { return clock_.elapsed() - start_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 start_ = 0, last_ = 0, max_ = 0, maxAt_ = 0;
  int traceMs_ = 0;
  std::vector<Traced> trace_;
};

using qb::MonotonicNs;

struct Gap {
  qint64 ms, atMs, stepMs;
  std::int64_t fromNs, toNs;  // the step's time on the monotonic clock
  double ranMs;               // the GUI thread's time on a core meanwhile
};

// The calling thread's time on a core, ns.
std::int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Runs step from the event loop, then turns the loop until done() holds and
// a quiet 300 ms passed; the largest gap of the whole time, when it began
// and how long the step took. Then 300 ms more that count for no step: a
// ping sent at the step's end is answered before the next step begins, and
// a wait of the next step's first work is not the step's.
// Runs the event loop as the program's own does, blocked in its poll until
// an event or a timer comes, for ms or until done() holds (asked every
// 50 ms: each ask wakes the window's thread, which the program's own
// waits would pay for on a busy core). Not QTest::qWait: it sleeps 10 ms
// at a time between its turns, and an X event (a ping) waits out that
// sleep.
void RunLoop(qint64 ms, const std::function<bool()>& done = {}) {
  QEventLoop loop;
  QTimer poll;
  if (done) {
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    poll.start(50);
  }
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

Gap Measure(GapMeter& meter, const std::function<void()>& step, const std::function<bool()>& done) {
  meter.Reset();
  const std::int64_t fromNs = MonotonicNs(), ranFromNs = ThreadCpuNs();
  QTimer::singleShot(0, step);
  RunLoop(10);
  if (!done()) RunLoop(600000, done);
  const qint64 stepMs = meter.Elapsed();
  RunLoop(300);
  const Gap gap{meter.Max(), meter.MaxAt(), stepMs, fromNs, MonotonicNs(), (ThreadCpuNs() - ranFromNs) / 1e6};
  RunLoop(300);
  return gap;
}

// bench/xping beside this program, pinging the window until Stop.
class Pinger {
 public:
  Pinger(const QString& program, unsigned long window, std::string log) : log_(std::move(log)) {
    const std::string exe = program.toStdString(), id = std::to_string(window);
    char* args[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(id.c_str()), log_.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, args, environ) != 0) pid_ = 0;
  }
  bool Running() const { return pid_ > 0; }
  // Each ping: sent and answered (0: never), monotonic ns.
  std::vector<std::pair<std::int64_t, std::int64_t>> Stop() {
    std::vector<std::pair<std::int64_t, std::int64_t>> pings;
    if (pid_ <= 0) return pings;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    std::ifstream in(log_);
    std::int64_t sent = 0, answered = 0;
    while (in >> sent >> answered) pings.emplace_back(sent, answered);
    return pings;
  }

 private:
  pid_t pid_ = 0;
  std::string log_;
};

// The longest wait of a ping sent during [fromNs, toNs), ms; a ping never
// answered waited until the last answer. -1: no ping then.
double LongestPingMs(const std::vector<std::pair<std::int64_t, std::int64_t>>& pings, std::int64_t fromNs,
                     std::int64_t toNs) {
  std::int64_t last = 0;
  for (const auto& p : pings) last = std::max(last, p.second);
  double longest = -1;
  for (const auto& [sent, answered] : pings)
    if (sent >= fromNs && sent < toNs)
      longest = std::max(longest, static_cast<double>((answered ? answered : last) - sent) / 1e6);
  return longest;
}

// The idle window (bench/window_slice plain), and an xping at it.
class IdleControl {
 public:
  IdleControl(const QString& program, const QString& xping, const std::string& log) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string exe = program.toStdString();
    char flag[] = "plain";
    char* args[] = {const_cast<char*>(exe.c_str()), flag, nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, args, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c = 0;
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const unsigned long window = std::strtoul(line.c_str(), nullptr, 10);
    if (window != 0) pinger_ = std::make_unique<Pinger>(xping, window, log);
  }
  ~IdleControl() {
    Stop();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool Running() const { return pinger_ && pinger_->Running(); }
  std::vector<std::pair<std::int64_t, std::int64_t>> Stop() {
    return pinger_ ? pinger_->Stop() : std::vector<std::pair<std::int64_t, std::int64_t>>{};
  }

 private:
  pid_t pid_ = 0;
  std::unique_ptr<Pinger> pinger_;
};

// A bench step's script: a step that does not come in 30 s is said.
std::unique_ptr<qb::test::ModalScript> Script(std::vector<qb::test::ModalScript::Step> steps) {
  return std::make_unique<qb::test::ModalScript>(std::move(steps), std::chrono::seconds(30), [](const std::string& what) {
    std::printf("  gave up waiting for: %s\n", what.c_str());
    std::fflush(stdout);
  });
}

// The wait window while it shows, else null.
QWidget* WaitWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("fsWaitWindow") && w->isVisible()) return w;
  return nullptr;
}

// The wait window's text, empty while none shows.
QString WaitText() {
  QWidget* wait = WaitWindow();
  auto* text = wait ? wait->findChild<QLabel*>(QStringLiteral("fsWaitText")) : nullptr;
  return text ? text->text() : QString();
}

// Busy loops on the cores this process may run on, until destroyed; each
// ends with this process too.
class BusyLoops {
 public:
  explicit BusyLoops(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) asm volatile("");
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyLoops() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  std::size_t Count() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

// The cores this process may run on, as "0,1".
std::string OwnCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
  std::string cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) {
      if (!cores.empty()) cores += ',';
      cores += std::to_string(c);
    }
  return cores;
}

// Whether a step kept to the bound: its longest ping at most 100 ms where
// the idle window answered within 40 ms, and at most 2.5 times the idle
// window's longest everywhere.
const char* Verdict(double ping, double idle) {
  if (ping < 0 || idle < 0) return "no ping";
  if (idle <= 40 && ping > 100) return "over 100 ms";
  if (ping > 2.5 * idle) return "over 2.5x the idle window";
  return "ok";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [MD5_FOLDER]\n", argv[0]);
    return 2;
  }
  qb::FreeSmallBlocksPromptly();  // as the program's main does
  qb::AskShortSchedulerSlice();
  qb::InstallProgramTexts();
  QApplication app(argc, argv);
  qb::PassShortSchedulerSliceNoFurther();
  qb::Tprog::CommandLineHook = [] { return qb::TStrArray{}; };
  // The paths the append steps drop, gathered before anything is timed.
  qb::TStrArray dropped;
  for (const auto& e : std::filesystem::recursive_directory_iterator(argv[1]))
    if (e.is_regular_file() && e.path().filename() != ".complete") dropped.push_back(e.path().string());
  std::sort(dropped.begin(), dropped.end());
  const std::string listFile = std::string(qgetenv("HOME").constData()) + "/gap.filelist";
  {
    std::ofstream out(listFile, std::ios::binary);
    for (const std::string& f : dropped) out << f << "\r\n";
  }
  qb::Tprog w;
  const std::string saved = std::string(qgetenv("HOME").constData()) + "/gap.txt";
  w.Dialogs.SaveFile = [&](const std::string&, const std::string&, const std::string&, bool) { return saved; };
  w.Dialogs.ShowError = [](const std::string& t) { std::fprintf(stderr, "error: %s\n", t.c_str()); };
  w.Dialogs.AskYesNo = [](const std::string&) { return true; };
  w.Dialogs.OpenDocument = [](const std::string&, const std::function<void()>&) {};
  w.resize(1079, 791);
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return 1;
  std::unique_ptr<Pinger> pinger;
  std::unique_ptr<IdleControl> control, twin;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    const QString xping = QCoreApplication::applicationDirPath() + "/xping";
    const std::string logs = QDir::tempPath().toStdString() + "/qb_xping_" +
                             std::to_string(QCoreApplication::applicationPid());
    control = std::make_unique<IdleControl>(QCoreApplication::applicationDirPath() + "/window_slice", xping,
                                            logs + "_idle.log");
    if (!control->Running()) std::fprintf(stderr, "no idle window: the program's pings alone\n");
    twin = std::make_unique<IdleControl>(QCoreApplication::applicationDirPath() + "/window_slice", xping,
                                         logs + "_twin.log");
    if (!twin->Running()) std::fprintf(stderr, "no twin of the idle window\n");
    pinger = std::make_unique<Pinger>(xping, w.winId(), logs + ".log");
    if (!pinger->Running()) std::fprintf(stderr, "no bench/xping: the timer alone\n");
  }
  std::unique_ptr<BusyLoops> busy;
  if (const int loops = qEnvironmentVariableIntValue("QB_GAP_BUSY"); loops > 0) {
    busy = std::make_unique<BusyLoops>(loops);
    std::printf("busy: %zu loops on cores %s, the program's own\n", busy->Count(), OwnCores().c_str());
  }
  // A user's first command comes a moment after the window shows: what the
  // program does once it waits for them (the progress windows it makes
  // ahead) is no step's.
  RunLoop(1000);
  // The loop's waits of 150 ms or more (QB_GAP_STALL_MS), with their stacks.
  std::mutex stallsLock;
  std::vector<qb::TStall> stalls;
  const int stallMs = qEnvironmentVariableIsSet("QB_GAP_STALL_MS") ? qEnvironmentVariableIntValue("QB_GAP_STALL_MS") : 150;
  // QB_GAP_SAMPLE_MS: closer samples, for waits near a shorter threshold,
  // and every stack they found is printed.
  const int sampleMs = qEnvironmentVariableIsSet("QB_GAP_SAMPLE_MS") ? qEnvironmentVariableIntValue("QB_GAP_SAMPLE_MS") : 50;
  auto stallWatch = std::make_unique<qb::TLoopStallWatch>(std::chrono::milliseconds(stallMs), [&](const qb::TStall& s) {
    std::lock_guard<std::mutex> held(stallsLock);
    stalls.push_back(s);
  }, std::chrono::milliseconds(std::max(1, sampleMs)));
  std::vector<std::pair<std::string, Gap>> steps;
  const bool pinged = pinger && pinger->Running();
  GapMeter meter(qEnvironmentVariableIsSet("QB_GAP_TIMER_MS") ? qEnvironmentVariableIntValue("QB_GAP_TIMER_MS")
                                                              : (pinged ? 25 : 2));
  const auto idle = [&] {
    return !w.PreviewPending() && w.lv_files->IsReadingOutDone() && !w.lv_files->QtAdapter().RowsPending();
  };
  const auto report = [&meter, &steps](const char* what, Gap g) {
    steps.emplace_back(what, g);
    std::printf("gui gap %-34s %6lld ms  (target 100, moonshot 50; from %lld ms of a %lld ms step, %.1f ms of it on a "
                "core)\n",
                what, static_cast<long long>(g.ms), static_cast<long long>(g.atMs), static_cast<long long>(g.stepMs),
                g.ranMs);
    for (const auto& t : meter.Trace())
      std::printf("  gap %lld ms from %lld ms (clock %lld ms)\n", static_cast<long long>(t.ms),
                  static_cast<long long>(t.atMs), static_cast<long long>(t.clockMs));
    std::fflush(stdout);
  };

  // QB_GAP_ONLY=appends: the list's other ways of appending alone.
  const bool appendsOnly = qEnvironmentVariable("QB_GAP_ONLY") == QLatin1String("appends");
  const bool deadShareOnly = qEnvironmentVariable("QB_GAP_ONLY") == QLatin1String("deadshare");
  report("adding the folder", Measure(meter, [&] { w.AddPaths({argv[1]}); }, idle));
  std::printf("entries %d\n", w.List().GetItemCount());
  if (argc > 2 && !appendsOnly && !deadShareOnly) {
    // Two clicks, the MD5 box and then the folder: two turns of the loop.
    report("reading MD5 of the second folder", Measure(meter, [&] {
             w.SC->Model().TabCheckBoxClick(68, true);  // MD5
             QTimer::singleShot(0, [&] { w.AddPaths({argv[2]}); });
           }, idle));
    w.SC->Model().TabCheckBoxClick(68, false);
  }
  if (!appendsOnly && !deadShareOnly) {
    report("sorting by name, descending",
           Measure(meter, [&] { qb::SortDescending(w.List(), qb::flvColName, 0); }, idle));
    for (auto [name, format] : {std::pair{"switching the preview to HTML", qb::sfHTML},
                                std::pair{"switching the preview to PNG", qb::sfPNG},
                                std::pair{"switching the preview to TXT", qb::sfTXT}})
      report(name, Measure(meter, [&, format = format] { w.cb_storageformatSelectionChange(QString(), format); }, idle));
    report("saving as TXT", Measure(meter, [&] { w.bt_saveClick(); }, idle));
  }
  // The other ways a user appends: the same files dropped as paths (the
  // command line's files take the same way), and named by a file list
  // dropped; each into an emptied list (Remove All, a step of its own).
  if (!deadShareOnly) {
    const auto emptied = [&] { return w.List().GetItemCount() == 0 && idle(); };
    report("removing all entries", Measure(meter, [&] { w.lv_files->RemoveAll(); }, emptied));
    // Handed over as a drop hands its own: the program frees what is left.
    report("dropping 1,000,000 paths", Measure(meter, [&] { w.AddPaths(std::move(dropped)); }, idle));
    std::printf("entries %d\n", w.List().GetItemCount());
    w.lv_files->RemoveAll();
    report("dropping a list of 1,000,000 paths", Measure(meter, [&] { w.AddPaths({listFile}); }, idle));
    std::printf("entries %d\n", w.List().GetItemCount());
  }
  if (const QString link = qEnvironmentVariable("QB_GAP_DEAD_LINK"); !link.isEmpty()) {
    const auto triggerCtrlD = [&] {
      // The menu's action: a key press needs an active window, which Xvfb
      // without a window manager does not give.
      for (QAction* a : w.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_D) && a->isEnabled()) {
          a->trigger();
          break;
        }
    };
    const auto dialogEdit = [] {
      QWidget* m = QApplication::activeModalWidget();
      auto* edit = m && m->isVisible() ? m->findChild<QLineEdit*>(QStringLiteral("pathEdit")) : nullptr;
      return edit && edit->isVisible() ? edit : nullptr;
    };
    const auto typeInto = [&](const QString& text) {
      QLineEdit* edit = dialogEdit();
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, text);
      QTest::keyClick(edit, Qt::Key_Return);
    };
    const auto silentSaid = [] { return WaitText().contains(QStringLiteral("does not respond")); };
    const auto escape = [] {
      QWidget* wait = WaitWindow();
      QTest::keyClick(wait ? wait : QApplication::activeModalWidget(), Qt::Key_Escape);
    };
    QElapsedTimer pause;
    const auto pauseOf = [&pause](int ms) { return [&pause, ms] { return pause.elapsed() >= ms; }; };
    const auto startPause = [&pause] { pause.start(); };
    const QString home = qEnvironmentVariable("HOME");
    {
      auto script = Script({{"folder dialog shown", [&] { return dialogEdit() != nullptr; }, startPause},
                     {"home typed, Enter", pauseOf(300), [&] { typeInto(home); pause.start(); }},
                     {"the link typed, Enter", pauseOf(1000), [&] { typeInto(link); }},
                     {"the wait shown", [] { return !WaitText().isEmpty(); }, [] {}},
                     {"said not to respond", silentSaid, escape},
                     {"back in the folder dialog", [&] { return dialogEdit() != nullptr; }, escape}});
      bool closed = false;
      report("Search Folder with a dead link in home", Measure(meter, [&] {
               script->Start();
               triggerCtrlD();
               closed = true;
             }, [&] { return closed && script->Done(); }));
    }
    {
      const std::string target = link.toStdString() + "/list.txt";
      w.Dialogs.SaveFile = [target](const std::string&, const std::string&, const std::string&, bool) {
        return target;
      };
      auto script = Script({{"the wait shown", [] { return !WaitText().isEmpty(); }, [] {}},
                     {"said not to respond", silentSaid, escape}});
      bool closed = false;
      report("saving into the dead share", Measure(meter, [&] {
               script->Start();
               w.bt_saveClick();
               closed = true;
             }, [&] { return closed && script->Done(); }));
      w.Dialogs.SaveFile = [&](const std::string&, const std::string&, const std::string&, bool) { return saved; };
    }
  }
  if (const QString hung = qEnvironmentVariable("QB_GAP_HUNG_PATH"); !hung.isEmpty()) {
    // The dialog is modal: its whole life runs inside the key press, so the
    // steps inside it are driven from timers in its own loop.
    bool closed = false;
    QElapsedTimer open, said;
    QWidget* modal = nullptr;
    std::function<void()> waitShown, waitSaid;
    waitSaid = [&] {
      auto* note = modal->findChild<QLabel*>(QStringLiteral("missingFolder"));
      if ((!note || !note->isVisible()) && said.elapsed() < 10000) {
        QTimer::singleShot(1, waitSaid);
        return;
      }
      std::printf("after Enter: \"%s\" in %lld ms\n", note ? qPrintable(note->text()) : "",
                  static_cast<long long>(said.elapsed()));
      QTest::keyClick(modal, Qt::Key_Escape);
    };
    waitShown = [&] {
      modal = QApplication::activeModalWidget();
      auto* edit = modal ? modal->findChild<QLineEdit*>(QStringLiteral("pathEdit")) : nullptr;
      if (!edit || !modal->isVisible()) {
        if (open.elapsed() < 10000)
          QTimer::singleShot(1, waitShown);
        else
          std::printf("no folder dialog within 10 s\n");
        return;
      }
      std::printf("folder dialog shown after %lld ms\n", static_cast<long long>(open.elapsed()));
      // A user's typing comes later: the pings between tell the two waits
      // apart.
      QTimer::singleShot(300, [&, edit] {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, hung);
        said.start();
        QTest::keyClick(edit, Qt::Key_Return);
        QTimer::singleShot(1, waitSaid);
      });
    };
    const auto driveDialog = [&] {
      open.start();
      QTimer::singleShot(1, waitShown);
      // The menu's Ctrl+D action: a key press needs an active window,
      // which Xvfb without a window manager does not give.
      for (QAction* a : w.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_D) && a->isEnabled()) {
          a->trigger();
          break;
        }
      closed = true;
    };
    report("Search Folder on a hung mount", Measure(meter, driveDialog, [&] { return closed; }));
  }
  const auto pings = pinger ? pinger->Stop() : decltype(pinger->Stop()){};
  const auto idlePings = control ? control->Stop() : decltype(pinger->Stop()){};
  const auto twinPings = twin ? twin->Stop() : decltype(pinger->Stop()){};
  busy.reset();
  stallWatch.reset();  // every wait that ended is told by now
  if (pinger)
    std::fprintf(stderr, "pings %zu, answered %zd\n", pings.size(),
                 std::count_if(pings.begin(), pings.end(), [](const auto& p) { return p.second != 0; }));
  struct Answers {
    double ping, idle, twin;
  };
  std::vector<Answers> answers;  // per step
  for (const auto& [what, g] : steps) {
    const Answers a{LongestPingMs(pings, g.fromNs, g.toNs), LongestPingMs(idlePings, g.fromNs, g.toNs),
                    LongestPingMs(twinPings, g.fromNs, g.toNs)};
    answers.push_back(a);
    std::printf("step\t%s\t%lld\t%.1f\t%.1f\t%.1f\n", what.c_str(), static_cast<long long>(g.ms), a.ping, a.idle,
                a.twin);
  }
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : -1.0; };
  std::printf("beside the idle Qt window (ms): the step, the GUI thread's time on a core then, timer, ping, the idle "
              "window's ping, ratio; its twin's ping, ratio\n");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Answers& a = answers[i];
    const Gap& g = steps[i].second;
    std::printf("  %-36s %6lld %6.0f %6lld %8.1f %8.1f %6.2f  %-25s  %8.1f %6.2f  twin %s\n", steps[i].first.c_str(),
                static_cast<long long>(g.stepMs), g.ranMs, static_cast<long long>(g.ms), a.ping, a.idle,
                ratio(a.ping, a.idle),
                Verdict(a.ping, a.idle), a.twin, ratio(a.twin, a.idle), Verdict(a.twin, a.idle));
  }
  // A wait belongs to the step it overlaps: one that holds the step's first
  // turn began at the loop's last beat, before the step did.
  for (const auto& [what, g] : steps)
    for (const qb::TStall& s : stalls)
      if (s.toNs > g.fromNs && s.fromNs < g.toNs)
        std::printf("stall in \"%s\": %s", what.c_str(), qb::StallText(s, qEnvironmentVariableIsSet("QB_GAP_SAMPLE_MS") ? 64 : 4).c_str());
  std::fflush(stdout);
  return 0;
}
