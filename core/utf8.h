// The one UTF-8 module: code-point walk, character counting, Unicode case.
// Every routine that walks a text character by character goes through here.
//
// Walk rule: a byte that does not begin a valid UTF-8 sequence (a stray
// continuation byte, a truncated or over-long sequence, a surrogate, a code
// above U+10FFFF) reads as the Latin-1 character of that byte and is one
// character, one byte long. A character of code 0 is an ordinary character:
// walks never stop at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb::utf8 {

struct CodePoint {
  char32_t code;    // decoded character
  std::size_t len;  // bytes taken from the text (1 to 4)
};

// Decodes the character that starts at byte pos (pos < s.size()).
CodePoint DecodeAt(std::string_view s, std::size_t pos);

// Appends the UTF-8 form of one character (codes above U+10FFFF and
// surrogates are written as U+FFFD).
void Append(std::string& out, char32_t code);
// The code points of s, as DecodeAt reads them one by one.
std::u32string ToUtf32(std::string_view s);
std::string Encode(char32_t code);

// Number of characters under the walk rule.
std::size_t CountChars(std::string_view s);

// True when s is valid UTF-8 throughout.
bool IsValid(std::string_view s);

// s unchanged when valid; otherwise every invalid byte is replaced by the
// UTF-8 form of its Latin-1 character. The result is always valid UTF-8.
std::string MakeValid(std::string_view s);

// Byte position of the start of character number n (0-based) counted from
// byte pos; s.size() when the text ends first.
std::size_t AdvanceChars(std::string_view s, std::size_t pos, std::size_t n);

// Columns one character takes in monospaced text: 2 for East Asian Wide
// and Fullwidth, 0 for combining marks, format characters (zero-width
// spaces and joiners, bidi controls; not the soft hyphen and the prepended
// concatenation marks, which are printed) and conjoining Hangul vowels and
// finals, else 1 (Unicode 14 data, core/charwidth_table.cpp).
int CharWidth(char32_t c);
// The columns of a text: CharWidth summed over the walk (an invalid byte is
// its Latin-1 character, one column).
std::size_t DisplayWidth(std::string_view s);

// True when s holds a character of right-to-left direction (Hebrew, Arabic
// letters and digits, the right-to-left marks and embeddings): only then
// can a bidi layout reorder a left-to-right line.
bool HasRightToLeft(std::string_view s);

// True for the characters that break or move a line of text: C0 and C1
// controls (U+0000-U+001F, U+007F-U+009F, NEL included) and the line and
// paragraph separators U+2028, U+2029.
bool IsLineBreakingControl(char32_t c);
// s as valid UTF-8 with every IsLineBreakingControl character replaced by
// U+FFFD, so that a cell stays on its line and sends nothing to a terminal.
std::string ReplaceControls(std::string_view s);

// Unicode simple case mapping of one character.
char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);
// Unicode simple case folding of one character: what Qt compares texts by
// without regard to case.
char32_t FoldCase(char32_t c);

// Case mapping of a whole text, character by character (walk rule; invalid
// bytes come out as their Latin-1 characters, case-mapped). ASCII-only texts
// take a fast path.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);

// ASCII-only case mapping, bytes >= 0x80 untouched.
std::string AsciiLowerCase(std::string_view s);
std::string AsciiUpperCase(std::string_view s);

}  // namespace qb::utf8
