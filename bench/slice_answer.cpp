// How soon a thread that works in slices answers, beside a thread that
// sleeps until asked, both on cores shared with busy loops: the floor the
// window's thread meets while it works (bench/gui_gap_busy_vs_qt measures
// the program itself).
//
//   slice_answer CORES ASKER_CORE SECONDS WAKERS SLICE_US...
//
// Four busy loops, the working thread, the sleeping one and its twin run
// on CORES (for example 4,5), with WAKERS threads that each wake every
// 0.3 ms and work 0.1 ms (a reader that waits for a disk or a share); an
// asker on ASKER_CORE writes the time to each of the three every 2 ms. The
// working thread asks for the window's short scheduler slice, as the
// program's main does, and spins SLICE_US of the clock between two looks at
// its pipe; the sleeping one waits in read(), and so does its twin, the
// same code asked at the same moments. For each slice length: each
// thread's 99th percentile and longest answer in ms, the ratio of the
// longest, and in how many windows of 50 asks (100 ms, a short step of the
// gap bench) the working thread's and the twin's longest answer is over
// 2.5 times the sleeping one's: the twin's share is how often that bound
// fails for two threads that do the same.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/scheduling.h"

namespace {

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Pin(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

struct Answers {
  double p99 = 0, longest = 0;
};

// Windows of 50 asks in which a's longest answer is over 2.5 times b's, as
// a share of the windows.
double OverInWindows(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
  constexpr std::size_t kWindow = 50;
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t windows = 0, over = 0;
  for (std::size_t from = 0; from + kWindow <= n; from += kWindow, ++windows) {
    const std::int64_t la = *std::max_element(a.begin() + from, a.begin() + from + kWindow);
    const std::int64_t lb = *std::max_element(b.begin() + from, b.begin() + from + kWindow);
    over += la * 2 > lb * 5 ? 1 : 0;
  }
  return windows ? 100.0 * over / windows : 0;
}

Answers Of(std::vector<std::int64_t> us) {
  if (us.empty()) return {};
  std::sort(us.begin(), us.end());
  return {static_cast<double>(us[(us.size() - 1) * 99 / 100]) / 1000, static_cast<double>(us.back()) / 1000};
}

void Run(const std::vector<int>& cores, int askerCore, int seconds, int wakers, std::int64_t sliceUs) {
  int toWorker[2], toSleeper[2], toTwin[2];
  if (pipe(toWorker) != 0 || pipe(toSleeper) != 0 || pipe(toTwin) != 0) std::exit(1);
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i)
    busy.emplace_back([&] {
      Pin(cores);
      volatile std::uint64_t n = 0;
      while (!stop) n = n + 1;
    });
  for (int i = 0; i < wakers; ++i)
    busy.emplace_back([&] {
      Pin(cores);
      while (!stop) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        const std::int64_t start = NowUs();
        volatile std::uint64_t n = 0;
        while (NowUs() - start < 100) n = n + 1;
      }
    });
  std::vector<std::int64_t> worked, slept, twinSlept;
  const auto sleepUntilAsked = [&](int from, std::vector<std::int64_t>& answers) {
    Pin(cores);
    std::int64_t sent = 0;
    while (read(from, &sent, sizeof sent) == sizeof sent && sent >= 0) answers.push_back(NowUs() - sent);
  };
  std::thread sleeper(sleepUntilAsked, toSleeper[0], std::ref(slept));
  std::thread twin(sleepUntilAsked, toTwin[0], std::ref(twinSlept));
  std::thread worker([&] {
    Pin(cores);
    qb::AskShortSchedulerSlice();
    while (!stop) {
      const std::int64_t start = NowUs();
      volatile std::uint64_t n = 0;
      while (NowUs() - start < sliceUs) n = n + 1;
      pollfd p{toWorker[0], POLLIN, 0};
      std::int64_t sent = 0;
      while (poll(&p, 1, 0) > 0 && read(toWorker[0], &sent, sizeof sent) == sizeof sent) worked.push_back(NowUs() - sent);
    }
  });
  std::thread asker([&] {
    Pin({askerCore});
    const std::int64_t end = NowUs() + std::int64_t{seconds} * 1000000;
    std::int64_t asks = 0;
    while (NowUs() < end) {
      const std::int64_t t = NowUs();
      // The two sleeping threads are asked first in turn: the second woken
      // on a core may wait for the first.
      const int first = asks % 2 ? toTwin[1] : toSleeper[1], second = asks++ % 2 ? toSleeper[1] : toTwin[1];
      if (write(toWorker[1], &t, sizeof t) != sizeof t || write(first, &t, sizeof t) != sizeof t ||
          write(second, &t, sizeof t) != sizeof t)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    const std::int64_t done = -1;
    if (write(toSleeper[1], &done, sizeof done) != sizeof done || write(toTwin[1], &done, sizeof done) != sizeof done)
      std::exit(1);
  });
  asker.join();
  worker.join();
  sleeper.join();
  twin.join();
  for (auto& t : busy) t.join();
  for (int fd : {toWorker[0], toWorker[1], toSleeper[0], toSleeper[1], toTwin[0], toTwin[1]}) close(fd);
  const Answers w = Of(worked), s = Of(slept);
  std::printf("wakers %d  slice %4.1f ms  working: p99 %5.1f longest %5.1f  sleeping: p99 %5.1f longest %5.1f  ratio %4.1f"
              "  over 2.5x in 100 ms windows: working %4.1f%%, twin %4.1f%%\n",
              wakers, static_cast<double>(sliceUs) / 1000, w.p99, w.longest, s.p99, s.longest,
              s.longest > 0 ? w.longest / s.longest : 0.0, OverInWindows(worked, slept), OverInWindows(twinSlept, slept));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s CORES ASKER_CORE SECONDS WAKERS SLICE_US...\n", argv[0]);
    return 2;
  }
  std::vector<int> cores;
  std::stringstream list(argv[1]);
  for (std::string c; std::getline(list, c, ',');) cores.push_back(std::atoi(c.c_str()));
  const int askerCore = std::atoi(argv[2]);
  const int seconds = std::atoi(argv[3]);
  const int wakers = std::atoi(argv[4]);
  for (int i = 5; i < argc; ++i) Run(cores, askerCore, seconds, wakers, std::atoll(argv[i]));
  return 0;
}
