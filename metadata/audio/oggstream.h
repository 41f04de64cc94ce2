// Byte sources for metadata that runs across Ogg pages or FLAC blocks, the
// minimal Ogg page reader, and the Vorbis comment structure that FLAC and the
// Ogg codecs share. Memory stays bounded: a source holds at most one page of
// data beyond what the reader asked for, and oversized comment items are
// passed over rather than loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

class TMetaFile;

// Sequential bytes with a read and a skip; both stop at the end of the data.
class TPacketSource {
 public:
  virtual ~TPacketSource() = default;
  // Up to n bytes; fewer at the end of the data.
  virtual std::size_t Read(void* buf, std::size_t n) = 0;
  // Passes over n bytes; false when the data ended first.
  virtual bool Skip(std::uint64_t n) = 0;
  bool ReadExact(void* buf, std::size_t n) { return Read(buf, n) == n; }
  bool ReadU32LE(std::uint32_t& v);
};

// The file from its current position on.
class TFileSource : public TPacketSource {
 public:
  explicit TFileSource(TMetaFile& f) : f_(f) {}
  std::size_t Read(void* buf, std::size_t n) override;
  bool Skip(std::uint64_t n) override;

 private:
  TMetaFile& f_;
};

// At most `limit` bytes of another source.
class TLimitedSource : public TPacketSource {
 public:
  TLimitedSource(TPacketSource& inner, std::uint64_t limit) : inner_(inner), left_(limit) {}
  std::size_t Read(void* buf, std::size_t n) override;
  bool Skip(std::uint64_t n) override;
  std::uint64_t Left() const { return left_; }

 private:
  TPacketSource& inner_;
  std::uint64_t left_;
};

// Reads Ogg pages from the file's current position on. The constructor
// keeps the first 282 bytes there (the largest page header) and goes back.
class TOGGStream {
 public:
  explicit TOGGStream(TMetaFile& f);
  // Appends the data of the next page (27-byte header, lacing values, as
  // many bytes as they add up to) to dest. Later pages are taken without
  // testing their capture pattern. False at the end of the file.
  bool ReadPage(std::string& dest);

  std::string FirstPageHeader;
  std::int64_t PageCount = 0;

 private:
  TMetaFile& f_;
};

// The data of consecutive Ogg pages as one byte stream, starting with the
// bytes already given.
class TOggPacketSource : public TPacketSource {
 public:
  TOggPacketSource(TOGGStream& ogg, std::string initial) : ogg_(ogg), buf_(std::move(initial)) {}
  std::size_t Read(void* buf, std::size_t n) override;
  bool Skip(std::uint64_t n) override;

 private:
  bool More();
  TOGGStream& ogg_;
  std::string buf_;
  std::size_t off_ = 0;
};

// One comment item: the field name in ASCII upper case and the value bytes.
struct TVorbisComment {
  std::string Name;
  std::string Data;
  bool HasData = false;
  // The value with every byte below 20 hex other than CR and LF replaced by
  // a space, as valid UTF-8.
  std::string GetText() const;
};
using TVorbisTagFrame = TVorbisComment;

// The Vorbis comment structure (little-endian lengths): vendor, item count,
// items. Items without "=" or of length 0 are dropped; items longer than the
// cap are passed over. Reads what the source holds: a structure cut short
// keeps the items before the cut.
void ReadVorbisComment(TPacketSource& src, std::string& vendor, std::vector<TVorbisComment>& items);

// The first item named `name` (compared in ASCII upper case); null when none.
const TVorbisComment* FindVorbisComment(const std::vector<TVorbisComment>& items, const std::string& name);

// The eight text fields a Vorbis comment reader fills from its items, each
// through the reader's own GetComment (which decides how the bytes decode).
template <class Tag>
void FillCommentFields(Tag& tag) {
  static constexpr std::pair<std::string Tag::*, std::string_view> kFields[] = {
      {&Tag::Album, "ALBUM"}, {&Tag::Artist, "ARTIST"}, {&Tag::Comment, "COMMENT"},  {&Tag::Genre, "GENRE"},
      {&Tag::Title, "TITLE"}, {&Tag::Year, "DATE"},     {&Tag::Track, "TRACKNUMBER"}, {&Tag::Disc, "DISCNUMBER"}};
  for (const auto& [field, name] : kFields) tag.*field = tag.GetComment(std::string(name));
}

}  // namespace qb
