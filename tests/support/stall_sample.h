// A wait the stall watch samples (platform/stallwatch.h): it ends when the
// watch's signal has been handled on the waiting thread.
#pragma once

#include <signal.h>

#include "platform/stallwatch.h"

namespace qb::test {

// Waits until the watch's sample signal has been handled here: the stack
// the sample records runs through this function.
__attribute__((noinline)) inline void WaitForTheStallSample() {
  sigset_t others;
  sigfillset(&others);
  sigdelset(&others, TStallWatch::SampleSignal());
  sigsuspend(&others);
  asm volatile("");  // no tail call: this frame stays on the stack
}

}  // namespace qb::test
