/*
 * Serves bytes in sequence from a file, a bounded stretch of another source or joined Ogg pages,
 * and parses the Vorbis comment structure from any of these. The parser needs only reads and
 * skips, so an item may cross page borders unnoticed: when its buffer runs dry, the Ogg source
 * pulls the next page through TOGGStream. Sources hold references, so the file or inner source
 * must outlive them.
 */
#include "metadata/audio/oggstream.h"

#include <algorithm>
#include <cstring>

#include "core/utf8.h"
#include "metadata/audio/audiocommon.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

bool TPacketSource::ReadU32LE(std::uint32_t& v) {
  unsigned char b[4];
  if (!ReadExact(b, 4)) return false;
  v = LoadU32LE(b);
  return true;
}

std::size_t TFileSource::Read(void* buf, std::size_t n) { return f_.Read(buf, n); }

// The comparison is unsigned, so a count beyond the signed range fails here instead of turning
// negative in the cast below. A failed skip leaves the file at its end.
bool TFileSource::Skip(std::uint64_t n) {
  if (std::uint64_t(f_.Remaining()) < n) {
    f_.Seek(f_.Size());
    return false;
  }
  f_.Skip(std::int64_t(n));
  return true;
}

std::size_t TLimitedSource::Read(void* buf, std::size_t n) {
  if (n > left_) n = std::size_t(left_);
  const std::size_t got = inner_.Read(buf, n);
  // Only the bytes received count against the limit, so Left() stays right after a short read.
  left_ -= got;
  return got;
}

// With 4 bytes left, a skip of 10 moves the inner source by 4 and returns false.
bool TLimitedSource::Skip(std::uint64_t n) {
  const bool inside = n <= left_;
  if (!inside) n = left_;
  const bool ok = inner_.Skip(n);
  left_ -= n;
  return ok && inside;
}

TOGGStream::TOGGStream(TMetaFile& f) : f_(f) {
  const std::int64_t at = f.Pos();
  FirstPageHeader = f.ReadString(282);
  f.Seek(at);
}

bool TOGGStream::ReadPage(std::string& dest) {
  unsigned char h[27];
  if (!f_.ReadExact(h, 27)) return false;
  unsigned char lacing[255];
  const std::size_t segments = h[26];
  if (!f_.ReadExact(lacing, segments)) return false;
  std::size_t len = 0;
  // Lacing values 255, 255 and 10 give 520 bytes; the largest page holds 255 * 255 = 65025.
  for (std::size_t i = 0; i < segments; ++i) len += lacing[i];
  const std::size_t old = dest.size();
  dest.resize(old + len);
  // A page cut off by the end of the file keeps the bytes that were there and still counts as
  // read.
  dest.resize(old + f_.Read(dest.data() + old, len));
  ++PageCount;
  return true;
}

bool TOggPacketSource::More() {
  // Drop what was consumed so the buffer never holds more than one page
  // beyond the caller's request.
  buf_.erase(0, off_);
  off_ = 0;
  return ogg_.ReadPage(buf_);
}

std::size_t TOggPacketSource::Read(void* out, std::size_t n) {
  auto* dst = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < n) {
    if (off_ >= buf_.size() && !More()) break;
    // A page without data makes take 0, and the loop then asks for the next page.
    const std::size_t take = std::min(n - done, buf_.size() - off_);
    std::memcpy(dst + done, buf_.data() + off_, take);
    off_ += take;
    done += take;
  }
  return done;
}

bool TOggPacketSource::Skip(std::uint64_t n) {
  while (n > 0) {
    if (off_ >= buf_.size() && !More()) return false;
    const std::size_t take = std::size_t(std::min<std::uint64_t>(n, buf_.size() - off_));
    off_ += take;
    n -= take;
  }
  return true;
}

std::string TVorbisComment::GetText() const {
  std::string s = Data;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') c = ' ';
  return TagUTF8(s);
}

void ReadVorbisComment(TPacketSource& src, std::string& vendor, std::vector<TVorbisComment>& items) {
  std::uint32_t len = 0;
  if (!src.ReadU32LE(len)) return;
  if (len > limits::kVorbisMaxItemBytes) {
    if (!src.Skip(len)) return;
  } else if (len > 0) {
    std::string v(len, '\0');
    if (!src.ReadExact(v.data(), len)) return;
    vendor = TagUTF8(v);
  }
  std::uint32_t count = 0;
  if (!src.ReadU32LE(count)) return;
  // Every item costs at least its 4 length bytes, so the loop ends with the
  // data whatever the count claims.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!src.ReadU32LE(len)) return;
    if (len == 0) continue;
    if (len > limits::kVorbisMaxItemBytes || items.size() >= limits::kVorbisMaxItems) {
      if (!src.Skip(len)) return;
      continue;
    }
    // The name first: pictures embedded as comments are passed over without
    // being loaded; other values are read straight into the item.
    TVorbisComment c;
    // An item of 1000 bytes is read as 64 and then 936; one of 9 bytes is complete here and the
    // second read asks for 0.
    c.Data.resize(std::min<std::uint32_t>(len, 64));
    if (!src.ReadExact(c.Data.data(), c.Data.size())) return;
    std::size_t eq = c.Data.find('=');
    if (eq != std::string::npos) {
      c.Name = utf8::AsciiUpperCase(std::string_view(c.Data).substr(0, eq));
      if (c.Name == "METADATA_BLOCK_PICTURE" || c.Name == "COVERART") {
        if (!src.Skip(len - c.Data.size())) return;
        continue;
      }
    }
    const std::size_t head = c.Data.size();
    c.Data.resize(len);
    if (!src.ReadExact(c.Data.data() + head, len - head)) return;
    // A name longer than 64 bytes shows its "=" only now.
    if (eq == std::string::npos) eq = c.Data.find('=');
    if (eq == std::string::npos) continue;
    if (c.Name.empty()) c.Name = utf8::AsciiUpperCase(std::string_view(c.Data).substr(0, eq));
    c.Data.erase(0, eq + 1);
    c.HasData = true;
    items.push_back(std::move(c));
  }
}

// Names stored by ReadVorbisComment are already upper case, so only the wanted one is converted.
// The pointer goes into items and is good only until the vector changes.
const TVorbisComment* FindVorbisComment(const std::vector<TVorbisComment>& items, const std::string& name) {
  const std::string want = utf8::AsciiUpperCase(name);
  for (const auto& c : items)
    if (c.Name == want) return &c;
  return nullptr;
}

}  // namespace qb
