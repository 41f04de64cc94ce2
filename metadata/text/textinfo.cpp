#include "metadata/text/textinfo.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/codepages.h"
#include "core/limits.h"
#include "core/rounding.h"
#include "core/textfile.h"
#include "core/utf8.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

using uchar = unsigned char;

// Line-break ids the text columns name; every other id reads as unknown.
bool IsTextColumnLineBreak(std::uint32_t id) {
  switch (id) {
    case lbAutoDetect: case lbKeep: case lbSystem: case lbBinary: case lbNoChar: case lbTAB: case lbLF:
    case lbVT: case lbFF: case lbCR: case lbNL: case lbNEL: case lbCRLF: case lbLS: case lbPS:
      return true;
    default:
      return false;
  }
}

// The mark DecodeText skips at the start of its input for a code page ("" for
// pages without one). Put in front of every later block, it makes the block
// decode exactly as the middle of the file does.
std::string_view SkippedMark(std::int32_t cp) {
  switch (cp) {
    case cpUTF16LE: return "\xFF\xFE";
    case cpUTF16BE: return "\xFE\xFF";
    case cpUTF32LE: return std::string_view("\xFF\xFE\x00\x00", 4);
    case cpUTF32BE: return std::string_view("\x00\x00\xFE\xFF", 4);
    case cpUTF7:
    case cpUTF7ANSI: return "+/v8-";
    case cpUTF8:
    case cpUTF8BOM: return "\xEF\xBB\xBF";
    default: return {};
  }
}

// Bytes at the end of a block that must wait for the next block, so that no
// character (or UTF-7 run) is cut at a block boundary.
std::size_t HeldBackBytes(std::string_view b, std::int32_t cp) {
  const auto* p = reinterpret_cast<const uchar*>(b.data());
  const std::size_t n = b.size();
  switch (cp) {
    case cpUTF16LE:
    case cpUTF16BE: {
      std::size_t hold = n % 2;
      if (n - hold >= 2) {
        const std::size_t i = n - hold - 2;
        const unsigned unit = cp == cpUTF16LE ? (p[i] | p[i + 1] << 8) : (p[i] << 8 | p[i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF) hold += 2;  // high half of a pair
      }
      return hold;
    }
    case cpUTF32LE:
    case cpUTF32BE: return n % 4;
    case cpUTF8:
    case cpUTF8BOM: {
      // A lead byte among the last three whose sequence is not complete yet.
      for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const uchar c = p[n - k];
        if (c < 0x80) return 0;
        if (c >= 0xC0) {
          const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
          return len > k ? k : 0;
        }
      }
      return 0;
    }
    case cpUTF7:
    case cpUTF7ANSI: {
      // After an ASCII byte outside the base64 alphabet (and not "+" or "-")
      // the decoder is outside a run whatever came before.
      for (std::size_t k = n; k > 0; --k) {
        const uchar c = p[k - 1];
        const bool b64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '+' || c == '/' || c == '-';
        if (c < 0x80 && !b64) return n - k;
      }
      return n;
    }
    default: return 0;
  }
}

// The counts of one decoded text fed in pieces that end at character
// boundaries. Every count gives what the whole-text routine gives.
class TextCounter {
 public:
  void Feed(std::string_view t) {
    if (t.empty()) return;
    empty_ = false;
    chars_ += static_cast<std::int64_t>(utf8::CountChars(t));
    // A word running across the boundary was counted at the end of the last
    // piece already.
    words_ += CountWords(t);
    if (lastInWord_ && !IsWordSeparator(t.front())) --words_;
    lastInWord_ = !IsWordSeparator(t.back());
    // Breaks are counted over the last two bytes of the previous piece plus
    // this one, less those lying wholly in those two bytes.
    std::string joined = tail_;
    joined.append(t.substr(0, std::min<std::size_t>(t.size(), 2)));
    for (std::size_t k = 0; k < kTypes.size(); ++k) {
      breaks_[k] += CountLineBreaks(t, kTypes[k]);
      breaks_[k] += CountLineBreaks(joined, kTypes[k]) - CountLineBreaks(tail_, kTypes[k]) -
                    CountLineBreaks(joined.substr(tail_.size()), kTypes[k]);
    }
    if (t.size() >= 2) {
      tail_.assign(t.substr(t.size() - 2));
    } else {
      tail_ += t;
      if (tail_.size() > 2) tail_.erase(0, tail_.size() - 2);
    }
    if (first_.size() < kFirstCharsBytes) first_.append(t.substr(0, kFirstCharsBytes - first_.size()));
  }

  std::int64_t Chars() const { return chars_; }
  std::int64_t Words() const { return words_; }
  // The first kind present in the order of DetectLineBreakType.
  std::int32_t LineBreak() const {
    for (std::size_t k = 0; k < kTypes.size(); ++k)
      if (breaks_[k] > 0) return kTypes[k];
    return 0;
  }
  // One more than the breaks of every kind: a CR LF pair is one break, a
  // lone CR or LF another, so mixed files count each of their lines.
  std::int64_t Lines() const {
    if (empty_) return 0;
    std::int64_t breaks = breaks_[1] + breaks_[2] - breaks_[0];  // LF + CR - CR LF
    for (std::size_t k = 3; k < kTypes.size(); ++k) breaks += breaks_[k];
    return breaks + 1;
  }
  std::string FirstChars() const {
    return Trim(first_.substr(0, utf8::AdvanceChars(first_, 0, kFirstChars)));
  }

 private:
  static bool IsWordSeparator(char c) {
    return c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '!' || c == '.' || c == '?';
  }
  // CR LF, LF and CR first: Lines relies on these three places.
  static constexpr std::array<std::int32_t, 9> kTypes = {lbCRLF, lbLF, lbCR, lbNL, lbFF,
                                                         lbNEL, lbLS, lbPS, lbVT};
  static constexpr std::size_t kFirstChars = 150;
  static constexpr std::size_t kFirstCharsBytes = kFirstChars * 4;

  bool empty_ = true;
  std::int64_t chars_ = 0;
  std::int64_t words_ = 0;
  bool lastInWord_ = false;
  std::array<std::int64_t, 9> breaks_{};
  std::string tail_;
  std::string first_;
};

// Zero bytes in all four columns (index mod 4) before the detector's
// statistics end: no UTF-16/32 pattern can come out of the whole file any
// more, so the file decodes byte for byte and its NUL bytes make it binary.
bool ZeroInEveryColumn(std::string_view head) {
  bool z[4] = {false, false, false, false};
  for (std::size_t i = 0; i < head.size(); ++i) {
    const uchar c = static_cast<uchar>(head[i]);
    if (c >= 0x80 && i > limits::kDetectHighByteIndex) break;
    if (c == 0) z[i & 3] = true;
  }
  return z[0] && z[1] && z[2] && z[3];
}

}  // namespace

TTextInfo::TTextInfo(const std::string& fileName) {
  Tag = 0;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TTextInfo::Reset() {
  encoding_ = 0;
  lineBreak_ = 0;
  lines_ = chars_ = words_ = 0;
  bom_ = false;
}

std::string TextLineBreakToStr(std::uint32_t lineBreak) {
  return LineBreakTypeToCaption(IsTextColumnLineBreak(lineBreak) ? std::int32_t(lineBreak) : 0, false);
}

std::string TextLineBreakToISOStr(std::uint32_t lineBreak) {
  if (!IsTextColumnLineBreak(lineBreak)) return "unknown";
  if (lineBreak == lbBinary) return "binary";  // not offered for choice, so not listed
  static constexpr TLineBreakParamFlags kNamed{.AutoDetect = true, .Keep = true, .System = true, .Standard = true,
                                               .Extended = true, .Tab = true, .NoChar = true};
  for (const TLineBreakParam& p : GetLineBreakParams(kNamed))
    if (p.IntId == std::int32_t(lineBreak)) return p.StrId;
  return "unknown";
}


bool TTextInfo::ReadFromFile(const std::string& fileName) {
  failed_ = false;
  auto fail = [this] {
    Reset();
    failed_ = true;
    return false;
  };
  try {
    TMetaFile f;
    if (!f.Open(fileName)) {
      failed_ = true;
      return false;
    }
    Reset();
    f.ReadPastUnknownSize(static_cast<std::int64_t>(limits::kMaxUnsizedFileBytes));
    auto binary = [this] {
      encoding_ = cpBinary;
      lineBreak_ = lbBinary;
      return false;
    };

    std::string block(limits::kTextBlockBytes, '\0');
    block.resize(f.Read(block.data(), block.size()));
    std::int32_t cp = 0;
    bool hasBOM = false;
    // A mark decides at once; without one, zero bytes in every column make
    // the file binary before the detector streams the rest of it.
    if (DetectCodePageOfBytes(block, true) < cpFromMark && ZeroInEveryColumn(block)) return binary();
    DetectFileCodePage(fileName, cp, hasBOM);
    encoding_ = static_cast<std::uint32_t>(cp);
    bom_ = hasBOM;

    const std::string_view mark = SkippedMark(cp);
    TextCounter counter;
    std::string pending;  // bytes held back from the previous block
    bool first = true;
    for (;;) {
      const bool atEnd = block.empty();
      std::string bytes = std::move(pending);
      bytes += block;
      std::size_t hold = atEnd ? 0 : HeldBackBytes(bytes, cp);
      // A UTF-7 run without end: decode it in pieces rather than hold it all.
      if (hold > limits::kTextMaxHeldBytes) hold = 0;
      pending.assign(bytes, bytes.size() - hold, hold);
      bytes.resize(bytes.size() - hold);
      if (!bytes.empty()) {
        if (!first) bytes.insert(0, mark);
        const std::string text = DecodeText(bytes, cp);
        if (HasBinaryChars(text)) {
          Reset();
          return binary();
        }
        counter.Feed(text);
        first = false;
      }
      if (atEnd) break;
      block.resize(limits::kTextBlockBytes);
      block.resize(f.Read(block.data(), block.size()));
    }
    // Counts of part of the file are no counts of the file: a read error, a
    // stop, a file that ended before its size, or one without a size that
    // reached the cap.
    if (f.Failed()) return fail();
    if (f.Unsized() ? f.Pos() >= f.Size() : f.Pos() != f.Size()) return fail();

    chars_ = ClampInt32(counter.Chars());
    words_ = ClampInt32(counter.Words());
    lineBreak_ = static_cast<std::uint32_t>(counter.LineBreak());
    lines_ = ClampInt32(counter.Lines());
    // Pages without a conversion (GB18030, SCSU, ...) pass their bytes on.
    firstChars_ = utf8::MakeValid(counter.FirstChars());
    return true;
  } catch (...) {
    return fail();
  }
}

}  // namespace qb
