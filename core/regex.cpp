/*
 * Wraps PCRE2 in one template for bytes and UTF-16 and builds global replacement and whole-text
 * matching on it. Search needs a successful Compile first; Group and Expand then read the offsets
 * that the last successful Search left in the engine's match data. The front functions look at the
 * bytes of their arguments, choose the byte engine or convert everything to UTF-16, and run the
 * same template code either way. A pattern that does not compile or a limit hit shows up as
 * unreplaced text or as false.
 */
#include "core/regex.h"

// Width 0 makes the header define only the names with a width suffix, so both libraries can be
// used side by side here. It must stand before the include.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <utility>

#include "core/limits.h"
#include "core/textfile.h"

namespace qb {

namespace {

// The two PCRE2 libraries differ only in the suffix of their names.
template <typename CharT>
struct Pcre;

// Gives the engine template one set of static functions per character type, so that the suffix is
// pasted in here and nowhere else. A PCRE2 call the engine newly needs goes in here once and
// exists for both widths.
#define QB_PCRE_TRAITS(CHART, W)                                                              \
  template <>                                                                                 \
  struct Pcre<CHART> {                                                                        \
    using Code = pcre2_code_##W;                                                              \
    using MatchData = pcre2_match_data_##W;                                                   \
    using MatchContext = pcre2_match_context_##W;                                             \
    using JitStack = pcre2_jit_stack_##W;                                                     \
    using Sptr = PCRE2_SPTR##W;                                                               \
    static Code* compile(const CHART* p, std::size_t n, std::uint32_t opts, int* err,         \
                         PCRE2_SIZE* off) {                                                   \
      return pcre2_compile_##W(reinterpret_cast<Sptr>(p), n, opts, err, off, nullptr);        \
    }                                                                                         \
    static void free_code(Code* c) { pcre2_code_free_##W(c); }                                \
    static int jit_compile(Code* c) { return pcre2_jit_compile_##W(c, PCRE2_JIT_COMPLETE); }  \
    static MatchData* data_for(Code* c) {                                                     \
      return pcre2_match_data_create_from_pattern_##W(c, nullptr);                            \
    }                                                                                         \
    static void free_data(MatchData* d) { pcre2_match_data_free_##W(d); }                     \
    static MatchContext* context() { return pcre2_match_context_create_##W(nullptr); }        \
    static void free_context(MatchContext* m) { pcre2_match_context_free_##W(m); }            \
    static void limits(MatchContext* m) {                                                     \
      pcre2_set_match_limit_##W(m, limits::kRegexMatchLimit);                                 \
      pcre2_set_depth_limit_##W(m, limits::kRegexDepthLimit);                                 \
      pcre2_set_heap_limit_##W(m, limits::kRegexHeapLimitKiB);                                \
    }                                                                                         \
    static JitStack* jit_stack() {                                                            \
      return pcre2_jit_stack_create_##W(32 * 1024, limits::kRegexJitStackBytes, nullptr);     \
    }                                                                                         \
    static void free_jit_stack(JitStack* s) { pcre2_jit_stack_free_##W(s); }                  \
    static void assign_jit_stack(MatchContext* m, JitStack* s) {                              \
      pcre2_jit_stack_assign_##W(m, nullptr, s);                                              \
    }                                                                                         \
    static int match(Code* c, const CHART* s, std::size_t n, std::size_t start,               \
                     std::uint32_t opts, MatchData* d, MatchContext* m) {                     \
      return pcre2_match_##W(c, reinterpret_cast<Sptr>(s), n, start, opts, d, m);             \
    }                                                                                         \
    static PCRE2_SIZE* ovector(MatchData* d) { return pcre2_get_ovector_pointer_##W(d); }     \
    static std::uint32_t ovector_pairs(MatchData* d) { return pcre2_get_ovector_count_##W(d); } \
    static std::uint32_t capture_count(Code* c) {                                             \
      std::uint32_t n = 0;                                                                    \
      pcre2_pattern_info_##W(c, PCRE2_INFO_CAPTURECOUNT, &n);                                 \
      return n;                                                                               \
    }                                                                                         \
  };

QB_PCRE_TRAITS(char, 8)
QB_PCRE_TRAITS(char16_t, 16)
#undef QB_PCRE_TRAITS

bool IsLimitError(int rc) {
  // Kept apart from an ordinary "no match" because a global search may step on after the latter
  // but has to stop after one of these.
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

}  // namespace

// Owns all PCRE2 objects of one engine. Code and match data belong to one pattern and are replaced
// together; the match context and JIT stack do not depend on the pattern and serve every later
// Compile.
template <typename CharT>
struct TRegexEngine<CharT>::Impl {
  using P = Pcre<CharT>;
  // Null until a Compile succeeds; IsCompiled and Search rely on that.
  typename P::Code* code = nullptr;
  typename P::MatchData* data = nullptr;
  typename P::MatchContext* context = nullptr;
  typename P::JitStack* jitStack = nullptr;
  int errorCode = 0;
  // True only while the match data holds offsets from a successful Search; Group refuses to read
  // them otherwise.
  bool matched = false;
  bool limitHit = false;
  // The number of capture groups in the pattern, group 0 not counted, so valid group numbers run
  // from 0 to this value inclusive.
  int groups = 0;

  // Drops what belongs to the pattern and nulls the pointers, so a second call, or the destructor
  // after it, frees nothing twice. The context and JIT stack stay.
  void Release() {
    if (data) P::free_data(data);
    if (code) P::free_code(code);
    data = nullptr;
    code = nullptr;
    matched = false;
    groups = 0;
  }
  ~Impl() {
    Release();
    if (context) P::free_context(context);
    if (jitStack) P::free_jit_stack(jitStack);
  }
};

template <typename CharT>
TRegexEngine<CharT>::TRegexEngine() : impl_(std::make_unique<Impl>()) {}
template <typename CharT>
TRegexEngine<CharT>::~TRegexEngine() = default;
// Moving hands over the Impl pointer and leaves the source without one. A moved-from engine may
// only be destroyed or assigned to, since the other methods dereference the pointer unchecked.
template <typename CharT>
TRegexEngine<CharT>::TRegexEngine(TRegexEngine&&) noexcept = default;
template <typename CharT>
TRegexEngine<CharT>& TRegexEngine<CharT>::operator=(TRegexEngine&&) noexcept = default;

template <typename CharT>
bool TRegexEngine<CharT>::Compile(View pattern, unsigned flags) {
  using P = Pcre<CharT>;
  Impl& m = *impl_;
  // The old pattern goes first, so a failed Compile leaves an engine that finds nothing instead of
  // one still matching the earlier pattern.
  m.Release();
  m.errorCode = 0;
  std::uint32_t options = 0;
  if (flags & kCaseless) options |= PCRE2_CASELESS;
  // PCRE2_DOLLAR_ENDONLY is needed because "$" would otherwise also match in front of a final line
  // break: "a$" would be found in "a\n".
  if (flags & kDotAll) options |= PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY;
  // UTF-16 subjects come from our own conversion and are valid, but the
  // engine is public: invalid units then simply never match, and no
  // up-front check costs a pass over the subject on every call.
  if constexpr (sizeof(CharT) == 2) options |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  int err = 0;
  PCRE2_SIZE off = 0;
  m.code = P::compile(pattern.data(), pattern.size(), options, &err, &off);
  if (!m.code) {
    m.errorCode = err;
    return false;
  }
  P::jit_compile(m.code);  // without JIT the interpreter runs: same results
  m.data = P::data_for(m.code);
  // Made on the first Compile and then reused. The limits are set here, so no match runs without
  // them. A JIT stack that cannot be created is no error: PCRE2 then uses its small default stack.
  if (!m.context) {
    m.context = P::context();
    if (m.context) {
      P::limits(m.context);
      m.jitStack = P::jit_stack();
      if (m.jitStack) P::assign_jit_stack(m.context, m.jitStack);
    }
  }
  // Search needs both objects, so lacking either counts as a failed Compile. Release clears the
  // code as well, which keeps IsCompiled false.
  if (!m.data || !m.context) {
    m.Release();
    m.errorCode = PCRE2_ERROR_NOMEMORY;
    return false;
  }
  m.groups = static_cast<int>(P::capture_count(m.code));
  return true;
}

template <typename CharT>
bool TRegexEngine<CharT>::IsCompiled() const {
  return impl_->code != nullptr;
}
template <typename CharT>
int TRegexEngine<CharT>::ErrorCode() const {
  return impl_->errorCode;
}
template <typename CharT>
bool TRegexEngine<CharT>::LimitHit() const {
  return impl_->limitHit;
}

template <typename CharT>
bool TRegexEngine<CharT>::Search(View subject, std::size_t start, bool retryEmpty) {
  using P = Pcre<CharT>;
  Impl& m = *impl_;
  m.matched = false;
  m.limitHit = false;
  // A start equal to the subject's size is allowed: an empty match can still lie at the very end,
  // as for "x*" in "ab" at 2.
  if (!m.code || start > subject.size()) return false;
  // The pair of options goes together: NOTEMPTY_ATSTART alone would let the search run on to a
  // later position, and ANCHORED alone would find the same empty match again.
  const std::uint32_t opts = retryEmpty ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
  const int rc = P::match(m.code, subject.data(), subject.size(), start, opts, m.data, m.context);
  // Negative covers both "no match" and real errors. Zero would mean too few offset pairs, which
  // cannot occur as the match data is created from the pattern itself.
  if (rc < 0) {
    m.limitHit = IsLimitError(rc);
    return false;
  }
  // \K inside a lookaround can report a match that ends before it starts;
  // such a match is of no use to a caller walking forward.
  const PCRE2_SIZE* ov = P::ovector(m.data);
  if (ov[1] < ov[0]) return false;
  m.matched = true;
  return true;
}

template <typename CharT>
bool TRegexEngine<CharT>::Group(int n, std::size_t& begin, std::size_t& end) const {
  using P = Pcre<CharT>;
  const Impl& m = *impl_;
  if (!m.matched || n < 0 || n > m.groups) return false;
  if (static_cast<std::uint32_t>(n) >= P::ovector_pairs(m.data)) return false;
  const PCRE2_SIZE* ov = P::ovector(m.data);
  // A group that took no part in the match is unset: for "(a)|b" found in "b", group 1 has no
  // offsets. The output arguments are left untouched whenever false is returned.
  if (ov[2 * n] == PCRE2_UNSET || ov[2 * n + 1] == PCRE2_UNSET || ov[2 * n + 1] < ov[2 * n])
    return false;
  begin = ov[2 * n];
  end = ov[2 * n + 1];
  return true;
}

template <typename CharT>
typename TRegexEngine<CharT>::String TRegexEngine<CharT>::Expand(View subject,
                                                                 View replacement) const {
  // One pass over the template. The groups are stored as offsets only, so subject must be the text
  // given to the last Search. With group 1 "x", the template "<$1>" gives "<x>" and "\$1" gives
  // "$1".
  String out;
  out.reserve(replacement.size());
  auto appendGroup = [&](std::size_t n) {
    std::size_t b = 0, e = 0;
    // The comparison with the subject's size keeps substr from throwing if a shorter text is
    // passed than the one searched.
    if (n <= static_cast<std::size_t>(impl_->groups) && Group(static_cast<int>(n), b, e) &&
        e <= subject.size())
      out.append(subject.substr(b, e - b));
  };
  auto isDigit = [](CharT c) { return c >= CharT('0') && c <= CharT('9'); };
  const std::size_t len = replacement.size();
  for (std::size_t i = 0; i < len; ++i) {
    const CharT c = replacement[i];
    if (c == CharT('\\')) {
      // At a lone trailing backslash the index stays put, so the next line copies the backslash
      // itself.
      if (i + 1 < len) ++i;
      out += replacement[i];
      continue;
    }
    if (c != CharT('$') || i + 1 >= len) {
      out += c;
      continue;
    }
    const CharT next = replacement[i + 1];
    // Only one digit is taken without braces: "$12" is group 1 followed by "2", while "${12}" is
    // group 12.
    if (isDigit(next)) {
      appendGroup(static_cast<std::size_t>(next - CharT('0')));
      ++i;
      continue;
    }
    if (next == CharT('{')) {
      std::size_t j = i + 2;
      std::size_t n = 0;
      std::size_t digits = 0;
      while (j < len && isDigit(replacement[j])) {
        // Digits past the limit are still counted and skipped but no longer added, so n cannot
        // overflow however long the number is.
        if (digits < limits::kRegexMaxGroupDigits)
          n = n * 10 + static_cast<std::size_t>(replacement[j] - CharT('0'));
        ++digits;
        ++j;
      }
      if (digits > 0 && j < len && replacement[j] == CharT('}')) {
        // A number with too many digits, leading zeros included, expands to nothing, yet the whole
        // "${...}" is consumed. The loop's own increment then steps over the closing brace.
        if (digits <= limits::kRegexMaxGroupDigits) appendGroup(n);
        i = j;
        continue;
      }
    }
    out += c;  // a "$" that names no group stays as it is
  }
  return out;
}

// The member definitions are visible only in this source file, so other sources can link just the
// widths instantiated here.
template class TRegexEngine<char>;
template class TRegexEngine<char16_t>;

// ---- The front ------------------------------------------------------------------

bool NeedsWideRegex(std::string_view text) {
  for (char ch : text) {
    // char may be signed, which would make bytes from 0x80 up negative and the comparisons below
    // wrong.
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80) return true;
    if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D && b != 0x1A) return true;
  }
  return false;
}

// Unlike NeedsWideRegex it ignores control bytes: a text holding 0x01 can stay with the byte
// engine, a pattern holding it cannot.
bool HasNonAsciiBytes(std::string_view text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) return true;
  return false;
}

namespace {

// One character at pos: a UTF-16 surrogate pair is one character; in the
// byte engine (ASCII subjects only reach it with the text's own bytes) one
// byte.
template <typename CharT>
std::size_t CharLength(std::basic_string_view<CharT> s, std::size_t pos) {
  if constexpr (sizeof(CharT) == 2) {
    // The bounds test comes first, so a high surrogate at the very end is never read past. An
    // unpaired surrogate counts as one unit.
    if (pos + 1 < s.size() && s[pos] >= 0xD800 && s[pos] <= 0xDBFF && s[pos + 1] >= 0xDC00 &&
        s[pos + 1] <= 0xDFFF)
      return 2;
  }
  return 1;
}

// Trace for "ab", "x*", "-": the empty match at 0 writes "-"; the retry at 0 fails, so pos becomes
// 1; the empty match there writes "a-", the one at 2 writes "b-"; the retry at the end stops the
// loop with "-a-b-".
template <typename CharT>
std::basic_string<CharT> ReplaceAllIn(std::basic_string_view<CharT> text,
                                      std::basic_string_view<CharT> pattern,
                                      std::basic_string_view<CharT> replacement) {
  TRegexEngine<CharT> re;
  if (!re.Compile(pattern, TRegexEngine<CharT>::kDefault)) return std::basic_string<CharT>(text);
  std::basic_string<CharT> out;
  std::size_t copied = 0;  // text before this is in out
  std::size_t pos = 0;
  bool retry = false;
  while (pos <= text.size()) {
    if (!re.Search(text, pos, retry)) {
      // Only a failed retry before the end of the text may go on. A failed normal search means no
      // further match exists, and after a limit hit the rest is left as it is.
      if (!retry || re.LimitHit() || pos >= text.size()) break;
      // Nothing non-empty starts where the empty match was: step one
      // character and search normally again.
      pos += CharLength(text, pos);
      retry = false;
      continue;
    }
    std::size_t b = 0, e = 0;
    re.Group(0, b, e);
    // Without this stop, b - copied would wrap around to a huge length and append text a second
    // time.
    if (b < copied) break;  // a match reaching back before the last one
    out.append(text.substr(copied, b - copied));
    out += re.Expand(text, replacement);
    copied = e;
    pos = e;
    // After an empty match the same position is tried once more for a non-empty one; searching
    // normally there would find the empty match forever.
    retry = (b == e);
  }
  // Reached by every way out of the loop, so the text behind the last replacement is kept even
  // when the search was cut short.
  out.append(text.substr(copied));
  return out;
}

// Looks at the first match only and does not force it to extend: "a|ab" finds "a" in "ab", so the
// result is false although the second branch would cover the text.
template <typename CharT>
bool MatchesWholeWith(TRegexEngine<CharT>& re, std::basic_string_view<CharT> text) {
  if (!re.IsCompiled() || !re.Search(text, 0)) return false;
  std::size_t b = 0, e = 0;
  return re.Group(0, b, e) && b == 0 && e == text.size();
}

}  // namespace

std::string RegExprReplaceAll(std::string_view text, std::string_view pattern,
                              std::string_view replacement) {
  // Only the last byte is looked at, so a pattern ending in an escaped "[" returns the text
  // unchanged too.
  if (!pattern.empty() && pattern.back() == '[') return std::string(text);
  // Text, pattern and replacement must share one width, so a single one that needs UTF-16 converts
  // all three. In the byte engine "." would match each of the two bytes of "é" and replace it
  // twice.
  const bool wide = NeedsWideRegex(pattern) || NeedsWideRegex(replacement) ||
                    HasNonAsciiBytes(text);
  if (!wide) return ReplaceAllIn<char>(text, pattern, replacement);
  const std::u16string t = UTF8ToWide(text), p = UTF8ToWide(pattern),
                       r = UTF8ToWide(replacement);
  return WideToUTF8(ReplaceAllIn<char16_t>(t, p, r));
}

// Compiles the pattern anew on each call; a loop over many texts should keep one TRegexWholeMatch
// instead.
bool RegExprMatchesWhole(std::string_view text, std::string_view pattern) {
  return TRegexWholeMatch(pattern, false).Matches(text);
}

// Copies the pattern and compiles nothing yet, so a bad pattern shows only as Matches returning
// false.
TRegexWholeMatch::TRegexWholeMatch(std::string_view pattern, bool caseless)
    : pattern_(pattern),
      flags_(TRegexBytes::kDefault | (caseless ? TRegexBytes::kCaseless : 0u)),
      wideOnly_(NeedsWideRegex(pattern)) {}
// The engines move together with their tried flags, so the new object does not compile again.
TRegexWholeMatch::TRegexWholeMatch(TRegexWholeMatch&&) noexcept = default;
TRegexWholeMatch& TRegexWholeMatch::operator=(TRegexWholeMatch&&) noexcept = default;
TRegexWholeMatch::~TRegexWholeMatch() = default;

// Changes the object by compiling on demand and by writing match data, so one instance must not
// serve two threads at once.
bool TRegexWholeMatch::Matches(std::string_view text) {
  if (wideOnly_ || HasNonAsciiBytes(text)) {
    // The flag records the attempt, not its success: a pattern that fails is compiled once, not
    // again for every text.
    if (!wideTried_) {
      wideTried_ = true;
      wide_.Compile(UTF8ToWide(pattern_), flags_);
    }
    // The converted text is a temporary that lives until the whole return statement is done, long
    // enough for the view, as only a bool leaves it.
    return MatchesWholeWith(wide_, std::u16string_view(UTF8ToWide(text)));
  }
  if (!bytesTried_) {
    bytesTried_ = true;
    bytes_.Compile(pattern_, flags_);
  }
  return MatchesWholeWith(bytes_, text);
}

}  // namespace qb
