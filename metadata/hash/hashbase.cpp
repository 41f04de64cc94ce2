/*
 * Turns bytes, text or streams into hash values and renders, compares and folds the results.
 * One-shot calls restart the object, push the data through FeedBytes and take FinalResult; a
 * stream arrives there in chunks through FeedStream. TBlockHash cuts its input into whole blocks
 * for the algorithm's CompressBlock or CompressBlocks and keeps the remainder in buffer_, with
 * bufferPos_ below the block size between calls and processedBytes_ counting the input.
 * FinalResult lets the algorithm pad, reads the state and restarts, so feeding after it begins a
 * new message.
 */
#include "metadata/hash/hashbase.h"

#include <string.h>

#include <algorithm>
#include <vector>


namespace qb {

// ---- HashValue ------------------------------------------------------------------

HashValue HashValue::FromUInt8(std::uint8_t v) { return HashValue(TByteArr{v}); }

HashValue HashValue::FromUInt16(std::uint16_t v) { return HashValue(TByteArr{std::uint8_t(v >> 8), std::uint8_t(v)}); }

HashValue HashValue::FromUInt32(std::uint32_t v) {
  TByteArr b(4);
  hashbytes::PutBe32(b.data(), v);
  return HashValue(std::move(b));
}

HashValue HashValue::FromUInt64(std::uint64_t v) {
  TByteArr b(8);
  hashbytes::PutBe64(b.data(), v);
  return HashValue(std::move(b));
}

// Shifts n bytes in from the right, with zeros for bytes past the end: a two-byte result AB CD
// read with n 4 gives 0xABCD0000. n must not exceed 8, or the first bytes would be shifted out of
// v.
std::uint64_t HashValue::Leading(std::size_t n) const {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v << 8 | (i < bytes_.size() ? bytes_[i] : 0);
  return v;
}

std::string HashValue::AsPlainHexText() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s(bytes_.size() * 2, '0');
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    s[2 * i] = kDigits[bytes_[i] >> 4];
    s[2 * i + 1] = kDigits[bytes_[i] & 15];
  }
  return s;
}

std::string HashValue::AsHexText(bool group) const {
  const std::string plain = AsPlainHexText();
  if (!group || bytes_.size() <= 2) return plain;
  std::string s;
  s.reserve(plain.size() + plain.size() / 8);
  // Eight digits a group: 01 02 03 04 05 becomes "01020304-05", while three or four bytes form a
  // single group without a dash.
  for (std::size_t i = 0; i < plain.size(); i += 8) {
    if (i) s += '-';
    s.append(plain, i, 8);
  }
  return s;
}

bool HashValue::SameAs(const HashValue& other) const {
  const TByteArr& a = bytes_;
  const TByteArr& b = other.bytes_;
  // Lengths and every common byte enter the difference; no early exit.
  std::uint64_t diff = std::uint64_t(a.size() ^ b.size());
  // Unequal lengths have already set a bit in diff, so the tail of the longer value needs no look.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) diff |= std::uint8_t(a[i] ^ b[i]);
  return diff == 0;
}

namespace {

// UTF-8 with every maximal invalid subpart replaced by one U+FFFD (the
// decoders' common rule), so that valid text stays as it is.
std::string DecodeWithReplacement(const TByteArr& b) {
  std::string out;
  std::size_t i = 0;
  while (i < b.size()) {
    const std::uint8_t c = b[i];
    int need = 0;
    // The bounds apply to the first continuation byte only. Narrowing them rejects overlong forms
    // (E0 80), surrogates (ED A0) and code points above U+10FFFF (F4 90).
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    std::size_t j = i + 1;
    int got = 0;
    while (got < need && j < b.size() && b[j] >= (got == 0 ? lo : 0x80) && b[j] <= (got == 0 ? hi : 0xBF)) {
      ++j;
      ++got;
    }
    if (need > 0 && got == need) {
      out.append(reinterpret_cast<const char*>(b.data() + i), j - i);
    } else {
      out += "\xEF\xBF\xBD";
    }
    // j rests on the first byte that did not fit, which is then tried as a lead byte: E2 82 41
    // gives one U+FFFD and then "A". j is at least i + 1, so the loop always advances.
    i = j;
  }
  return out;
}

}  // namespace

// An empty value gives 0. The single byte 00 encodes as "AA==" and folds through 0x41, 0x861 and
// 0x10C1D to 0x21839D.
std::uint32_t HashValue::HashCode() const {
  const std::string text = DecodeWithReplacement(bytes_);
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const std::size_t left = text.size() - i;
    // char may be signed; without the inner cast a byte from 0x80 up would spread one bits over
    // the whole word and v >> 18 would leave the table.
    std::uint32_t v = std::uint32_t(std::uint8_t(text[i])) << 16;
    if (left > 1) v |= std::uint32_t(std::uint8_t(text[i + 1])) << 8;
    if (left > 2) v |= std::uint8_t(text[i + 2]);
    b64 += kB64[v >> 18];
    b64 += kB64[(v >> 12) & 63];
    b64 += left > 1 ? kB64[(v >> 6) & 63] : '=';
    b64 += left > 2 ? kB64[v & 63] : '=';
  }
  std::uint32_t code = 0;
  for (char c : b64) {
    const unsigned char u = (c >= 'a' && c <= 'z') ? std::uint8_t(c - 32) : std::uint8_t(c);
    code = hashbytes::Rotl32(code, 5) ^ u;
  }
  return code;
}

// ---- Streams ------------------------------------------------------------------

std::int64_t TMemoryHashStream::Read(void* buf, std::size_t n) {
  // pos_ never passes size_, so the difference cannot wrap. At the end take is 0, the short read
  // that stops FeedStream.
  const std::size_t take = std::min(n, size_ - pos_);
  if (take) std::memcpy(buf, data_ + pos_, take);
  pos_ += take;
  return std::int64_t(take);
}

// ---- THashBase ----------------------------------------------------------------

HashValue THashBase::HashOfText(std::string_view text) { return HashOfBytes(text.data(), text.size()); }

HashValue THashBase::HashOfBytes(const TByteArr& data) { return HashOfBytes(data.data(), data.size()); }

HashValue THashBase::HashOfBytes(const void* data, std::size_t length) {
  Restart();
  FeedBytes(static_cast<const std::uint8_t*>(data), length);
  return FinalResult();
}

void THashBase::FeedBytes(const TByteArr& data, std::size_t index, std::size_t length) {
  // Comparing length with what remains after index, instead of adding the two, keeps a huge length
  // from overflowing.
  if (index >= data.size()) return;
  FeedBytes(data.data() + index, std::min(length, data.size() - index));
}

HashValue THashBase::HashOfStream(THashStream* stream, std::int64_t length) {
  Restart();
  if (!FeedStream(stream, length)) {
    Restart();
    return HashValue();
  }
  return FinalResult();
}

bool THashBase::FeedStream(THashStream* stream, std::int64_t length) {
  // A null or exhausted stream counts as success with nothing fed, so HashOfStream then returns
  // the hash of the empty message, not the empty value.
  if (!stream || stream->Position() >= stream->Size()) return true;
  std::vector<std::uint8_t> chunk(BufferSize);
  std::int64_t fed = 0;
  for (;;) {
    std::size_t want = BufferSize;
    if (length >= 0) {
      if (length - fed <= 0) return true;
      // A length of 100000 is read as 65536 and then 34464 bytes; the next pass finds nothing left
      // to feed and returns.
      want = std::size_t(std::min<std::int64_t>(BufferSize, length - fed));
    }
    const std::int64_t got = stream->Read(chunk.data(), want);
    if (got < 0) return false;
    if (got > 0) FeedBytes(chunk.data(), std::size_t(got));
    fed += got;
    // A short read is the end of the data; for a counted feed it also stops
    // a stream that holds fewer bytes than asked (no endless 0-byte reads).
    if (std::size_t(got) < want) return true;
  }
}

// ---- TBlockHash ---------------------------------------------------------------

TBlockHash::TBlockHash(int hashSize, int blockSize) : THashBase(hashSize, blockSize), buffer_(std::size_t(blockSize)) {}

// With 64-byte blocks and 10 bytes buffered, feeding 200 uses 54 to complete the buffer,
// compresses two blocks (128 bytes) in place and buffers the last 18.
void TBlockHash::FeedBytes(const std::uint8_t* data, std::size_t length) {
  const std::size_t block = buffer_.size();
  if (bufferPos_ > 0) {
    const std::size_t take = std::min(length, block - bufferPos_);
    std::memcpy(buffer_.data() + bufferPos_, data, take);
    bufferPos_ += take;
    processedBytes_ += take;
    data += take;
    length -= take;
    if (bufferPos_ < block) return;
    bufferPos_ = 0;
    CompressBlock(buffer_.data());
  }
  if (length >= block) {
    const std::size_t count = length / block;
    processedBytes_ += std::uint64_t(count) * block;
    CompressBlocks(data, count);
    data += count * block;
    length -= count * block;
  }
  if (length) {
    std::memcpy(buffer_.data(), data, length);
    bufferPos_ = length;
    processedBytes_ += length;
  }
}

void TBlockHash::CompressBlocks(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) CompressBlock(data + i * buffer_.size());
}

void TBlockHash::ResetBuffer() {
  std::fill(buffer_.begin(), buffer_.end(), 0);
  bufferPos_ = 0;
}

void TBlockHash::Restart() {
  ResetBuffer();
  processedBytes_ = 0;
}

HashValue TBlockHash::FinalResult() {
  PadLastBlock();
  // The state must be read before Restart, which is virtual and resets the algorithm's own words
  // too.
  TByteArr bytes = StateToBytes();
  Restart();
  return HashValue(std::move(bytes));
}

// ---- Byte order ---------------------------------------------------------------

namespace hashbytes {

namespace {

template <typename T, bool BigEndian>
TByteArr Words(const T* w, std::size_t count) {
  TByteArr b(count * sizeof(T));
  for (std::size_t i = 0; i < count; ++i) Store<T, BigEndian>(b.data() + sizeof(T) * i, w[i]);
  return b;
}

}  // namespace

TByteArr WordsLe32(const std::uint32_t* w, std::size_t count) { return Words<std::uint32_t, false>(w, count); }
TByteArr WordsBe32(const std::uint32_t* w, std::size_t count) { return Words<std::uint32_t, true>(w, count); }
TByteArr WordsBe64(const std::uint64_t* w, std::size_t count) { return Words<std::uint64_t, true>(w, count); }

void Wipe(void* p, std::size_t n) { explicit_bzero(p, n); }

}  // namespace hashbytes

}  // namespace qb
