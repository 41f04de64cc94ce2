// The PDF object syntax the document reader needs: a tokenizer and value
// parser over bytes in memory (names, literal strings with nesting and
// escapes, hexadecimal strings, numbers, references, arrays, dictionaries),
// the text decoding of string values, and the stream filters the reader
// undoes (Flate with a size cap, PNG predictors). Nothing here touches files
// and nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb::pdf {

struct Object {
  enum Kind : std::uint8_t { Null, Bool, Int, Real, String, Name, Array, Dict, Ref, Keyword };
  Kind kind = Null;
  std::int64_t num = 0;  // Int value, Bool (0/1), Ref object number
  std::int32_t gen = 0;  // Ref generation
  std::string text;      // String bytes with escapes undone, Name without "/", Keyword
  // A dictionary entry. Declared here, defined below: a pair over the
  // still incomplete Object is refused by clang's standard library checks.
  struct Entry;
  std::vector<Object> items;  // Array
  std::vector<Entry> entries;  // Dict, in file order

  // Dictionary entry by exact key; nullptr when missing or not a dictionary.
  // A key written twice gives its last value.
  const Object* Get(std::string_view key) const;
  bool IsInt() const { return kind == Int; }
};

struct Object::Entry {
  std::string first;  // the key
  Object second;      // the value
};

// Parses values from a byte span. Positions are byte offsets in the span.
class Parser {
 public:
  explicit Parser(std::string_view data, std::size_t pos = 0) : data_(data), pos_(pos) {}

  // One value (with "N G R" read as a reference). False when the bytes are
  // not a value or end inside one (then Truncated() is true).
  bool ParseValue(Object& out);
  // "N G obj": the object header at the position.
  bool ParseObjectHeader(std::int64_t& num, std::int32_t& gen);
  // Skips blanks and comments, then consumes the keyword when it is next.
  bool SkipKeyword(std::string_view keyword);
  // Skips blanks and comments.
  void SkipBlanks();
  // Skips blanks and comments and returns the run of regular characters that
  // follows (empty at a delimiter or the end).
  std::string_view NextToken();
  std::size_t Pos() const { return pos_; }
  void SetPos(std::size_t pos) { pos_ = pos; }
  bool Truncated() const { return truncated_; }

 private:
  bool ParseAt(Object& out, int depth);
  // The "<<" ... ">>" at the position, its values one level deeper.
  bool ParseDictionary(Object& out, int depth);
  bool ParseLiteral(std::string& out);
  bool ParseHex(std::string& out);
  void ParseName(std::string& out);
  std::string_view RegularRun();

  std::string_view data_;
  std::size_t pos_;
  bool truncated_ = false;
};

// A string value as UTF-8: UTF-16BE after FE FF, UTF-8 after EF BB BF,
// otherwise PDFDocEncoding. The result is always valid UTF-8.
std::string DecodePDFString(std::string_view bytes);

// "D:yyyymmddhhnnss..." as "yyyy-mm-dd hh:nn:ss"; the time zone is dropped;
// empty when it is not such a date.
std::string PDFDateToText(std::string_view text);

// zlib-wrapped deflate data inflated into out, at most maxOutput bytes. True
// when the stream ended properly or gave some output before it broke off
// (what it gave is kept); capped tells whether output stopped at the cap.
bool Inflate(std::string_view in, std::size_t maxOutput, std::string& out, bool* capped = nullptr);

// Undoes a PNG predictor (10-15: a filter byte 0-4 before every row) over
// rows of rowBytes, bytesPerPixel apart. False when the data are not whole
// rows or a filter byte is unknown.
bool UndoPngPredictor(std::string& data, std::size_t rowBytes, std::size_t bytesPerPixel);

}  // namespace qb::pdf
