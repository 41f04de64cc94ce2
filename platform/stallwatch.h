// A thread's long waits named by its stack: a watchdog thread sees the
// watched thread's beats; when they stop for a while it samples the thread's
// stack (a signal whose handler only records return addresses) until the
// next beat, and reports the wait with the stacks it saw. A debugging aid
// (the program's QB_STALL_STACKS, bench/app_gui_gap_bench). Linux.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb {

// One stack the samples of a wait found, and how many of them did.
struct TStallStack {
  int samples = 0;
  // Innermost first, one line each: "function (file:line)", or the object
  // and offset where no symbol is known.
  std::vector<std::string> frames;
};

// One wait: from the watched thread's last beat before it to the beat that
// ended it (CLOCK_MONOTONIC, ns), and its samples' stacks, the most
// frequent first. No stack when the watchdog got no turn meanwhile.
struct TStall {
  std::int64_t fromNs = 0, toNs = 0;
  std::vector<TStallStack> stacks;
  // From the first sample to the last: the thread's time on a core (its
  // own work, in the kernel too) and waiting for one (the machine's
  // share), as the kernel counts them; -1 where it does not.
  std::int64_t onCoreNs = -1, waitingNs = -1;
  std::int64_t Ms() const { return (toNs - fromNs) / 1'000'000; }
};

// The wait as text: "stall N ms at S s (monotonic), K samples", the time
// on a core and waiting for one, and each stack's frames indented, at most
// maxStacks of them.
std::string StallText(const TStall& stall, int maxStacks = 4);

// The monotonic clock in ns, as TStall's times.
std::int64_t MonotonicNs();

class TStallWatch {
 public:
  // Watches the calling thread: once Beat has not come for threshold, its
  // stack is sampled every sampleEvery until Beat comes; that beat's wait
  // then goes to onStall, on the watchdog's thread, its stacks symbolised
  // there (addr2line when it is found, else the dynamic symbols). Takes the
  // signal SampleSignal() for the process while it lives: one watch at a
  // time. A system call the signal interrupts restarts where the kernel
  // allows (SA_RESTART); poll, sleeps and the like return EINTR.
  TStallWatch(std::chrono::milliseconds threshold, std::function<void(const TStall&)> onStall,
              std::chrono::milliseconds sampleEvery = std::chrono::milliseconds(50));
  ~TStallWatch();
  TStallWatch(const TStallWatch&) = delete;
  TStallWatch& operator=(const TStallWatch&) = delete;

  // On the watched thread: it is not waiting now.
  void Beat();

  // The signal a sample is asked by (SIGRTMIN+5).
  static int SampleSignal();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qb
