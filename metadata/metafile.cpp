/*
 * Serves byte reads from a file descriptor or a memory span through one position, pos_. Open or
 * OpenMemory sets the source after closing the previous one. The typed readers and ReadString go
 * through Read, which copies from memory, from the read-ahead that Fill loads, or straight from
 * the descriptor for large requests. Descriptor reads use explicit offsets, so the kernel's own
 * file position plays no part. The first error or stop sets failed_, which later descriptor reads
 * check before asking the system again.
 */
#include "metadata/metafile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/stoprequest.h"

namespace qb {

namespace {
// Sums over all objects of the thread and is not reset here, so a budget is measured as the
// difference of two readings.
thread_local std::uint64_t tThreadBytes = 0;
}

std::int64_t ReadWithoutBlocking(int fd, void* buf, std::size_t n, std::int64_t offset,
                                 const std::atomic<bool>* stop) {
  constexpr int kStepMs = 50;
  int waited = 0;
  for (;;) {
    if (StopRequested() || (stop && stop->load(std::memory_order_relaxed))) return -1;
    const ssize_t r = offset < 0 ? ::read(fd, buf, n) : ::pread(fd, buf, n, static_cast<off_t>(offset));
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    // Nothing yet: a reader never sits in a read that can block, so the
    // wait is poll's, in steps short enough to see a stop.
    if (waited >= kWouldBlockWaitMs) return -1;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kStepMs) < 0 && errno != EINTR) return -1;
    // Counts a full step even when poll returns early, so a descriptor that polls ready but still
    // gives EAGAIN ends after 1000 / 50 = 20 rounds instead of looping forever.
    waited += kStepMs;
  }
}

TMetaFile::~TMetaFile() { Close(); }

bool TMetaFile::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = st.st_size;
  unsized_ = false;
  failed_ = false;
  pos_ = 0;
  bufStart_ = 0;
  bufLen_ = 0;
  return true;
}

void TMetaFile::OpenMemory(const void* data, std::size_t size) {
  Close();
  // An empty span is open and empty, like an empty file.
  static const unsigned char kNone = 0;
  // IsOpen and Read recognise memory mode by a non-null mem_, so an empty span needs a real
  // address too.
  mem_ = data && size > 0 ? static_cast<const unsigned char*>(data) : &kNone;
  size_ = data ? std::int64_t(size) : 0;
}

void TMetaFile::ReadPastUnknownSize(std::int64_t cap) {
  if (fd_ < 0 || size_ != 0 || cap <= 0) return;
  // The cap stands in for the end, because Read and Fill stop at size_ and would fetch nothing at
  // 0.
  size_ = cap;
  unsized_ = true;
}

void TMetaFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unsized_ = false;
  failed_ = false;
  mem_ = nullptr;
  size_ = pos_ = bufStart_ = 0;
  bufLen_ = 0;
}

void TMetaFile::Seek(std::int64_t pos) { pos_ = pos < 0 ? 0 : pos; }

bool TMetaFile::Fill() {
  if (fd_ < 0 || pos_ >= size_ || failed_) return false;
  if (StopRequested()) {
    failed_ = true;
    return false;
  }
  std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kBufferSize, size_ - pos_));
  const std::int64_t n = ReadWithoutBlocking(fd_, buf_, want, pos_);
  if (n < 0) failed_ = true;
  // Zero bytes before size_ is an early end, not a failure: failed_ stays false and pos_ short of
  // size_ is the only sign.
  if (n <= 0) return false;
  bufStart_ = pos_;
  bufLen_ = static_cast<std::size_t>(n);
  bytesRead_ += bufLen_;
  tThreadBytes += bufLen_;
  return true;
}

std::size_t TMetaFile::Read(void* out, std::size_t n) {
  auto* dst = static_cast<unsigned char*>(out);
  if (mem_) {
    if (pos_ >= size_) return 0;
    const auto left = static_cast<std::uint64_t>(size_ - pos_);
    const std::size_t take = n < left ? n : static_cast<std::size_t>(left);
    if (take > 0) std::memcpy(dst, mem_ + pos_, take);
    pos_ += std::int64_t(take);
    return take;
  }
  std::size_t done = 0;
  while (done < n && fd_ >= 0 && pos_ < size_) {
    // With 1024 bytes buffered from 1024, a read of 100 at 2000 takes 48 here, then Fill loads
    // from 2048 for the other 52.
    if (pos_ >= bufStart_ && pos_ < bufStart_ + std::int64_t(bufLen_)) {
      std::size_t off = std::size_t(pos_ - bufStart_);
      std::size_t take = std::min(n - done, bufLen_ - off);
      std::memcpy(dst + done, buf_ + off, take);
      done += take;
      pos_ += std::int64_t(take);
      continue;
    }
    std::size_t left = n - done;
    if (left >= kBufferSize) {
      // Large reads go straight to the caller's memory, a few MiB at a
      // time so that a stop request is seen between them.
      if (failed_) break;
      if (StopRequested()) {
        failed_ = true;
        break;
      }
      left = static_cast<std::size_t>(
          std::min<std::int64_t>(std::int64_t(std::min<std::size_t>(left, kLargeReadBytes)), size_ - pos_));
      const std::int64_t r = ReadWithoutBlocking(fd_, dst + done, left, pos_);
      if (r < 0) failed_ = true;
      if (r <= 0) break;
      bytesRead_ += std::uint64_t(r);
      tThreadBytes += std::uint64_t(r);
      done += std::size_t(r);
      pos_ += r;
      continue;
    }
    if (!Fill()) break;
  }
  return done;
}

std::string TMetaFile::ReadString(std::size_t n) {
  std::int64_t avail = Remaining();
  // Clipped before the string is allocated, so a length of 1000000 with 20 bytes left allocates
  // only 20.
  if (std::int64_t(n) > avail) n = std::size_t(avail);
  std::string s(n, '\0');
  s.resize(Read(s.data(), n));
  return s;
}

// On a short read v keeps its old value, but the position has moved past the bytes that were read.
#define QB_READ_NUM(Name, Type, Bytes, Loader)   \
  bool TMetaFile::Name(Type& v) {                \
    unsigned char b[Bytes];                      \
    if (!ReadExact(b, Bytes)) return false;      \
    v = Loader(b);                               \
    return true;                                 \
  }

bool TMetaFile::ReadU8(std::uint8_t& v) { return ReadExact(&v, 1); }
QB_READ_NUM(ReadU16LE, std::uint16_t, 2, LoadU16LE)
QB_READ_NUM(ReadU16BE, std::uint16_t, 2, LoadU16BE)
QB_READ_NUM(ReadU24BE, std::uint32_t, 3, BytesToUInt24BE)
QB_READ_NUM(ReadU32LE, std::uint32_t, 4, LoadU32LE)
QB_READ_NUM(ReadU32BE, std::uint32_t, 4, LoadU32BE)
QB_READ_NUM(ReadU64LE, std::uint64_t, 8, LoadU64LE)
QB_READ_NUM(ReadU64BE, std::uint64_t, 8, LoadU64BE)
#undef QB_READ_NUM

std::uint64_t TMetaFile::ThreadBytesRead() { return tThreadBytes; }

}  // namespace qb
