// Bench only (bench/app_start_vs_qt): the program and the plain Qt
// baseline say alike when their first paint's turn ended, by the
// monotonic clock, and the process's CPU time then.
#pragma once

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace qb {

inline void SayPainted() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  std::fprintf(stderr, "painted %.3f ms cpu %.3f ms\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6,
               ms(usage.ru_utime) + ms(usage.ru_stime));
}

}  // namespace qb
