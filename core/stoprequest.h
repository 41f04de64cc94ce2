// The stop request of the thread that runs a long read. A worker points its
// thread at its cancel flag for the duration of a scope; reads deep inside
// the libraries (detection, decoding, hashing, the metadata readers' file
// layer) check it between chunks, so a stop takes effect within a few MiB of
// reading instead of at the end of a file that may never end.
#pragma once

#include <atomic>
#include <cstdint>

namespace qb {

// How far a long read of one file has come, in bytes, for a progress
// display on another thread.
struct TReadProgress {
  std::atomic<std::int64_t> Done{0};
  std::atomic<std::int64_t> Total{0};
};

// Sets the calling thread's stop flag for its lifetime; the flag must
// outlive the scope. Scopes nest (the previous flag comes back). beats,
// when given, counts every check of the flag: a read that checks it is
// making progress, one stuck in the kernel checks nothing (the reader
// threads' watch for stuck reads looks at it).
class StopRequestScope {
 public:
  explicit StopRequestScope(const std::atomic<bool>* flag,
                            std::atomic<std::uint64_t>* beats = nullptr,
                            TReadProgress* progress = nullptr) noexcept;
  ~StopRequestScope();
  StopRequestScope(const StopRequestScope&) = delete;
  StopRequestScope& operator=(const StopRequestScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
  std::atomic<std::uint64_t>* previousBeats_;
  TReadProgress* previousProgress_;
};

// True when the calling thread's flag is set; false without a scope.
bool StopRequested() noexcept;

// A read that takes long says how far it has come (bytes of total); a
// no-op without a scope that asked for it.
void ReportReadProgress(std::int64_t done, std::int64_t total) noexcept;

}  // namespace qb
