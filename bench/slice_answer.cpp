// How soon a thread that works in slices answers, beside a thread that
// sleeps until asked, both on cores shared with busy loops: the floor the
// window's thread meets while it works (bench/gui_gap_busy_vs_qt measures
// the program itself).
//
//   slice_answer CORES ASKER_CORE SECONDS WAKERS SLICE_US...
//
// Four busy loops, the working thread and the sleeping one run on CORES
// (for example 4,5), with WAKERS threads that each wake every 0.3 ms and
// work 0.1 ms (a reader that waits for a disk or a share); an asker on ASKER_CORE writes the time to both every
// 2 ms. The working thread asks for the window's short scheduler slice, as
// the program's main does, and spins SLICE_US of the clock between two looks
// at its pipe; the sleeping one waits in read(). For each slice length:
// each thread's 99th percentile and longest answer in ms and the ratio of
// the longest.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

Answers Of(std::vector<std::int64_t> us) {
  if (us.empty()) return {};
  std::sort(us.begin(), us.end());
  return {static_cast<double>(us[(us.size() - 1) * 99 / 100]) / 1000, static_cast<double>(us.back()) / 1000};
}

void Run(const std::vector<int>& cores, int askerCore, int seconds, int wakers, std::int64_t sliceUs) {
  int toWorker[2], toSleeper[2];
  if (pipe(toWorker) != 0 || pipe(toSleeper) != 0) std::exit(1);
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
  std::vector<std::int64_t> worked, slept;
  std::thread sleeper([&] {
    Pin(cores);
    std::int64_t sent = 0;
    while (read(toSleeper[0], &sent, sizeof sent) == sizeof sent && sent >= 0) slept.push_back(NowUs() - sent);
  });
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
    while (NowUs() < end) {
      const std::int64_t t = NowUs();
      if (write(toWorker[1], &t, sizeof t) != sizeof t || write(toSleeper[1], &t, sizeof t) != sizeof t) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    const std::int64_t done = -1;
    if (write(toSleeper[1], &done, sizeof done) != sizeof done) std::exit(1);
  });
  asker.join();
  worker.join();
  sleeper.join();
  for (auto& t : busy) t.join();
  for (int fd : {toWorker[0], toWorker[1], toSleeper[0], toSleeper[1]}) close(fd);
  const Answers w = Of(worked), s = Of(slept);
  std::printf("wakers %d  slice %4.1f ms  working: p99 %5.1f longest %5.1f  sleeping: p99 %5.1f longest %5.1f  ratio %4.1f\n",
              wakers, static_cast<double>(sliceUs) / 1000, w.p99, w.longest, s.p99, s.longest,
              s.longest > 0 ? w.longest / s.longest : 0.0);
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
