// Small owned wrappers around dynamic arrays: a string list, a counter per
// text, an ordered key/value list (also the attribute list of the document
// model) and a two-dimensional string table. All are linear: lookups walk
// from the front and the first match wins. Compares are exact unless a
// routine says otherwise. An index is valid from 0 to Count - 1; reading at
// any other index gives the empty result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"

namespace qb {

class TStrArrayObj {
 public:
  TStrArray Items;

  std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }
  // Index of the first item equal to text (with ignoreCase both upper-cased
  // by Unicode rules first); -1 when none.
  std::int32_t IndexOf(std::string_view text, bool ignoreCase) const;
};

// A counter per text: pairs of an integer and a text.
class TIntStrArrayObj {
 public:
  struct TItem {
    std::int32_t Int = 0;
    std::string Str;
    bool operator==(const TItem&) const = default;
  };
  std::vector<TItem> Items;

  // Appends the pair; its index.
  std::int32_t Add(std::int32_t value, std::string_view str);
  std::int32_t IndexOfStr(std::string_view str) const;
  // 0 for an index outside the list.
  std::int32_t GetInt(std::int32_t index) const;
  std::int32_t GetIntOfStr(std::string_view str, std::int32_t fallback) const;
  // Inside the list the pairs from index on move up; at or beyond the end
  // the list grows to index + 1 pairs (0 and empty in between). A negative
  // index changes nothing.
  void Insert(std::int32_t index, std::int32_t value, std::string_view str);
  // Adds delta at index; outside the list Insert(index, delta, "").
  void IncAt(std::int32_t index, std::int32_t delta);
  // Adds delta to the first pair with that text, or appends (delta, str).
  void IncOrAdd(std::string_view str, std::int32_t delta);
};

struct TKeyValueArrayObjItem {
  std::string Key;
  std::string Value;
  bool operator==(const TKeyValueArrayObjItem&) const = default;
};
using TKeyValueArrayObjItems = std::vector<TKeyValueArrayObjItem>;

// Ordered key/value pairs; keys may repeat.
class TKeyValueArrayObj {
 public:
  TKeyValueArrayObjItems Items;

  std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }
  void Clear() { Items.clear(); }
  // Appends without looking for the key; the new index.
  std::int32_t Add(std::string_view key, std::string_view value);
  void AddItems(const TKeyValueArrayObj& other);
  std::int32_t IndexOfKey(std::string_view key) const;
  // Both keys lower-cased by Unicode rules.
  std::int32_t IndexOfKeyCaseInsensitive(std::string_view key) const;
  bool ContainsKey(std::string_view key) const { return IndexOfKey(key) >= 0; }
  bool ContainsPair(std::string_view key, std::string_view value) const;
  // Sets the first pair with that key; its index, or -1 and no change.
  std::int32_t SetValue(std::string_view key, std::string_view value);
  std::int32_t AddOrSet(std::string_view key, std::string_view value);
  // The stored key keeps its spelling.
  std::int32_t AddOrSetCaseInsensitive(std::string_view key, std::string_view value);
  // Appends value to the value of the first pair with that key, or adds it.
  std::int32_t AddOrAppend(std::string_view key, std::string_view value);
  std::string GetKey(std::int32_t index) const;
  std::string GetValueAt(std::int32_t index) const;
  std::string GetValue(std::string_view key, std::string_view fallback) const;
  // True and the value when the key exists; false and fallback otherwise.
  bool TryGetValue(std::string_view key, std::string& value, std::string_view fallback) const;
  bool TryGetValueCaseInsensitive(std::string_view key, std::string& value,
                                  std::string_view fallback) const;
  std::string GetKeyOfValue(std::string_view value, std::string_view fallback) const;

  // Appends the attributes of a tag's attribute text as HTML reads them:
  // name="value", name='value', name=value (unquoted, up to a blank or ">") and a
  // bare name (empty value). Blanks around "=" are allowed; "/" and ">"
  // between attributes are skipped; an unclosed quote takes the rest of the text;
  // repeated names give repeated pairs. Values are taken as written (no
  // entity decoding).
  void ParseAttributes(std::string_view text);
  // key="value" pairs joined by one blank. Values are not escaped: for
  // texts that came from a document, never for markup built from outside data.
  std::string ToAttributeString() const;
};

// Rows of texts; rows may differ in length.
class TStrArray2DObj {
 public:
  TStrArray2D Items;
  bool ExpandLinesToSameLength = true;

  std::int32_t LineCount() const { return static_cast<std::int32_t>(Items.size()); }
  void Clear() { Items.clear(); }
  // Grows the table so that cell (row, col) exists: rows up to row; then
  // every row (with ExpandLinesToSameLength) or only that row to col + 1
  // cells. Negative positions change nothing.
  void EnsureCell(std::int32_t row, std::int32_t col);
  std::int32_t CountNonEmpty() const;
};

}  // namespace qb
