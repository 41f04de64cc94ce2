/*
 * Implements list objects over plain vectors: strings, number and string pairs, key and value
 * pairs, and a table of string cells. Searches run from the front and return the first match or
 * -1, and the calls that set, append or count by name build on them. Plain adding checks no
 * duplicates, so a later item with the same key stays hidden from those calls until the earlier
 * one is gone. Reading a pair at an index outside the list gives zero or an empty string.
 */
#include "core/arrayobjs.h"

#include "core/utf8.h"

namespace qb {

namespace {

// The sign is tested before the cast, so a negative index never turns into a huge unsigned one. In
// an empty list every index is outside.
template <class T>
bool Inside(const std::vector<T>& v, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

std::int32_t ToIndex(std::size_t i) { return static_cast<std::int32_t>(i); }

}  // namespace

// ---- TStrArrayObj -------------------------------------------------------------

std::int32_t TStrArrayObj::IndexOf(std::string_view text, bool ignoreCase) const {
  if (!ignoreCase) {
    for (std::size_t i = 0; i < Items.size(); ++i)
      if (Items[i] == text) return ToIndex(i);
    return -1;
  }
  // The sought text is folded once, but each item is folded again on every search.
  const std::string upper = utf8::UpperCase(text);
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (utf8::UpperCase(Items[i]) == upper) return ToIndex(i);
  return -1;
}

// ---- TIntStrArrayObj ------------------------------------------------------------

std::int32_t TIntStrArrayObj::Add(std::int32_t value, std::string_view str) {
  Items.push_back({value, std::string(str)});
  return ToIndex(Items.size() - 1);
}

std::int32_t TIntStrArrayObj::IndexOfStr(std::string_view str) const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Str == str) return ToIndex(i);
  return -1;
}

// A result of 0 can mean a stored 0 as well as an index outside the list.
std::int32_t TIntStrArrayObj::GetInt(std::int32_t index) const {
  return Inside(Items, index) ? Items[index].Int : 0;
}

std::int32_t TIntStrArrayObj::GetIntOfStr(std::string_view str, std::int32_t fallback) const {
  std::int32_t i = IndexOfStr(str);
  return i >= 0 ? Items[i].Int : fallback;
}

// Inside the list, later items move up by one. At or past the end the list grows to fit, with
// default items in the gap: index 4 in a list of two gives five items, 2 and 3 being filler. A
// negative index does nothing.
void TIntStrArrayObj::Insert(std::int32_t index, std::int32_t value, std::string_view str) {
  if (index < 0) return;
  if (Inside(Items, index)) {
    Items.insert(Items.begin() + index, TItem{value, std::string(str)});
    return;
  }
  Items.resize(static_cast<std::size_t>(index) + 1);
  Items[index] = TItem{value, std::string(str)};
}

void TIntStrArrayObj::IncAt(std::int32_t index, std::int32_t delta) {
  // The sum is made unsigned because signed overflow is undefined; 2147483647 plus 1 wraps to
  // -2147483648. An index past the end counts as starting from zero, so the new item holds delta,
  // while Insert ignores a negative one.
  if (Inside(Items, index))
    Items[index].Int = static_cast<std::int32_t>(static_cast<std::uint32_t>(Items[index].Int) +
                                                 static_cast<std::uint32_t>(delta));
  else
    Insert(index, delta, "");
}

// Works as a counter by name: the first call for a string stores delta, later ones add to it.
void TIntStrArrayObj::IncOrAdd(std::string_view str, std::int32_t delta) {
  std::int32_t i = IndexOfStr(str);
  if (i >= 0)
    IncAt(i, delta);
  else
    Add(delta, str);
}

// ---- TKeyValueArrayObj ------------------------------------------------------------

std::int32_t TKeyValueArrayObj::Add(std::string_view key, std::string_view value) {
  Items.push_back({std::string(key), std::string(value)});
  return ToIndex(Items.size() - 1);
}

void TKeyValueArrayObj::AddItems(const TKeyValueArrayObj& other) {
  // Growing the vector can invalidate iterators into it, so a list appended to itself must be
  // copied first.
  if (&other == this) {
    TKeyValueArrayObjItems copy = other.Items;
    Items.insert(Items.end(), copy.begin(), copy.end());
    return;
  }
  Items.insert(Items.end(), other.Items.begin(), other.Items.end());
}

std::int32_t TKeyValueArrayObj::IndexOfKey(std::string_view key) const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Key == key) return ToIndex(i);
  return -1;
}

std::int32_t TKeyValueArrayObj::IndexOfKeyCaseInsensitive(std::string_view key) const {
  const std::string lower = utf8::LowerCase(key);
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (utf8::LowerCase(Items[i].Key) == lower) return ToIndex(i);
  return -1;
}

bool TKeyValueArrayObj::ContainsPair(std::string_view key, std::string_view value) const {
  for (const auto& it : Items)
    if (it.Key == key && it.Value == value) return true;
  return false;
}

// A missing key changes nothing and returns -1, which AddOrSet takes as its cue to add.
std::int32_t TKeyValueArrayObj::SetValue(std::string_view key, std::string_view value) {
  std::int32_t i = IndexOfKey(key);
  if (i >= 0) Items[i].Value = value;
  return i;
}

std::int32_t TKeyValueArrayObj::AddOrSet(std::string_view key, std::string_view value) {
  std::int32_t i = SetValue(key, value);
  return i >= 0 ? i : Add(key, value);
}

// A match keeps its stored spelling: with "Name" in the list, setting "NAME" replaces only the
// value.
std::int32_t TKeyValueArrayObj::AddOrSetCaseInsensitive(std::string_view key,
                                                        std::string_view value) {
  std::int32_t i = IndexOfKeyCaseInsensitive(key);
  if (i < 0) return Add(key, value);
  Items[i].Value = value;
  return i;
}

// The new text is joined on without a separator: "a" and then "b" under one key give "ab".
std::int32_t TKeyValueArrayObj::AddOrAppend(std::string_view key, std::string_view value) {
  std::int32_t i = IndexOfKey(key);
  if (i < 0) return Add(key, value);
  Items[i].Value += value;
  return i;
}

std::string TKeyValueArrayObj::GetKey(std::int32_t index) const {
  return Inside(Items, index) ? Items[index].Key : std::string();
}

std::string TKeyValueArrayObj::GetValueAt(std::int32_t index) const {
  return Inside(Items, index) ? Items[index].Value : std::string();
}

std::string TKeyValueArrayObj::GetValue(std::string_view key, std::string_view fallback) const {
  std::int32_t i = IndexOfKey(key);
  return i >= 0 ? Items[i].Value : std::string(fallback);
}

// The output is written in both cases, so the result is what tells a stored empty value from a
// missing key.
bool TKeyValueArrayObj::TryGetValue(std::string_view key, std::string& value,
                                    std::string_view fallback) const {
  std::int32_t i = IndexOfKey(key);
  value = i >= 0 ? Items[i].Value : std::string(fallback);
  return i >= 0;
}

bool TKeyValueArrayObj::TryGetValueCaseInsensitive(std::string_view key, std::string& value,
                                                   std::string_view fallback) const {
  std::int32_t i = IndexOfKeyCaseInsensitive(key);
  value = i >= 0 ? Items[i].Value : std::string(fallback);
  return i >= 0;
}

std::string TKeyValueArrayObj::GetKeyOfValue(std::string_view value,
                                             std::string_view fallback) const {
  for (const auto& it : Items)
    if (it.Value == value) return it.Key;
  return std::string(fallback);
}

// Pairs are appended to what the list already holds, and a repeated name gives a second item. The
// text a="1" b c=2> adds a with 1, b with an empty value and c with 2.
void TKeyValueArrayObj::ParseAttributes(std::string_view text) {
  // Blanks are the codes 0 to 32, as everywhere else.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // "/" and ">" of a tag's end are no attributes.
    if (blank(text[i]) || text[i] == '/' || text[i] == '>') {
      ++i;
      continue;
    }
    // The name: up to a blank, "=" or "/". A "=" where a name should start
    // gives the empty name, as the old reading did.
    std::size_t nameStart = i;
    while (i < n && !blank(text[i]) && text[i] != '=' && text[i] != '/') ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    // Blanks may stand on both sides of "=", so the scan looks past them before deciding; without
    // a "=" it returns here.
    std::size_t afterName = i;
    while (i < n && blank(text[i])) ++i;
    if (i >= n || text[i] != '=') {
      // A bare attribute; the "?" closing an XML declaration is no name.
      i = afterName;
      if (name.find_first_not_of('?') != std::string_view::npos) Add(name, "");
      continue;
    }
    ++i;  // "="
    while (i < n && blank(text[i])) ++i;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      // Only the same quote character closes the value, so "it's" in double quotes keeps its
      // apostrophe.
      std::size_t close = text.find(quote, i);
      if (close == std::string_view::npos) close = n;  // unclosed: the rest
      Add(name, text.substr(i, close - i));
      i = close < n ? close + 1 : n;
    } else {
      // Unquoted: up to a blank or the ">" that closes the tag.
      std::size_t valueStart = i;
      while (i < n && !blank(text[i]) && text[i] != '>') ++i;
      // Unlike in a name, "/" does not end the value here, so path=a/b gives a/b.
      Add(name, text.substr(valueStart, i - valueStart));
    }
  }
}

std::string TKeyValueArrayObj::ToAttributeString() const {
  std::string s;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    // The blank goes before every item but the first, so none trails. An item with an empty value
    // is still written with its quotes, as b="".
    if (i) s += ' ';
    s += Items[i].Key;
    s += "=\"";
    s += Items[i].Value;
    s += '"';
  }
  return s;
}

// ---- TStrArray2DObj --------------------------------------------------------------------

void TStrArray2DObj::EnsureCell(std::int32_t row, std::int32_t col) {
  if (row < 0 || col < 0) return;
  // Rows and cells are only ever added, never cut. On an empty table, row 2 and column 1 give
  // three rows; with ExpandLinesToSameLength each has two cells, otherwise rows 0 and 1 stay
  // without cells.
  if (static_cast<std::size_t>(row) >= Items.size()) Items.resize(static_cast<std::size_t>(row) + 1);
  const std::size_t cells = static_cast<std::size_t>(col) + 1;
  if (ExpandLinesToSameLength) {
    for (auto& r : Items)
      if (r.size() < cells) r.resize(cells);
  } else if (Items[row].size() < cells) {
    Items[row].resize(cells);
  }
}

// Cells that EnsureCell created and nobody filled are empty and do not count.
std::int32_t TStrArray2DObj::CountNonEmpty() const {
  std::int32_t n = 0;
  for (const auto& r : Items)
    for (const auto& c : r)
      if (!c.empty()) ++n;
  return n;
}

}  // namespace qb
