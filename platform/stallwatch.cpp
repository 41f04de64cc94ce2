#include "platform/stallwatch.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace qb {

std::int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Named, not anonymous: the watch's Impl holds its types.
namespace stall_watch_detail {

constexpr int kMaxFrames = 64;

// Written by the handler on the watched thread, read by the watchdog once
// gAnswered has caught up with gAsked; one question at a time.
void* gFrames[kMaxFrames];
int gDepth = 0;
void* gPc = nullptr;
std::atomic<unsigned> gAsked{0}, gAnswered{0};

void* InterruptedPc(void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return nullptr;
#endif
}

// No allocation and no lock: backtrace's unwinder is loaded before the
// first signal (the watch calls it once), after which it only walks the
// frames' unwind tables.
void OnSample(int, siginfo_t*, void* context) {
  const int saved = errno;
  gPc = InterruptedPc(context);
  gDepth = backtrace(gFrames, kMaxFrames);
  gAnswered.store(gAsked.load(std::memory_order_relaxed), std::memory_order_release);
  errno = saved;
}

// A sample: the return addresses from the interrupted instruction outwards
// (the first one exact), or what the kernel says of a thread that took no
// signal.
struct RawSample {
  std::vector<void*> frames;
  bool firstExact = false;
  std::string note;
  // The thread's time on a core and waiting for one so far (schedstat, ns);
  // -1: not known.
  std::int64_t onCoreNs = -1, waitingNs = -1;
};

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// Why a thread took no signal: runnable but given no core, or asleep in a
// system call (its number and the kernel function it waits in).
std::string KernelNote(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid) + "/";
  const std::string stat = ReadSmallFile(task + "stat");
  const std::size_t close = stat.rfind(')');
  const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
  std::string note = "(no answer to the signal: state ";
  note += state;
  if (state == 'R') {
    note += ", on a core in the kernel or waiting for one";
  } else {
    const std::string call = ReadSmallFile(task + "syscall");
    note += ", system call " + call.substr(0, call.find(' ')) + ", in " + ReadSmallFile(task + "wchan");
  }
  // The kernel's own frames where it may tell them (to a privileged
  // process): "[<0>] compact_zone+0x.../0x..." lines.
  std::ifstream stack(task + "stack");
  std::string line, frames;
  for (int i = 0; i < 6 && std::getline(stack, line); ++i) {
    const std::size_t from = line.find("] "), plus = line.find('+');
    if (from == std::string::npos) break;
    const std::size_t length = plus == std::string::npos ? std::string::npos : plus - from - 2;
    frames += (frames.empty() ? "; kernel: " : " < ") + line.substr(from + 2, length);
  }
  return note + frames + ")";
}

// Where the balanced <...> or (...) opened at text[from] closes (npos:
// never).
std::size_t Closing(const std::string& text, std::size_t from) {
  const char open = text[from], close = open == '<' ? '>' : ')';
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) return i;
  }
  return std::string::npos;
}

// A demangled name made readable in a line: the standard string under its
// short name, no allocator arguments, and the function's own parameters
// left out (its callers tell the overload).
std::string Readable(std::string name) {
  const std::string longString = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
  for (std::size_t at; (at = name.find(longString)) != std::string::npos;)
    name.replace(at, longString.size(), "std::string");
  for (std::size_t at; (at = name.find(", std::allocator<")) != std::string::npos;) {
    const std::size_t end = Closing(name, at + std::strlen(", std::allocator"));
    if (end == std::string::npos) break;
    name.erase(at, end + 1 - at);
  }
  std::size_t end = name.size();
  for (const char* tail : {" const", " &&", " &"})
    if (end >= std::strlen(tail) && name.compare(end - std::strlen(tail), std::strlen(tail), tail) == 0)
      end -= std::strlen(tail);
  if (end > 0 && name[end - 1] == ')') {
    int depth = 0;
    for (std::size_t i = end; i-- > 0;) {
      if (name[i] == ')') ++depth;
      if (name[i] == '(' && --depth == 0) {
        if (i + 2 < end) name.replace(i, end - i, "(...)");
        break;
      }
    }
  }
  return name;
}

// The thread's time on a core and waiting for one, ns (schedstat).
void ReadSchedStat(pid_t tid, RawSample& r) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  long long onCore = -1, waiting = -1;
  if (in >> onCore >> waiting) {
    r.onCoreNs = onCore;
    r.waitingNs = waiting;
  }
}

std::string Demangled(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && plain ? plain : name;
  std::free(plain);
  return Readable(text);
}

// The program's own path: the child that addr2line is would read its own
// through /proc/self/exe.
std::string OwnExecutable() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// An addr2line kept running for one object, asked address by address on
// its standard input: it reads the object's symbols and line tables once.
class Addr2line {
 public:
  explicit Addr2line(const std::string& object) {
    int in[2], out[2];
    // A socket for its input: a send after it ended gives EPIPE, not a
    // SIGPIPE that would end the program.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    std::string path = object;
    char a[] = "addr2line", f1[] = "-a", f2[] = "-f", f3[] = "-C", f4[] = "-i", f5[] = "-e";
    char* argv[] = {a, f1, f2, f3, f4, f5, path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "addr2line", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[1]);
    close(out[1]);
    in_ = in[0];
    out_ = fdopen(out[0], "r");
    if (!out_) close(out[0]);
  }
  ~Addr2line() {
    if (in_ >= 0) close(in_);  // its end of input: it ends
    if (out_) std::fclose(out_);
    int status = 0;
    if (pid_ > 0)
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
  }
  Addr2line(const Addr2line&) = delete;
  Addr2line& operator=(const Addr2line&) = delete;

  // Its lines for offsets (see Symbols::Parse); empty when it does not run.
  std::string Ask(const std::vector<std::uintptr_t>& offsets) {
    // In pieces small enough to be sent whole before the answer is read:
    // its output pipe fills while it waits for nobody to read it.
    constexpr std::size_t kPiece = 256;
    std::string text;
    for (std::size_t from = 0; from < offsets.size(); from += kPiece) {
      const std::size_t to = std::min(offsets.size(), from + kPiece);
      text += AskPiece(std::vector<std::uintptr_t>(offsets.begin() + static_cast<std::ptrdiff_t>(from),
                                                   offsets.begin() + static_cast<std::ptrdiff_t>(to)));
    }
    return text;
  }

 private:
  std::string AskPiece(const std::vector<std::uintptr_t>& offsets) {
    if (pid_ <= 0 || in_ < 0 || !out_) return {};
    // Offset 0 closes the answer: no code lies there.
    std::string question;
    char hex[32];
    for (std::uintptr_t o : offsets) {
      std::snprintf(hex, sizeof hex, "0x%jx\n", static_cast<std::uintmax_t>(o));
      question += hex;
    }
    question += "0x0\n";
    for (std::size_t sent = 0; sent < question.size();) {
      const ssize_t n = send(in_, question.data() + sent, question.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Broken();
      sent += static_cast<std::size_t>(n);
    }
    std::string text, line;
    char* buf = nullptr;
    std::size_t cap = 0;
    for (;;) {
      const ssize_t n = getline(&buf, &cap, out_);
      if (n < 0) {
        if (errno == EINTR && !std::feof(out_)) {
          std::clearerr(out_);
          continue;
        }
        std::free(buf);
        return Broken();
      }
      line.assign(buf, static_cast<std::size_t>(n));
      if (line.rfind("0x", 0) == 0 && std::strtoull(line.c_str(), nullptr, 16) == 0) break;
      text += line;
    }
    // The closing address's function and place.
    for (int i = 0; i < 2 && getline(&buf, &cap, out_) >= 0; ++i) {
    }
    std::free(buf);
    return text;
  }

  std::string Broken() {
    if (in_ >= 0) close(in_);
    in_ = -1;
    return {};
  }
  pid_t pid_ = 0;
  int in_ = -1;
  std::FILE* out_ = nullptr;
};

// Names of code addresses, kept across waits.
class Symbols {
 public:
  // The lines of one address: its function, and the functions it was
  // inlined into, innermost first.
  const std::vector<std::string>& Of(std::uintptr_t lookup) { return known_[lookup]; }

  // Names every address of lookups not known yet: one question to each
  // object's addr2line.
  void Resolve(const std::vector<std::uintptr_t>& lookups) {
    struct Place {
      std::uintptr_t lookup, offset;
      std::string dynamic;  // the dynamic symbol and offset, or the object and offset
    };
    std::map<std::string, std::vector<Place>> byObject;
    for (std::uintptr_t a : lookups) {
      if (known_.count(a)) continue;
      known_[a];  // once only, also when nothing names it
      Dl_info info{};
      link_map* map = nullptr;
      if (dladdr1(reinterpret_cast<void*>(a), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map) {
        char text[64];
        std::snprintf(text, sizeof text, "0x%jx", static_cast<std::uintmax_t>(a));
        known_[a] = {text};
        continue;
      }
      const std::string object = map->l_name && *map->l_name ? map->l_name : self_;
      Place p{a, a - map->l_addr, {}};
      char offset[48];
      if (info.dli_sname) {
        std::snprintf(offset, sizeof offset, "+0x%jx",
                      static_cast<std::uintmax_t>(a - reinterpret_cast<std::uintptr_t>(info.dli_saddr)));
        p.dynamic = Demangled(info.dli_sname) + offset;
      } else {
        std::snprintf(offset, sizeof offset, "+0x%jx", static_cast<std::uintmax_t>(p.offset));
        p.dynamic = object.substr(object.rfind('/') + 1) + offset;
      }
      byObject[object].push_back(std::move(p));
    }
    for (auto& [object, places] : byObject) {
      std::vector<std::uintptr_t> offsets;
      for (const Place& p : places) offsets.push_back(p.offset);
      auto& tool = tools_[object];
      if (!tool) tool = std::make_unique<Addr2line>(object);
      std::map<std::uintptr_t, std::vector<std::string>> named = Parse(tool->Ask(offsets));
      for (const Place& p : places) {
        std::vector<std::string>& lines = known_[p.lookup];
        auto it = named.find(p.offset);
        if (it != named.end()) lines = it->second;
        // addr2line knows no local symbol of an object without them.
        if (lines.empty() || lines.back().rfind("??", 0) == 0) lines = {p.dynamic};
      }
    }
  }

 private:
  // addr2line -a -f -i: "0xADDRESS", then a function and a place per
  // inlined level.
  static std::map<std::uintptr_t, std::vector<std::string>> Parse(const std::string& text) {
    std::map<std::uintptr_t, std::vector<std::string>> named;
    std::istringstream in(text);
    std::string line, function;
    std::vector<std::string>* current = nullptr;
    bool wantPlace = false;
    while (std::getline(in, line)) {
      if (!wantPlace && line.rfind("0x", 0) == 0) {
        current = &named[static_cast<std::uintptr_t>(std::strtoull(line.c_str(), nullptr, 16))];
        continue;
      }
      if (!current) continue;
      if (!wantPlace) {
        function = Readable(line);
        wantPlace = true;
        continue;
      }
      wantPlace = false;
      const bool noPlace = line.rfind("??", 0) == 0;
      current->push_back(noPlace ? function : function + " (" + line.substr(line.rfind('/') + 1) + ")");
    }
    return named;
  }

  std::string self_ = OwnExecutable();
  std::map<std::uintptr_t, std::vector<std::string>> known_;
  std::map<std::string, std::unique_ptr<Addr2line>> tools_;
};

// A wait as the watchdog saw it, before its stacks are named.
struct RawStall {
  std::int64_t fromNs = 0, toNs = 0;
  std::vector<RawSample> samples;
};

}  // namespace stall_watch_detail

using namespace stall_watch_detail;

std::string StallText(const TStall& stall, int maxStacks) {
  int samples = 0;
  for (const TStallStack& s : stall.stacks) samples += s.samples;
  char head[160];
  std::snprintf(head, sizeof head, "stall %lld ms at %.3f s (monotonic), %d samples",
                static_cast<long long>(stall.Ms()), static_cast<double>(stall.fromNs) / 1e9, samples);
  std::string text = head;
  if (stall.onCoreNs >= 0) {
    std::snprintf(head, sizeof head,
                  "; from the first sample to the last %lld ms on a core, %lld ms waiting for one",
                  static_cast<long long>(stall.onCoreNs / 1'000'000),
                  static_cast<long long>(stall.waitingNs / 1'000'000));
    text += head;
  }
  text += "\n";
  // The innermost frame of the program's own code in each sample: where a
  // long wait's time went, at a glance.
  std::map<std::string, int> own;
  for (const TStallStack& s : stall.stacks) {
    const auto it = std::find_if(s.frames.begin(), s.frames.end(),
                                 [](const std::string& f) { return f.rfind("qb::", 0) == 0; });
    if (it != s.frames.end()) own[it->substr(0, it->find(" ("))] += s.samples;
  }
  if (!own.empty()) {
    std::vector<std::pair<std::string, int>> byCount(own.begin(), own.end());
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    text += "  in the program's code:";
    for (const auto& [frame, n] : byCount) text += " " + frame + " " + std::to_string(n) + ";";
    text += "\n";
  }
  int shown = 0;
  for (const TStallStack& s : stall.stacks) {
    if (shown++ == maxStacks) {
      text += "  (" + std::to_string(stall.stacks.size() - static_cast<std::size_t>(maxStacks)) + " other stacks)\n";
      break;
    }
    text += "  " + std::to_string(s.samples) + " of " + std::to_string(samples) + ":\n";
    for (const std::string& f : s.frames) text += "    " + f + "\n";
  }
  return text;
}

// Two threads: the watchdog samples and sees waits end; the reporter names
// their stacks and tells them, so that naming (addr2line reading an
// object's tables) never keeps the watchdog from the next wait.
struct TStallWatch::Impl {
  std::int64_t thresholdNs = 0, sampleEveryNs = 0;
  std::chrono::microseconds tick{};
  std::function<void(const TStall&)> onStall;
  pid_t tid = 0;
  struct sigaction previous {};
  std::atomic<std::int64_t> lastBeat{0};
  std::mutex lock;
  std::condition_variable wake, toldChanged;
  bool stop = false;                                         // under lock
  std::vector<std::pair<std::int64_t, std::int64_t>> ended;  // under lock: waits Beat saw end
  std::deque<RawStall> toTell;                               // under lock: for the reporter
  bool watchdogDone = false;                                 // under lock
  // The watchdog's own: samples by the beat their wait followed.
  std::map<std::int64_t, std::vector<RawSample>> sampled;
  std::int64_t askedAt = 0;
  // The reporter's own.
  Symbols symbols;
  std::thread watchdog, reporter;

  RawSample Sample() {
    RawSample r = Asked();
    ReadSchedStat(tid, r);
    return r;
  }

  RawSample Asked() {
    RawSample r;
    // The last question still waits (a thread in the kernel takes the
    // signal when it comes out): asked again only after a while, in case
    // it was taken some other way (sigwait) and never reaches the handler.
    const std::int64_t now = MonotonicNs();
    if (gAnswered.load(std::memory_order_acquire) != gAsked.load(std::memory_order_relaxed) &&
        now - askedAt < 1'000'000'000) {
      r.note = KernelNote(tid);
      return r;
    }
    askedAt = now;
    const unsigned ask = gAsked.load(std::memory_order_relaxed) + 1;
    gAsked.store(ask, std::memory_order_release);
    if (syscall(SYS_tgkill, getpid(), tid, TStallWatch::SampleSignal()) != 0) {
      gAnswered.store(ask, std::memory_order_release);
      r.note = "(the thread is gone)";
      return r;
    }
    const std::int64_t giveUp = MonotonicNs() + 100'000'000;
    while (gAnswered.load(std::memory_order_acquire) != ask && MonotonicNs() < giveUp) {
      const timespec pause{0, 100'000};
      nanosleep(&pause, nullptr);
    }
    if (gAnswered.load(std::memory_order_acquire) != ask) {
      r.note = KernelNote(tid);
      return r;
    }
    // From the interrupted instruction on: the frames before it are the
    // handler's and the signal's trampoline.
    const int depth = gDepth;
    int first = 0;
    while (first < depth && gFrames[first] != gPc) ++first;
    if (first == depth) first = 0;
    r.firstExact = gFrames[first] == gPc;
    r.frames.assign(gFrames + first, gFrames + depth);
    return r;
  }

  // Hands the waits Beat saw end to the reporter, each with its samples.
  void PassOn(std::vector<std::pair<std::int64_t, std::int64_t>>& waits) {
    if (waits.empty()) return;
    std::deque<RawStall> raw;
    for (const auto& [from, to] : waits) {
      RawStall r{from, to, {}};
      if (auto it = sampled.find(from); it != sampled.end()) r.samples = std::move(it->second);
      sampled.erase(sampled.begin(), sampled.upper_bound(from));
      raw.push_back(std::move(r));
    }
    waits.clear();
    std::lock_guard<std::mutex> held(lock);
    for (RawStall& r : raw) toTell.push_back(std::move(r));
    toldChanged.notify_all();
  }

  void Watch() {
    // The load that holds the watched thread must not hold its watchdog
    // too: it may run on any core, not only those the process was given
    // (a cpuset still bounds it).
    cpu_set_t any;
    CPU_ZERO(&any);
    const long cores = std::min<long>(CPU_SETSIZE, sysconf(_SC_NPROCESSORS_CONF));
    for (long c = 0; c < cores; ++c) CPU_SET(static_cast<int>(c), &any);
    sched_setaffinity(0, sizeof any, &any);
    pthread_setname_np(pthread_self(), "qb-stallwatch");
    std::int64_t sampling = -1, nextSample = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> waits;
    std::unique_lock<std::mutex> held(lock);
    while (!stop) {
      held.unlock();
      const std::int64_t now = MonotonicNs(), last = lastBeat.load(std::memory_order_acquire);
      if (now - last >= thresholdNs) {
        if (sampling != last) {
          sampling = last;
          nextSample = now;
        }
        if (now >= nextSample) {
          sampled[last].push_back(Sample());
          nextSample = now + sampleEveryNs;
        }
      }
      held.lock();
      waits.swap(ended);
      held.unlock();
      PassOn(waits);
      held.lock();
      if (!stop) wake.wait_for(held, tick);
    }
    // Every wait that ended is told, also at the end.
    waits.swap(ended);
    held.unlock();
    PassOn(waits);
    held.lock();
    watchdogDone = true;
    toldChanged.notify_all();
  }

  TStall Named(RawStall& raw) {
    TStall stall{raw.fromNs, raw.toNs, {}};
    if (raw.samples.size() >= 2 && raw.samples.front().onCoreNs >= 0 && raw.samples.back().onCoreNs >= 0) {
      stall.onCoreNs = raw.samples.back().onCoreNs - raw.samples.front().onCoreNs;
      stall.waitingNs = raw.samples.back().waitingNs - raw.samples.front().waitingNs;
    }
    // A return address names the call before it.
    const auto lookup = [](const RawSample& s, std::size_t i) {
      return reinterpret_cast<std::uintptr_t>(s.frames[i]) - (i == 0 && s.firstExact ? 0 : 1);
    };
    std::vector<std::uintptr_t> lookups;
    for (const RawSample& s : raw.samples)
      for (std::size_t i = 0; i < s.frames.size(); ++i) lookups.push_back(lookup(s, i));
    symbols.Resolve(lookups);
    std::map<std::vector<std::string>, int> counts;
    for (const RawSample& s : raw.samples) {
      std::vector<std::string> frames;
      if (!s.note.empty()) frames.push_back(s.note);
      for (std::size_t i = 0; i < s.frames.size(); ++i)
        for (const std::string& line : symbols.Of(lookup(s, i))) frames.push_back(line);
      ++counts[frames];
    }
    for (auto& [frames, n] : counts) stall.stacks.push_back({n, frames});
    std::stable_sort(stall.stacks.begin(), stall.stacks.end(),
                     [](const TStallStack& a, const TStallStack& b) { return a.samples > b.samples; });
    return stall;
  }

  void Report() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      toldChanged.wait(held, [this] { return watchdogDone || !toTell.empty(); });
      if (toTell.empty()) return;  // the watchdog is done and told all
      RawStall raw = std::move(toTell.front());
      toTell.pop_front();
      held.unlock();
      onStall(Named(raw));
      held.lock();
    }
  }
};

TStallWatch::TStallWatch(std::chrono::milliseconds threshold, std::function<void(const TStall&)> onStall,
                         std::chrono::milliseconds sampleEvery)
    : impl_(std::make_unique<Impl>()) {
  impl_->thresholdNs = std::chrono::nanoseconds(threshold).count();
  impl_->sampleEveryNs = std::chrono::nanoseconds(sampleEvery).count();
  impl_->tick = std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(std::min(threshold, sampleEvery)) / 5,
                           std::chrono::microseconds(1000), std::chrono::microseconds(10000));
  impl_->onStall = std::move(onStall);
  impl_->tid = static_cast<pid_t>(syscall(SYS_gettid));
  impl_->lastBeat = MonotonicNs();
  gAnswered.store(gAsked.load());  // a question an earlier watch lost is not waited for
  void* warm[2];
  backtrace(warm, 2);  // loads the unwinder here, not in the handler
  struct sigaction sa {};
  sa.sa_sigaction = OnSample;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(TStallWatch::SampleSignal(), &sa, &impl_->previous);
  impl_->watchdog = std::thread([impl = impl_.get()] { impl->Watch(); });
  impl_->reporter = std::thread([impl = impl_.get()] { impl->Report(); });
}

TStallWatch::~TStallWatch() {
  {
    std::lock_guard<std::mutex> held(impl_->lock);
    impl_->stop = true;
  }
  impl_->wake.notify_one();
  impl_->watchdog.join();
  impl_->reporter.join();  // once every wait that ended is told
  // A signal still on its way must find a handler: the default one of a
  // real-time signal ends the process.
  if (gAnswered.load(std::memory_order_acquire) == gAsked.load()) {
    sigaction(TStallWatch::SampleSignal(), &impl_->previous, nullptr);
  } else {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(TStallWatch::SampleSignal(), &ignore, nullptr);
  }
}

int TStallWatch::SampleSignal() { return SIGRTMIN + 5; }

void TStallWatch::Beat() {
  const std::int64_t now = MonotonicNs();
  const std::int64_t previous = impl_->lastBeat.exchange(now, std::memory_order_acq_rel);
  if (now - previous < impl_->thresholdNs) return;
  std::lock_guard<std::mutex> held(impl_->lock);
  impl_->ended.emplace_back(previous, now);
}

}  // namespace qb
