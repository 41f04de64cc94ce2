// Regular expressions on PCRE2, in two widths: the 8-bit library without UTF
// on byte subjects, the 16-bit library with UTF on UTF-16 subjects. Caseless
// matching is a compile flag (the pattern is never case-mapped). Every match
// runs under the match, depth and heap limits of core/limits.h; a limit hit
// counts as no match, so a catastrophic pattern costs a bounded time.
//
// Then the regular-expression front of the program: RegExprReplaceAll,
// RegExprMatchesWhole and the engine choice NeedsWideRegex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

// One compiled pattern with its own match data: not for use by two threads
// at once (give each thread its own instance). Movable, not copyable.
// CharT char: bytes, no UTF; CharT char16_t: UTF-16 with UTF and Unicode
// case folding.
template <typename CharT>
class TRegexEngine {
 public:
  using View = std::basic_string_view<CharT>;
  using String = std::basic_string<CharT>;

  // Compile flags.
  static constexpr unsigned kCaseless = 1;
  // "." also matches line breaks; "$" only at the very end of the subject.
  static constexpr unsigned kDotAll = 2;
  // Default of the program's front: kDotAll.
  static constexpr unsigned kDefault = kDotAll;

  TRegexEngine();
  ~TRegexEngine();
  TRegexEngine(TRegexEngine&&) noexcept;
  TRegexEngine& operator=(TRegexEngine&&) noexcept;

  // Compiles the pattern (JIT when available). False on a pattern error; a
  // failed engine finds nothing. Replaces an earlier pattern.
  bool Compile(View pattern, unsigned flags);
  bool IsCompiled() const;
  // PCRE2's error code of the last failed Compile.
  int ErrorCode() const;

  // Searches subject from code unit `start` on. With retryEmpty the match
  // must begin at start and must not be empty (the step past an empty match
  // of a global search). True when found; then Group() reads the groups.
  // No match, a limit hit and a bad subject all give false.
  bool Search(View subject, std::size_t start, bool retryEmpty = false);
  // True when the last Search stopped at a match, depth or heap limit.
  bool LimitHit() const;

  // Start and end (exclusive) of group n of the last successful Search in
  // code units; false for an unset or unknown group.
  bool Group(int n, std::size_t& begin, std::size_t& end) const;

  // The replacement template expanded against the last match of subject:
  // "$" and a digit, or "$" and a number in braces, stand for that group (0
  // the whole match; unset or unknown groups give nothing); a backslash
  // copies the next unit literally (a lone trailing backslash stays); any
  // other unit is copied.
  String Expand(View subject, View replacement) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

using TRegexBytes = TRegexEngine<char>;
using TRegexWide = TRegexEngine<char16_t>;

// True when text holds a byte of 80 hex or above, or a control byte other
// than TAB, LF, CR and 1A hex: such patterns need the UTF-16 engine.
bool NeedsWideRegex(std::string_view text);
// True when text holds a byte of 80 hex or above.
bool HasNonAsciiBytes(std::string_view text);

// Every match of pattern in text, left to right without overlaps, replaced
// by the expanded replacement (case-sensitive, "." matches line breaks, "$"
// the end of the text). An empty match is replaced too, and the search then
// steps one character on, so RegExprReplaceAll("aaa", "a*", "-") is "--" and
// RegExprReplaceAll("ab", "x*", "-") is "-a-b-" (as Perl's s///g). The
// UTF-16 engine runs when NeedsWideRegex(pattern + replacement) or text is
// not ASCII, so a character is never cut. A pattern ending in "[", one that
// does not compile, and a limit hit leave the rest of the text unchanged.
std::string RegExprReplaceAll(std::string_view text, std::string_view pattern,
                              std::string_view replacement);

// True when the first match of pattern in text is the whole text. Same
// engine choice and defaults; false for a pattern that does not compile and
// on a limit hit.
bool RegExprMatchesWhole(std::string_view text, std::string_view pattern);

// RegExprMatchesWhole with the pattern compiled once, for testing many
// texts: the byte engine for ASCII texts, the UTF-16 one (compiled on first
// need) for the others or when the pattern itself needs it. Caseless is the
// engine's flag, never a case-mapped pattern ("\d" stays a digit).
class TRegexWholeMatch {
 public:
  TRegexWholeMatch(std::string_view pattern, bool caseless);
  TRegexWholeMatch(TRegexWholeMatch&&) noexcept;
  TRegexWholeMatch& operator=(TRegexWholeMatch&&) noexcept;
  ~TRegexWholeMatch();
  bool Matches(std::string_view text);

 private:
  std::string pattern_;
  unsigned flags_;
  bool wideOnly_;
  bool bytesTried_ = false, wideTried_ = false;
  TRegexBytes bytes_;
  TRegexWide wide_;
};

}  // namespace qb
