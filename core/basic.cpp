// Array routines: splitting, joining, filling, searching, sorting.
#include "core/basic.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/utf8.h"

namespace qb {

// ---- Trimming and integer texts -----------------------------------------------

namespace {
inline bool IsTrimByte(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsTrimByte(text[b])) ++b;
  while (e > b && IsTrimByte(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string TrimLeft(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsTrimByte(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsTrimByte(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

namespace {
// Parses an optional sign and decimal digits, nothing else, within int32.
bool ParseInt32(std::string_view text, std::int32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return false;
  // Accumulate the magnitude in 64 bits; stop as soon as it cannot fit.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > limit) return false;
  }
  out = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}
}  // namespace

bool IsIntegerText(std::string_view text) {
  std::int32_t v;
  return ParseInt32(text, v);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::int32_t v;
  return ParseInt32(text, v) ? v : fallback;
}

// ---- Adding single elements -----------------------------------------------------

int AddToStrArray(TStrArray& a, std::string s) {
  a.push_back(std::move(s));
  return static_cast<int>(a.size()) - 1;
}

int AddToIntArray(TIntArray& a, std::int32_t v) {
  a.push_back(v);
  return static_cast<int>(a.size()) - 1;
}

void AddToStrArray2D(TStrArray2D& a, const TStrArray& row) { a.push_back(row); }

// ---- Splitting ------------------------------------------------------------------------

namespace {

// Byte position of the next occurrence of delimiter that lies wholly inside
// text at or after from; npos when there is none.
inline std::size_t FindDelimiter(std::string_view text, std::string_view delimiter,
                                 std::size_t from) {
  const std::size_t n = text.size();
  const std::size_t d = delimiter.size();
  if (d == 1) {
    const void* hit = std::memchr(text.data() + from, delimiter[0], n - from);
    return hit ? static_cast<const char*>(hit) - text.data() : std::string_view::npos;
  }
  const char first = delimiter[0];
  while (n - from >= d) {
    const void* hit = std::memchr(text.data() + from, first, n - from - d + 1);
    if (!hit) return std::string_view::npos;
    const std::size_t p = static_cast<const char*>(hit) - text.data();
    if (std::memcmp(text.data() + p + 1, delimiter.data() + 1, d - 1) == 0) return p;
    from = p + 1;
  }
  return std::string_view::npos;
}

// The one splitter behind Explode and its relatives, whatever the lengths:
// non-overlapping occurrences taken left to right, every occurrence wholly
// inside the text, the tail after the last one is the last part. Byte-exact:
// NULs and invalid UTF-8 are ordinary bytes.
void SplitInto(TStrArray& a, std::string_view delimiter, std::string_view text) {
  if (text.empty() || delimiter.empty()) {
    a.emplace_back(text);
    return;
  }
  // Large texts: count first so the array grows once. Moving strings around
  // on every regrowth costs more than a second memchr pass.
  if (text.size() >= 4096) {
    std::size_t parts = 1;
    for (std::size_t p = FindDelimiter(text, delimiter, 0); p != std::string_view::npos;
         p = FindDelimiter(text, delimiter, p + delimiter.size()))
      ++parts;
    a.reserve(a.size() + parts);
  }
  std::size_t start = 0;
  for (std::size_t p = FindDelimiter(text, delimiter, 0); p != std::string_view::npos;
       p = FindDelimiter(text, delimiter, start)) {
    a.emplace_back(text.substr(start, p - start));
    start = p + delimiter.size();
  }
  a.emplace_back(text.substr(start));
}

}  // namespace

int Explode(TStrArray& a, std::string_view delimiter, std::string_view text) {
  SplitInto(a, delimiter, text);
  return static_cast<int>(a.size());
}

int SplitLines(TStrArray& a, std::string_view text) {
  // The first break style that occurs decides; the others stay inside lines.
  std::string_view delimiter;
  if (FindDelimiter(text, "\r\n", 0) != std::string_view::npos)
    delimiter = "\r\n";
  else if (text.find('\n') != std::string_view::npos)
    delimiter = "\n";
  else if (text.find('\r') != std::string_view::npos)
    delimiter = "\r";
  SplitInto(a, delimiter, text);  // no break: the whole text, also when empty
  return static_cast<int>(a.size());
}

int ExplodeByChars(TStrArray& a, const TCharSet& chars, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (chars.Contains(text[i])) {
      a.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  a.emplace_back(text.substr(start));
  return static_cast<int>(a.size());
}

int ExplodeInt(TIntArray& a, std::string_view delimiter, std::string_view text) {
  TStrArray parts;
  SplitInto(parts, delimiter, text);
  int count = 0;
  for (const std::string& part : parts) {
    std::int32_t v;
    if (ParseInt32(Trim(part), v)) {
      a.push_back(v);
      ++count;
    }
  }
  return count;
}

int ExplodeQuoted(TStrArray& a, std::string_view text, std::string_view delimiter,
                  std::string_view quote) {
  if (text.empty()) {
    a.emplace_back();
    return static_cast<int>(a.size()) - 1;
  }
  const std::size_t n = text.size();
  const std::string doubled = std::string(quote) + std::string(quote);
  bool inQuotes = false;
  std::size_t fieldStart = 0;
  std::size_t dropCount = 0;  // bytes of a closing quote directly before the field end

  auto endField = [&](std::size_t end) {
    std::string field;
    if (end > fieldStart) {
      std::size_t len = end - fieldStart;
      // A multi-byte quote can overlap the opening one; never cut below zero.
      len -= std::min(len, dropCount);
      field.assign(text.substr(fieldStart, len));
      if (!quote.empty() && field.find(quote) != std::string::npos)
        field = StrReplaceAll(field, doubled, quote);
    }
    a.push_back(std::move(field));
    dropCount = 0;
  };

  // One-byte delimiters and quotes (the usual case) compare as characters.
  auto startsAt = [&text](std::size_t p, std::string_view s) {
    return s.size() == 1 ? text[p] == s[0] : text.substr(p, s.size()) == s;
  };
  std::size_t pos = 0;
  while (pos < n) {
    if (!inQuotes && !delimiter.empty() && startsAt(pos, delimiter)) {
      endField(pos);
      pos += delimiter.size();
      fieldStart = pos;
      continue;
    }
    if (!quote.empty() && startsAt(pos, quote)) {
      if (!inQuotes && pos == fieldStart)
        fieldStart = pos + quote.size();  // the opening quote is dropped
      else if (inQuotes)
        dropCount = quote.size();
      inQuotes = !inQuotes;
      pos += quote.size();
      continue;
    }
    dropCount = 0;
    ++pos;
  }
  endField(n);  // a text ending in a delimiter ends with an empty field
  return static_cast<int>(a.size()) - 1;
}

int Explode2D(TStrArray2D& a, std::string_view text, std::string_view rowDelimiter,
              std::string_view columnDelimiter) {
  TStrArray rows;
  SplitInto(rows, rowDelimiter, text);
  a.reserve(a.size() + rows.size());
  for (const std::string& row : rows) {
    TStrArray cells;
    SplitInto(cells, columnDelimiter, row);
    a.push_back(std::move(cells));
  }
  return static_cast<int>(a.size()) - 1;
}

TStrArray SplitByChars(std::string_view text, bool trimText, bool trimParts, bool skipEmpty,
                       const TCharSet& chars) {
  TStrArray result;
  std::string trimmed;
  if (trimText) {
    trimmed = Trim(text);
    text = trimmed;
  }
  if (text.empty()) return result;
  TStrArray parts;
  ExplodeByChars(parts, chars, text);
  for (std::string& part : parts) {
    if (trimParts) part = Trim(part);
    if (!part.empty() || !skipEmpty) result.push_back(std::move(part));
  }
  return result;
}

// ---- Joining ------------------------------------------------------------------------------

std::string Implode(std::string_view glue, const TStrArray& a) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out += glue;
    out += a[i];
  }
  return out;
}

std::string ImplodeQuoted(char delimiter, char quote, bool quoteEmpty, const TStrArray& a) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out += delimiter;
    const std::string& e = a[i];
    bool marked = e.empty() ? quoteEmpty : false;
    std::string body;
    if (!e.empty() && e.find(quote) != std::string::npos) {
      body = StrReplaceAll(e, std::string(1, quote), std::string(2, quote));
      marked = true;
    } else {
      body = e;
    }
    // Line breaks are quoted too: an unquoted break would end the record
    // for every CSV reader, ours included.
    if (e.find(delimiter) != std::string::npos || e.find_first_of("\r\n") != std::string::npos)
      marked = true;
    if (marked) {
      out += quote;
      out += body;
      out += quote;
    } else {
      out += body;
    }
  }
  return out;
}

// ---- Making and filling ----------------------------------------------------------------

TStrArray MakeStrArray(std::initializer_list<std::string_view> texts) {
  TStrArray a;
  for (std::string_view t : texts)
    if (!(t.size() == 1 && t[0] == '\0')) a.emplace_back(t);
  return a;
}

TIntArray SetSingleIntArray(std::int32_t v) { return TIntArray{v}; }

TIntArray FillIntArray(int count, std::int32_t v) {
  return count > 0 ? TIntArray(static_cast<std::size_t>(count), v) : TIntArray{};
}

TBooleanArray FillBooleanArray(int count, bool v) {
  return count > 0 ? TBooleanArray(static_cast<std::size_t>(count), v) : TBooleanArray{};
}

namespace {

// Below this many elements duplicates go one by one and the order stays;
// from it on the list is sorted and thinned (so it comes back sorted).
constexpr std::size_t kUniqueSortThreshold = 75;

void RemoveDuplicates(TIntArray& a) {
  if (a.size() < kUniqueSortThreshold) {
    TIntArray kept;
    for (std::int32_t v : a)
      if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
    a = std::move(kept);
  } else {
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
  }
}

// Adds in unsigned arithmetic: an offset pushing a value past the int32
// range wraps instead of being undefined.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// "a-b" with both bounds integer texts that are not negative.
bool ParseRange(std::string_view item, std::int32_t& lo, std::int32_t& hi) {
  std::size_t dash = item.find('-');
  if (dash == std::string_view::npos) return false;
  std::int32_t a, b;
  if (!ParseInt32(Trim(item.substr(0, dash)), a) || !ParseInt32(Trim(item.substr(dash + 1)), b))
    return false;
  if (a < 0 || b < 0) return false;
  lo = std::min(a, b);
  hi = std::max(a, b);
  return true;
}

}  // namespace

TIntArray ParseIntList(std::string_view text, bool sort, bool unique, std::int32_t positiveOffset,
                       std::int32_t negativeOffset, std::size_t maxValues) {
  TIntArray result;
  std::string list(text);
  std::replace(list.begin(), list.end(), ';', ',');

  TStrArray items;
  if (list.find(',') == std::string::npos)
    items.push_back(Trim(list));
  else {
    SplitInto(items, ",", list);
    for (std::string& part : items) part = Trim(part);
  }

  for (const std::string& item : items) {
    if (result.size() >= maxValues) break;
    std::int32_t v, lo, hi;
    if (ParseInt32(item, v)) {
      result.push_back(v);
    } else if (ParseRange(item, lo, hi)) {
      // Counted before anything is taken: a range never asks for more than
      // the room left.
      const std::size_t room = maxValues - result.size();
      const auto width = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
      const std::int64_t last = width < room ? hi : lo + static_cast<std::int64_t>(room) - 1;
      const std::size_t start = result.size();
      result.resize(start + static_cast<std::size_t>(last - lo + 1));
      for (std::size_t i = start; i < result.size(); ++i)
        result[i] = static_cast<std::int32_t>(lo + static_cast<std::int64_t>(i - start));
    }
  }

  if (!list.empty()) {
    if (sort) std::sort(result.begin(), result.end());
    if (unique) RemoveDuplicates(result);
    if (positiveOffset != 0)
      for (std::int32_t& v : result)
        if (v > 0) v = WrapAdd(v, positiveOffset);
    if (negativeOffset != 0)
      for (std::int32_t& v : result)
        if (v < 0) v = WrapAdd(v, negativeOffset);
  }
  return result;
}

// ---- Searching -------------------------------------------------------------------------

int FindInStrArray(std::string_view text, bool exact, bool ignoreCase, bool alsoContained,
                   const TStrArray& a) {
  std::string needle = ignoreCase ? utf8::LowerCase(text) : std::string(text);
  auto form = [&](const std::string& e) { return ignoreCase ? utf8::LowerCase(e) : e; };
  if (exact) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (form(a[i]) == needle) return static_cast<int>(i);
    return -1;
  }
  if (!needle.empty())
    for (std::size_t i = 0; i < a.size(); ++i)
      if (form(a[i]).find(needle) != std::string::npos) return static_cast<int>(i);
  if (alsoContained)
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::string e = form(a[i]);
      if (!e.empty() && needle.find(e) != std::string::npos) return static_cast<int>(i);
    }
  return -1;
}

namespace {

// Glob match over characters with one backtracking point (the last "*"):
// linear in practice, never exponential.
bool GlobMatch(const std::u32string& name, const std::u32string& pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern, bool ignoreCase) {
  if (name == pattern) return true;
  // A run of "*" counts as one.
  std::string collapsed;
  collapsed.reserve(pattern.size());
  for (char c : pattern)
    if (!(c == '*' && !collapsed.empty() && collapsed.back() == '*')) collapsed += c;
  if (collapsed == "*") return true;
  if (name.empty() || collapsed.empty()) return false;
  if (ignoreCase) return GlobMatch(utf8::ToUtf32(utf8::UpperCase(name)), utf8::ToUtf32(utf8::UpperCase(collapsed)));
  return GlobMatch(utf8::ToUtf32(name), utf8::ToUtf32(collapsed));
}

int FindWildcardInStrArray(std::string_view text, bool ignoreCase, bool textIsName,
                           const TStrArray& a) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    bool hit = textIsName ? MatchesWildcard(text, a[i], ignoreCase)
                          : MatchesWildcard(a[i], text, ignoreCase);
    if (hit) return static_cast<int>(i);
  }
  return -1;
}

// ---- Changing in place ----------------------------------------------------------------

void ReplaceInStrArray(TStrArray& a, std::string_view search, std::string_view replace) {
  for (std::string& e : a) e = StrReplaceAll(e, search, replace);
}

namespace {
// Sorts by the byte order of the lower-case forms; the keys are computed once.
template <typename Less>
void SortByLowerCase(TStrArray& a, Less less) {
  if (a.size() < 2) return;
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(a.size());
  for (std::string& e : a) keyed.emplace_back(utf8::LowerCase(e), std::move(e));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [&](const auto& x, const auto& y) { return less(x.first, y.first); });
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::move(keyed[i].second);
}
}  // namespace

void SortStrArray(TStrArray& a) {
  SortByLowerCase(a, [](const std::string& x, const std::string& y) { return x < y; });
}

void SortStrArrayDescending(TStrArray& a) {
  SortByLowerCase(a, [](const std::string& x, const std::string& y) { return y < x; });
}

void SortIntArray(TIntArray& a) { std::sort(a.begin(), a.end()); }

std::int32_t SumIntArray(const TIntArray& a) {
  std::uint32_t sum = 0;  // unsigned: overflow wraps instead of being undefined
  for (std::int32_t v : a) sum += static_cast<std::uint32_t>(v);
  return static_cast<std::int32_t>(sum);
}

std::string StrReplaceAll(std::string_view text, std::string_view search, std::string_view replace) {
  if (search.empty()) return std::string(text);
  std::size_t p = FindDelimiter(text, search, 0);
  if (p == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (; p != std::string_view::npos; p = FindDelimiter(text, search, start)) {
    out.append(text.substr(start, p - start));
    out.append(replace);
    start = p + search.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace qb
