// The stop request of the thread that runs a long read. A worker points its
// thread at its cancel flag for the duration of a scope; reads deep inside
// the libraries (detection, decoding, hashing, the metadata readers' file
// layer) check it between chunks, so a stop takes effect within a few MiB of
// reading instead of at the end of a file that may never end.
#pragma once

#include <atomic>
#include <cstdint>

namespace qb {

// Sets the calling thread's stop flag for its lifetime; the flag must
// outlive the scope. Scopes nest (the previous flag comes back). beats,
// when given, counts every check of the flag: a read that checks it is
// making progress, one stuck in the kernel checks nothing (the reader
// threads' watch for stuck reads looks at it).
class StopRequestScope {
 public:
  explicit StopRequestScope(const std::atomic<bool>* flag,
                            std::atomic<std::uint64_t>* beats = nullptr) noexcept;
  ~StopRequestScope();
  StopRequestScope(const StopRequestScope&) = delete;
  StopRequestScope& operator=(const StopRequestScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
  std::atomic<std::uint64_t>* previousBeats_;
};

// True when the calling thread's flag is set; false without a scope.
bool StopRequested() noexcept;

}  // namespace qb
