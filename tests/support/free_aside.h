// Counts what a test's list frees aside, run at once on the test's thread
// instead of a thread of its own.
#pragma once

#include <functional>

#include "filelist/filelistentries.h"

namespace qb::test {

class FreedAside {
 public:
  FreedAside() {
    count_ = 0;
    freeaside_detail::StartThread = [](std::function<void()> free) {
      ++count_;
      free();
    };
  }
  ~FreedAside() { freeaside_detail::StartThread = was_; }
  FreedAside(const FreedAside&) = delete;
  FreedAside& operator=(const FreedAside&) = delete;
  static int Count() { return count_; }
  static void Reset() { count_ = 0; }

 private:
  static inline int count_ = 0;
  decltype(freeaside_detail::StartThread) was_ = freeaside_detail::StartThread;
};

}  // namespace qb::test
