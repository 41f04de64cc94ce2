#include "metadata/hash/filehash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/bignum.h"
#include "core/limits.h"
#include "core/stoprequest.h"
#include "metadata/hash/checksums.h"
#include "metadata/metafile.h"
#include "metadata/hash/digests.h"

namespace qb {

namespace {

// Reads an open regular file that stays non-blocking; fills each request
// unless the file ends or a read fails (-1: an I/O error, a stop, or a file
// that would block), so a short count is always the true end of the file.
class TFdHashStream : public THashStream {
 public:
  TFdHashStream(int fd, std::int64_t size, const std::atomic<bool>* stop) : fd_(fd), size_(size), stop_(stop) {}
  std::int64_t Position() const override { return pos_; }
  std::int64_t Size() const override { return size_; }
  std::int64_t Read(void* buf, std::size_t n) override {
    std::size_t got = 0;
    while (got < n) {
      const std::int64_t r = ReadWithoutBlocking(fd_, static_cast<char*>(buf) + got, n - got, -1, stop_);
      if (r < 0) return -1;
      if (r == 0) break;
      got += std::size_t(r);
    }
    pos_ += std::int64_t(got);
    return std::int64_t(got);
  }

 private:
  int fd_;
  std::int64_t size_;
  const std::atomic<bool>* stop_;
  std::int64_t pos_ = 0;
};

std::string ToRadix(std::string hex, std::int32_t radix) {
  if (radix == 16) return hex;
  return ConvertNumberBase(hex, 16, int(std::uint8_t(radix)));
}

}  // namespace

std::unique_ptr<THashBase> CreateHashByType(std::int32_t hashType) {
  switch (hashType) {
    case kHashAdler32: return std::make_unique<THashAdler32>();
    case kHashWhirlpool: return std::make_unique<THashWhirlPool>();
    case kHashCRC32: return std::make_unique<THashCRC32_BZIP2_REVERSED>();
    case kHashCRC32B: return std::make_unique<THashCRC32_PKZIP>();
    case kHashCRC32BReversed: return std::make_unique<THashCRC32_PKZIP_REVERSED>();
    case kHashGOST: return std::make_unique<THashGost>();
    case kHashMD2: return std::make_unique<THashMD2>();
    case kHashMD4: return std::make_unique<THashMD4>();
    case kHashMD5: return std::make_unique<THashMD5>();
    case kHashRIPEMD: return std::make_unique<THashRIPEMD>();
    case kHashRIPEMD128: return std::make_unique<THashRIPEMD128>();
    case kHashRIPEMD160: return std::make_unique<THashRIPEMD160>();
    case kHashRIPEMD256: return std::make_unique<THashRIPEMD256>();
    case kHashRIPEMD320: return std::make_unique<THashRIPEMD320>();
    case kHashSHA1: return std::make_unique<THashSHA1>();
    case kHashSHA224: return std::make_unique<THashSHA2_224>();
    case kHashSHA256: return std::make_unique<THashSHA2_256>();
    case kHashSHA384: return std::make_unique<THashSHA2_384>();
    case kHashSHA512: return std::make_unique<THashSHA2_512>();
    case kHashSHA3_224: return std::make_unique<THashSHA3_224>();
    case kHashSHA3_256: return std::make_unique<THashSHA3_256>();
    case kHashSHA3_384: return std::make_unique<THashSHA3_384>();
    case kHashSHA3_512: return std::make_unique<THashSHA3_512>();
    default: return nullptr;
  }
}

std::string GetStreamHash(THashStream& stream, std::int32_t hashType, std::int32_t radix) {
  std::unique_ptr<THashBase> hash = CreateHashByType(hashType);
  if (!hash) return ToRadix(std::string(), radix);
  const HashValue value = hash->HashOfStream(&stream, -1);
  // A read error leaves no result: empty in every radix, unlike an unknown code.
  if (value.Empty()) return std::string();
  return ToRadix(value.AsHexText(false), radix);
}

std::string GetStringHash(std::string_view text, std::int32_t hashType, std::int32_t radix) {
  std::unique_ptr<THashBase> hash = CreateHashByType(hashType);
  if (!hash) return ToRadix(std::string(), radix);
  return ToRadix(hash->HashOfText(text).AsHexText(false), radix);
}

namespace {

// Feeds every hasher from one pass over the file through one buffer. False
// on anything GetFileHash turns into the empty text, and on a stop.
bool FeedFile(const std::string& fileName, const std::vector<THashBase*>& hashes,
              const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) return false;
  // O_NONBLOCK: opening a FIFO without a writer must not wait (the type
  // check then refuses it without reading), and a file whose read would
  // block (/proc/kmsg) fails instead of holding the thread.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // A file that reports no size (/proc, /sys) is hashed when it ends within
  // the cap for such files; a longer one gets no value, never one of a part.
  const bool unsized = st.st_size == 0;
  const std::int64_t bound = unsized ? std::int64_t(limits::kMaxUnsizedFileBytes) : std::int64_t(st.st_size);
  TFdHashStream stream(fd, std::int64_t(st.st_size), stop);
  for (THashBase* h : hashes) h->Restart();
  std::vector<std::uint8_t> chunk(THashBase::BufferSize);
  for (;;) {
    if ((stop && stop->load(std::memory_order_relaxed)) || StopRequested()) return false;
    // One byte more than the size shows a file that grew (or an unsized
    // one that goes on) without reading on.
    const std::int64_t left = bound - stream.Position() + 1;
    const std::size_t want = std::size_t(std::min<std::int64_t>(left, std::int64_t(chunk.size())));
    const std::int64_t got = stream.Read(chunk.data(), want);
    if (got < 0) return false;
    if (stream.Position() > bound) return false;
    if (got > 0)
      for (THashBase* h : hashes) h->FeedBytes(chunk.data(), std::size_t(got));
    ReportReadProgress(stream.Position(), std::int64_t(st.st_size));
    if (std::size_t(got) < want) break;
  }
  // A file truncated, extended or rewritten while it was read gives a
  // value of neither content: like a read error, no result.
  struct stat after;
  return ::fstat(fd, &after) == 0 && (unsized || stream.Position() == std::int64_t(st.st_size)) &&
         after.st_size == st.st_size && after.st_mtim.tv_sec == st.st_mtim.tv_sec &&
         after.st_mtim.tv_nsec == st.st_mtim.tv_nsec && after.st_ctim.tv_sec == st.st_ctim.tv_sec &&
         after.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
}

}  // namespace

std::string GetFileHash(const std::string& fileName, std::int32_t hashType, std::int32_t radix) {
  try {
    std::unique_ptr<THashBase> hash = CreateHashByType(hashType);
    if (!hash) return ToRadix(std::string(), radix);
    if (!FeedFile(fileName, {hash.get()}, nullptr)) return std::string();
    return ToRadix(hash->FinalResult().AsHexText(false), radix);
  } catch (...) {
    return std::string();
  }
}

std::vector<std::string> GetFileHashes(const std::string& fileName,
                                       const std::vector<std::int32_t>& hashTypes,
                                       const std::atomic<bool>* stop) {
  std::vector<std::string> texts(hashTypes.size());
  try {
    std::vector<std::unique_ptr<THashBase>> owned(hashTypes.size());
    std::vector<THashBase*> hashes;
    for (std::size_t i = 0; i < hashTypes.size(); ++i) {
      owned[i] = CreateHashByType(hashTypes[i]);
      if (owned[i]) hashes.push_back(owned[i].get());
    }
    if (hashes.empty() || !FeedFile(fileName, hashes, stop)) return texts;
    for (std::size_t i = 0; i < owned.size(); ++i)
      if (owned[i]) texts[i] = owned[i]->FinalResult().AsHexText(false);
  } catch (...) {
    for (std::string& t : texts) t.clear();
  }
  return texts;
}

}  // namespace qb
