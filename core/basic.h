// Shared array types and the array and string routines every subsystem uses.
// Texts are UTF-8 byte strings; routines count bytes unless they say they
// count characters. All routines are pure and callable from any thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/limits.h"

namespace qb {

// ---- Shared array types ---------------------------------------------------

using TStrArray = std::vector<std::string>;
using TStrArray2D = std::vector<TStrArray>;
using TIntArray = std::vector<std::int32_t>;
using TIntArray2D = std::vector<TIntArray>;
using TBooleanArray = std::vector<bool>;
using TBooleanArray2D = std::vector<TBooleanArray>;
using TInt64Array = std::vector<std::int64_t>;
using TIntIntArray = std::vector<std::pair<std::int32_t, std::int32_t>>;
using TStrStrArray = std::vector<std::pair<std::string, std::string>>;

// A set of byte values (the character-set parameter of the trimming,
// splitting and wrapping routines).
class TCharSet {
 public:
  TCharSet() = default;
  TCharSet(std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes) bits_.set(b);
  }
  // Every byte of the text is a member.
  static TCharSet Of(std::string_view bytes) {
    TCharSet s;
    for (char c : bytes) s.bits_.set(static_cast<unsigned char>(c));
    return s;
  }
  // Bytes lo..hi inclusive.
  static TCharSet Range(unsigned char lo, unsigned char hi) {
    TCharSet s;
    for (unsigned v = lo; v <= hi; ++v) s.bits_.set(v);
    return s;
  }
  bool Contains(char b) const { return bits_.test(static_cast<unsigned char>(b)); }
  TCharSet& Add(unsigned char b) {
    bits_.set(b);
    return *this;
  }

 private:
  std::bitset<256> bits_;
};

// The codes 0 to 32 that "trimmed" removes from both ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// An integer text: optional sign and decimal digits, nothing else, within
// the signed 32-bit range.
bool IsIntegerText(std::string_view text);
// The value of an integer text, or fallback when text is not one.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// ---- Adding single elements ------------------------------------------------

int AddToStrArray(TStrArray& a, std::string s);             // index of new element
int AddToIntArray(TIntArray& a, std::int32_t v);            // index of new element
void AddToStrArray2D(TStrArray2D& a, const TStrArray& row);

// ---- Splitting (all APPEND to the array given) ------------------------------
// Byte-exact for every text length: NULs and invalid UTF-8 are ordinary
// bytes. Occurrences of a delimiter are taken left to right without overlap
// and lie wholly inside the text. An empty text or delimiter appends the
// text as one element.

int Explode(TStrArray& a, std::string_view delimiter, std::string_view text);     // new length
// Splits at CR LF if the text holds one, else at LF, else at CR.
int SplitLines(TStrArray& a, std::string_view text);                               // new length
int ExplodeByChars(TStrArray& a, const TCharSet& chars, std::string_view text);  // new length
int ExplodeInt(TIntArray& a, std::string_view delimiter, std::string_view text);  // count appended
// One CSV-style line; doubled quotes inside a field become one. A quote or
// delimiter longer than one byte is taken whole.
int ExplodeQuoted(TStrArray& a, std::string_view text, std::string_view delimiter,
                  std::string_view quote);  // index of last element
int Explode2D(TStrArray2D& a, std::string_view text, std::string_view rowDelimiter,
              std::string_view columnDelimiter);  // index of last row
TStrArray SplitByChars(std::string_view text, bool trimText, bool trimParts, bool skipEmpty,
                       const TCharSet& chars);  // new array

// ---- Joining -----------------------------------------------------------------

std::string Implode(std::string_view glue, const TStrArray& a);
// Quotes an element holding the quote (doubled inside), the delimiter, CR or
// LF, and an empty element when quoteEmpty.
std::string ImplodeQuoted(char delimiter, char quote, bool quoteEmpty, const TStrArray& a);

// ---- Making and filling ----------------------------------------------------------

// Every argument that is not the one-character text of code 0 (the default
// of the unused arguments), in order.
TStrArray MakeStrArray(std::initializer_list<std::string_view> texts);
TIntArray SetSingleIntArray(std::int32_t v);
TIntArray FillIntArray(int count, std::int32_t v);
TBooleanArray FillBooleanArray(int count, bool v);
// "1,3;5-9": items and ranges (ascending; a range with a negative bound is
// ignored). Unique keeps first occurrences below 75 elements and gives the
// sorted distinct list from 75 on. Offsets wrap like SumIntArray. At most
// maxValues numbers are taken (limits::kMaxIntListValues by default); a range
// reaching beyond ends there and later items are dropped.
TIntArray ParseIntList(std::string_view text, bool sort, bool unique, std::int32_t positiveOffset,
                       std::int32_t negativeOffset, std::size_t maxValues = limits::kMaxIntListValues);

// ---- Searching -------------------------------------------------------------------

int FindInStrArray(std::string_view text, bool exact, bool ignoreCase, bool alsoContained,
                   const TStrArray& a);
int FindWildcardInStrArray(std::string_view text, bool ignoreCase, bool textIsName,
                           const TStrArray& a);
// The wildcard test: "*" any run, "?" one character.
bool MatchesWildcard(std::string_view name, std::string_view pattern, bool ignoreCase);

// ---- Changing in place --------------------------------------------------------------

void ReplaceInStrArray(TStrArray& a, std::string_view search, std::string_view replace);
void SortStrArray(TStrArray& a);
void SortStrArrayDescending(TStrArray& a);
void SortIntArray(TIntArray& a);

std::int32_t SumIntArray(const TIntArray& a);  // wraps on overflow

std::string StrReplaceAll(std::string_view text, std::string_view search, std::string_view replace);

// ---- String routines -------------------------------------------------------------

std::string TrimChars(std::string_view text, const TCharSet& chars);
std::string TrimRightChars(std::string_view text, const TCharSet& chars);
std::string NormalizeWhitespace(std::string_view text);
std::string CollapseSpaces(std::string_view text);
std::string PadLeft(std::string_view text, char padChar, int width);  // width in characters

std::string RemoveDigits(std::string_view text);
std::string ExtractFirstNumber(std::string_view text);
std::string FilterChars(std::string_view text, bool keepDigits, bool keepUpper, bool keepLower,
                        bool lowerCaseResult);
// Characters above maxCode become replacement; the walk goes on past NUL.
std::string ReplaceCharsAbove(std::string_view text, std::uint32_t maxCode,
                              std::string_view replacement);

bool SplitAtFirst(std::string_view text, std::string_view separator, std::string& before,
                  std::string& after, bool doTrim);
bool SplitAtTwo(std::string_view text, std::string_view separator1, std::string_view separator2,
                std::string& before, std::string& between, std::string& after, bool doTrim);

// Flags for UTF8StringReplace.
inline constexpr int rfReplaceAll = 1;
inline constexpr int rfIgnoreCase = 2;
// With rfIgnoreCase, matching runs on the lower-case forms and the matches
// are mapped back character by character (lower-casing may change lengths).
std::string UTF8StringReplace(std::string_view text, std::string_view search,
                              std::string_view replace, int flags);
int CountOccurrences(std::string_view text, std::string_view sub);
// Words separated by LF, CR, blank, TAB, "!", "." and "?"; a final word counts.
int CountWords(std::string_view text);
std::string EscapeLineBreaks(std::string_view text);
bool HasBinaryChars(std::string_view text);

// maxLength counts characters; pieces are cut at characters, never inside
// one. Only one-byte characters can be break characters.
TStrArray WrapLines(const TStrArray& lines, int maxLength, const TCharSet& breakChars);

// Bijective base 26 (1 A, 27 AA); empty for numbers below 1.
std::string IntToLetters(bool upper, std::int64_t n);
std::string GetColumnLetters(int column);
std::string GetCellName(int column, int row);
std::string SelectTextWithCount(int count, bool flagA, bool flagB, std::string_view textA,
                                std::string_view textB, std::string_view textBoth);

std::string RemoveAccents(std::string_view text);
std::string CharSetAddChars(std::string_view charSet, std::string_view chars);
std::string CharSetRemoveChars(std::string_view charSet, std::string_view chars);
bool CharSetContainsAll(std::string_view charSet, std::string_view chars);

}  // namespace qb
