// The stall watch: a thread that stops beating is sampled, and the wait is
// told with the stack it was found in, named; a thread that takes no
// signal is told as such.
#include "platform/stallwatch.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/stall_sample.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Takes the sample signal without its handler, as a thread that never
// comes out of the kernel would not run it.
__attribute__((noinline)) void SwallowTheSample() {
  sigset_t sample;
  sigemptyset(&sample);
  sigaddset(&sample, TStallWatch::SampleSignal());
  pthread_sigmask(SIG_BLOCK, &sample, nullptr);
  int taken = 0;
  sigwait(&sample, &taken);
  pthread_sigmask(SIG_UNBLOCK, &sample, nullptr);
  asm volatile("");
}

// Runs wait on a thread of its own between two beats of a watch of it;
// the waits the watch told.
std::vector<TStall> WatchedWait(void (*wait)()) {
  std::mutex lock;
  std::condition_variable told;
  std::vector<TStall> stalls;
  bool done = false;
  std::thread watched([&] {
    TStallWatch watch(std::chrono::milliseconds(50), [&](const TStall& s) {
      std::lock_guard<std::mutex> held(lock);
      stalls.push_back(s);
      told.notify_all();
    });
    watch.Beat();
    wait();
    watch.Beat();
    // The report comes from the watchdog: the watch lives until it did.
    std::unique_lock<std::mutex> held(lock);
    told.wait_for(held, test::Budget(10), [&] { return !stalls.empty(); });
    done = true;
  });
  watched.join();
  EXPECT_TRUE(done);
  return stalls;
}

bool Names(const TStall& stall, const std::string& what) {
  for (const TStallStack& s : stall.stacks)
    for (const std::string& f : s.frames)
      if (f.find(what) != std::string::npos) return true;
  return false;
}

TEST(StallWatch, AWaitIsToldWithTheStackItWasSampledIn) {
  QB_REQUIRE_TOOL("addr2line");
  QB_SKIP_UNDER_EMULATOR("qemu-user delivers no signal to a thread's own stack of frames");
  const std::vector<TStall> stalls = WatchedWait(test::WaitForTheStallSample);
  ASSERT_EQ(stalls.size(), 1u);
  const TStall& stall = stalls[0];
  EXPECT_GE(stall.Ms(), 50);
  ASSERT_FALSE(stall.stacks.empty());
  EXPECT_TRUE(Names(stall, "WaitForTheStallSample")) << StallText(stall);
  EXPECT_TRUE(Names(stall, "WatchedWait")) << StallText(stall);
  // From the interrupted call outwards: the handler's own frames are not
  // the thread's.
  EXPECT_FALSE(Names(stall, "stall_watch_detail")) << StallText(stall);
  const std::string text = StallText(stall);
  EXPECT_EQ(text.rfind("stall " + std::to_string(stall.Ms()) + " ms", 0), 0u) << text;
  EXPECT_NE(text.find("    "), std::string::npos) << "frames indented: " << text;
}

TEST(StallWatch, AThreadThatTakesNoSignalIsToldAsSuch) {
  const std::vector<TStall> stalls = WatchedWait(SwallowTheSample);
  ASSERT_EQ(stalls.size(), 1u);
  EXPECT_TRUE(Names(stalls[0], "no answer to the signal: state ")) << StallText(stalls[0]);
  // The next watch asks anew: the question lost here does not hold it.
  QB_REQUIRE_TOOL("addr2line");
  QB_SKIP_UNDER_EMULATOR("qemu-user delivers no signal to a thread's own stack of frames");
  const std::vector<TStall> next = WatchedWait(test::WaitForTheStallSample);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(Names(next[0], "WaitForTheStallSample")) << StallText(next[0]);
}

// The cores a thread of this process named name may run on; 0 while there
// is none.
int CoresOfThreadNamed(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string got;
    std::getline(comm, got);
    if (got != name) continue;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(std::stoi(task.path().filename().string()), sizeof set, &set) == 0) return CPU_COUNT(&set);
  }
  return 0;
}

// A watched thread held to one core by the load it runs beside: its
// watchdog does not share that fate, or the waits it is there for go
// unsampled.
TEST(StallWatch, TheWatchdogIsNotHeldToTheWatchedThreadsCores) {
  QB_SKIP_UNDER_EMULATOR("qemu-user keeps its own threads' cores and names, and its joins failed here");
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int cores = 0;
  std::thread watched([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &all)) {
        CPU_SET(c, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    TStallWatch watch(std::chrono::milliseconds(50), [](const TStall&) {});
    test::WaitUntil([&] { return (cores = CoresOfThreadNamed("qb-stallwatch")) >= CPU_COUNT(&all); }, 10);
  });
  watched.join();
  EXPECT_GE(cores, CPU_COUNT(&all)) << "the watchdog's cores, of the process's " << CPU_COUNT(&all);
}

}  // namespace
}  // namespace qb
