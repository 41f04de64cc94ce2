// String routines: trimming, filtering, separators, replacing, counting,
// wrapping and letters.
#include <algorithm>
#include <cstring>

#include "core/basic.h"
#include "core/utf8.h"

namespace qb {

// ---- Trimming and whitespace -------------------------------------------------------

std::string TrimChars(std::string_view text, const TCharSet& chars) {
  std::size_t b = 0, e = text.size();
  while (b < e && chars.Contains(text[b])) ++b;
  while (e > b && chars.Contains(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string TrimRightChars(std::string_view text, const TCharSet& chars) {
  std::size_t e = text.size();
  while (e > 0 && chars.Contains(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

std::string NormalizeWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank && !out.empty()) out += ' ';
    pendingBlank = false;
    out += c;
  }
  if (pendingBlank && !out.empty()) out += ' ';
  return out;
}

std::string CollapseSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

std::string PadLeft(std::string_view text, char padChar, int width) {
  const std::size_t chars = utf8::CountChars(text);
  if (width <= 0 || chars >= static_cast<std::size_t>(width)) return std::string(text);
  std::string out(static_cast<std::size_t>(width) - chars, padChar);
  out += text;
  return out;
}

// ---- Filtering and extracting ---------------------------------------------------

std::string RemoveDigits(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c < '0' || c > '9') out += c;
  return out;
}

std::string ExtractFirstNumber(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && (text[b] < '0' || text[b] > '9')) ++b;
  std::size_t e = b;
  while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
  return std::string(text.substr(b, e - b));
}

std::string FilterChars(std::string_view text, bool keepDigits, bool keepUpper, bool keepLower,
                        bool lowerCaseResult) {
  std::string out;
  for (char c : text) {
    if ((keepDigits && c >= '0' && c <= '9') || (keepUpper && c >= 'A' && c <= 'Z') ||
        (keepLower && c >= 'a' && c <= 'z'))
      out += c;
  }
  return lowerCaseResult ? utf8::AsciiLowerCase(out) : out;
}

std::string ReplaceCharsAbove(std::string_view text, std::uint32_t maxCode,
                              std::string_view replacement) {
  std::size_t i = 0;
  for (; i < text.size();) {
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    if (cp.code > maxCode) break;
    i += cp.len;
  }
  if (i >= text.size()) return std::string(text);
  // Bytes in front of the first replaced character are copied as they are;
  // behind it every kept character is written from its code. The walk goes
  // on past characters of code 0: a NUL never cuts the text short.
  std::string out(text.substr(0, i));
  while (i < text.size()) {
    utf8::CodePoint cp = utf8::DecodeAt(text, i);
    if (cp.code > maxCode)
      out += replacement;
    else
      utf8::Append(out, cp.code);
    i += cp.len;
  }
  return out;
}

// ---- Splitting at separators ------------------------------------------------------

bool SplitAtFirst(std::string_view text, std::string_view separator, std::string& before,
                  std::string& after, bool doTrim) {
  before.clear();
  after.clear();
  if (separator.empty()) return false;
  std::size_t p = text.find(separator);
  if (p == std::string_view::npos) return false;
  before = text.substr(0, p);
  after = text.substr(p + separator.size());
  if (doTrim) {
    before = Trim(before);
    after = Trim(after);
  }
  return true;
}

bool SplitAtTwo(std::string_view text, std::string_view separator1, std::string_view separator2,
                std::string& before, std::string& between, std::string& after, bool doTrim) {
  before.clear();
  between.clear();
  after.clear();
  if (separator1.empty() || separator2.empty()) return false;
  constexpr auto npos = std::string_view::npos;
  std::size_t p1 = text.find(separator1);
  if (p1 == npos) return false;
  std::size_t p2 = separator1 == separator2 ? text.find(separator2, p1 + 1) : text.find(separator2);
  if (p2 == npos || p1 >= p2) return false;
  before = text.substr(0, p1);
  // Overlapping separators («ab» then «b» in «xaby») leave Between empty
  // rather than reaching backwards.
  const std::size_t betweenStart = p1 + separator1.size();
  if (p2 > betweenStart) between = text.substr(betweenStart, p2 - betweenStart);
  after = text.substr(std::min(text.size(), p2 + separator2.size()));
  if (doTrim) {
    before = Trim(before);
    between = Trim(between);
    after = Trim(after);
  }
  return true;
}

// ---- Replacing, counting, escaping ------------------------------------------------

namespace {

// The lower-case form of a text together with, for every byte of that form,
// the input byte where its character starts. Lower-casing may change a
// character's byte length (U+212A Kelvin sign, 3 bytes, becomes "k"), so
// positions found in the lower-case form must come back through this table.
struct LoweredText {
  std::string text;
  std::vector<std::size_t> source;  // size text.size() + 1; last = input size
};

LoweredText Lower(std::string_view input) {
  LoweredText l;
  l.text.reserve(input.size());
  l.source.reserve(input.size() + 1);
  for (std::size_t i = 0; i < input.size();) {
    utf8::CodePoint cp = utf8::DecodeAt(input, i);
    const std::size_t before = l.text.size();
    utf8::Append(l.text, utf8::ToLower(cp.code));
    l.source.insert(l.source.end(), l.text.size() - before, i);
    i += cp.len;
  }
  l.source.push_back(input.size());
  return l;
}

}  // namespace

std::string UTF8StringReplace(std::string_view text, std::string_view search,
                              std::string_view replace, int flags) {
  if (search.empty() || text.empty()) return std::string(text);
  const bool all = (flags & rfReplaceAll) != 0;
  std::string out;
  if (!(flags & rfIgnoreCase)) {
    std::size_t start = 0;
    for (std::size_t p = text.find(search); p != std::string_view::npos;
         p = text.find(search, start)) {
      out.append(text.substr(start, p - start));
      out.append(replace);
      start = p + search.size();
      if (!all) break;
    }
    out.append(text.substr(start));
    return out;
  }
  // Both lower-case forms are valid UTF-8, so every match starts and ends on
  // a character boundary of the lower-case text and maps back exactly.
  const LoweredText lowered = Lower(text);
  const std::string needle = utf8::LowerCase(search);
  std::size_t inStart = 0;   // input position of the unprocessed rest
  std::size_t lowStart = 0;  // the same position in the lower-case form
  for (std::size_t p = lowered.text.find(needle); p != std::string::npos;
       p = lowered.text.find(needle, lowStart)) {
    const std::size_t inMatch = lowered.source[p];
    const std::size_t inEnd = lowered.source[p + needle.size()];
    out.append(text.substr(inStart, inMatch - inStart));
    out.append(replace);
    inStart = inEnd;
    lowStart = p + needle.size();
    if (!all) break;
  }
  out.append(text.substr(inStart));
  return out;
}

int CountOccurrences(std::string_view text, std::string_view sub) {
  if (sub.empty()) return 0;
  int n = 0;
  for (std::size_t p = text.find(sub); p != std::string_view::npos; p = text.find(sub, p + 1)) ++n;
  return n;
}

int CountWords(std::string_view text) {
  // TAB separates like a blank, and a word that runs to the end of the text
  // counts like any other.
  auto isSeparator = [](char c) {
    return c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '!' || c == '.' || c == '?';
  };
  int words = 0;
  bool inWord = false;
  for (char c : text) {
    if (isSeparator(c)) {
      if (inWord) ++words;
      inWord = false;
    } else {
      inWord = true;
    }
  }
  return inWord ? words + 1 : words;
}

std::string EscapeLineBreaks(std::string_view text) {
  const bool needed = text.find_first_of("\r\n") != std::string_view::npos ||
                      text.find("\\r") != std::string_view::npos ||
                      text.find("\\n") != std::string_view::npos;
  if (!needed) return std::string(text);
  std::string s = StrReplaceAll(text, "\\r", "\\\\r");
  s = StrReplaceAll(s, "\\n", "\\\\n");
  s = StrReplaceAll(s, "\r", "\\r");
  return StrReplaceAll(s, "\n", "\\n");
}

bool HasBinaryChars(std::string_view text) {
  for (char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 32) continue;
    if (b <= 8 || (b >= 14 && b <= 20) || (b >= 22 && b <= 25) || b >= 27) return true;
  }
  return false;
}

// ---- Wrapping -----------------------------------------------------------------------

namespace {

// Wraps one line. Windows and the hard cut count characters (code points),
// so a piece never ends inside a multi-byte character. A break character is
// a one-byte character whose byte is in the set.
std::string WrapOneLine(std::string_view line, std::size_t maxLength, const TCharSet& breakChars) {
  // Byte offset of every character start, plus the end of the line.
  std::vector<std::size_t> at;
  at.reserve(line.size() + 1);
  for (std::size_t i = 0; i < line.size(); i += utf8::DecodeAt(line, i).len) at.push_back(i);
  const std::size_t count = at.size();
  at.push_back(line.size());
  auto isBreak = [&](std::size_t c) {
    return at[c + 1] - at[c] == 1 && breakChars.Contains(line[at[c]]);
  };

  std::string out;
  std::size_t start = 0;  // in characters
  while (start < count) {
    const std::size_t windowEnd = std::min(start + maxLength - 1, count - 1);
    std::size_t pieceEnd;  // one past the piece's last character
    if (windowEnd == count - 1) {
      pieceEnd = count;
    } else {
      pieceEnd = start + maxLength;  // hard cut unless a break character is found
      for (std::size_t c = windowEnd; c > start; --c)
        if (isBreak(c)) {
          pieceEnd = c + 1;
          break;
        }
    }
    out += Trim(line.substr(at[start], at[pieceEnd] - at[start]));
    out += "\r\n";
    start = pieceEnd;
  }
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

}  // namespace

TStrArray WrapLines(const TStrArray& lines, int maxLength, const TCharSet& breakChars) {
  // Callers never pass less than 1; treat it as 1 rather than loop forever.
  const std::size_t max = maxLength < 1 ? 1 : static_cast<std::size_t>(maxLength);
  TStrArray out;
  for (const std::string& line : lines) {
    if (utf8::CountChars(line) > max || line.find("\r\n") != std::string::npos)
      SplitLines(out, WrapOneLine(line, max, breakChars));
    else
      out.push_back(line);
  }
  return out;
}

// ---- Letters ----------------------------------------------------------------------------

std::string IntToLetters(bool upper, std::int64_t n) {
  // Bijective base 26; nothing for numbers below 1.
  std::string out;
  const char first = upper ? 'A' : 'a';
  while (n > 0) {
    std::int64_t r = n % 26;
    if (r == 0) {
      out += char(first + 25);
      n -= 1;
    } else {
      out += char(first + r - 1);
    }
    n /= 26;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string GetColumnLetters(int column) { return IntToLetters(true, column); }

std::string GetCellName(int column, int row) {
  return GetColumnLetters(column) + std::to_string(row);
}

std::string SelectTextWithCount(int count, bool flagA, bool flagB, std::string_view textA,
                                std::string_view textB, std::string_view textBoth) {
  std::string out;
  if (flagA && !flagB)
    out = textA;
  else if (flagB && !flagA)
    out = textB;
  else if (flagA && flagB)
    out = textBoth;
  else
    out = textBoth.empty() ? textA : textBoth;
  if (count > 0) out += " (" + std::to_string(count) + ")";
  return out;
}

}  // namespace qb
