/*
 * Reads, measures and rewrites UTF-8 text one character at a time. The walks go through DecodeAt
 * and step on by the length it returns, which is never zero, so they end even on damaged input.
 * Append is the way back: routines that change characters decode, map the code and append it, so
 * their output is valid UTF-8 whatever came in. Bytes below 0x80 are mostly handled without
 * decoding, because much of the text is ASCII. The routines share no changing state.
 */
#include "core/utf8.h"

#include <QChar>

#include <algorithm>
#include <cstring>

#include "core/charwidth_table.h"

namespace qb::utf8 {

namespace {
inline bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

// The lead byte picks the length, and the bytes left are checked before a continuation byte is
// read. E2 82 AC gives 0x2000 + 0x80 + 0x2C = U+20AC with length 3. Cut off after 82, it fails the
// length test and E2 comes back alone with length 1; the next call then starts at 82. An empty
// rest is not checked for, so pos must lie inside s.
CodePoint DecodeAt(std::string_view s, std::size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  // C0 and C1 are left out because they could only spell codes below 0x80 in two bytes; this
  // branch therefore needs no range test.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left >= 2 && IsCont(p[1])) return {char32_t((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left >= 3 && IsCont(p[1]) && IsCont(p[2])) {
      char32_t c = (b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
      // Rejects over-long forms (E0 80 80 would be 0) and surrogates (ED A0 80 would be U+D800).
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left >= 4 && IsCont(p[1]) && IsCont(p[2]) && IsCont(p[3])) {
      char32_t c = (b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
      // F4 90 80 80 would be 0x110000, so the lead byte alone does not keep the upper limit.
      if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
    }
  }
  return {b0, 1};  // invalid: the byte's Latin-1 character
}

std::u32string ToUtf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint cp = DecodeAt(s, i);
    out.push_back(cp.code);
    i += cp.len;
  }
  return out;
}

void Append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Encode(char32_t code) {
  std::string s;
  Append(s, code);
  return s;
}

std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    // Eight ASCII bytes at once: every entry's path is counted.
    std::uint64_t word = 0;
    if (s.size() - i >= sizeof word) {
      std::memcpy(&word, s.data() + i, sizeof word);
      // The mask tests the top bit of all eight bytes, so the machine's byte order does not
      // matter.
      if ((word & 0x8080808080808080ull) == 0) {
        i += sizeof word;
        n += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      i += DecodeAt(s, i).len;
    ++n;
  }
  return n;
}

int CharWidth(char32_t c) {
  if (c < 0x300) return 1;  // the first range is the combining marks'
  const CharWidthRange* end = kCharWidthRanges + kCharWidthRangeCount;
  // Finds the first range that starts after c; only the range before it can hold c. This needs the
  // table sorted by first, without overlaps.
  const CharWidthRange* r = std::upper_bound(
      kCharWidthRanges, end, c, [](char32_t v, const CharWidthRange& x) { return v < x.first; });
  if (r == kCharWidthRanges) return 1;
  --r;
  return c <= r->last ? r->width : 1;
}

std::size_t DisplayWidth(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      ++n;
      continue;
    }
    const CodePoint cp = DecodeAt(s, i);
    i += cp.len;
    n += static_cast<std::size_t>(CharWidth(cp.code));
  }
  return n;
}

bool HasRightToLeft(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    // Eight ASCII bytes at a time: a list's text is mostly ASCII.
    if (i + 8 <= s.size()) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const CodePoint cp = DecodeAt(s, i);
    i += cp.len;
    switch (QChar::direction(cp.code)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
        return true;
      default:
        break;
    }
  }
  return false;
}

bool IsLineBreakingControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string ReplaceControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint cp = DecodeAt(s, i);
    i += cp.len;
    // A stray byte 85 decodes to U+0085 and is replaced too. One control byte grows to three, so
    // out may outgrow its reserve.
    Append(out, IsLineBreakingControl(cp.code) ? char32_t(0xFFFD) : cp.code);
  }
  return out;
}

bool IsValid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    CodePoint cp = DecodeAt(s, i);
    // From 0x80 up, length 1 comes only from DecodeAt's fallback for invalid bytes.
    if (cp.len == 1) return false;
    i += cp.len;
  }
  return true;
}

std::string MakeValid(std::string_view s) {
  if (IsValid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (std::size_t i = 0; i < s.size();) {
    CodePoint cp = DecodeAt(s, i);
    if (cp.len == 1)
      Append(out, cp.code);
    else
      out.append(s.substr(i, cp.len));
    i += cp.len;
  }
  return out;
}

// Running out of text is no error: the result is capped at s.size(), also when pos starts beyond
// it.
std::size_t AdvanceChars(std::string_view s, std::size_t pos, std::size_t n) {
  while (n > 0 && pos < s.size()) {
    pos += DecodeAt(s, pos).len;
    --n;
  }
  return pos < s.size() ? pos : s.size();
}

char32_t ToLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return QChar::toLower(c);
}

// Differs from ToLower for some letters: final sigma U+03C2 folds to U+03C3, while lowering keeps
// it.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return QChar::toCaseFolded(c);
}

char32_t ToUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return QChar::toUpper(c);
}

namespace {
// Ascii must agree with Map below 0x80, as one non-ASCII byte switches the whole text to Map.
// Upper-casing a stray E9 gives U+00C9, written as C3 89, so lengths can change.
template <char32_t (*Map)(char32_t), std::string (*Ascii)(std::string_view)>
std::string MapCase(std::string_view s) {
  bool ascii = true;
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return Ascii(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    CodePoint cp = DecodeAt(s, i);
    Append(out, Map(cp.code));
    i += cp.len;
  }
  return out;
}
}  // namespace

std::string AsciiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
  return out;
}

std::string AsciiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
  return out;
}

std::string LowerCase(std::string_view s) { return MapCase<ToLower, AsciiLowerCase>(s); }
std::string UpperCase(std::string_view s) { return MapCase<ToUpper, AsciiUpperCase>(s); }

}  // namespace qb::utf8
