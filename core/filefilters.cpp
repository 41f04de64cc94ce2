/*
 * Decides by extension or by name whether a file passes a filter. The extension filter parses its
 * texts into a general and a current list, from which UpdateSets derives the sets and flags that
 * Matches reads. The name filter takes its pattern as a regular expression, a wildcard pattern or
 * plain text; SetFilter prepares these forms and Matches picks one in that order. Both keep their
 * initial texts so that Reset can go back to them.
 */
#include "core/filefilters.h"

#include "core/filetypes.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "core/utf8.h"

namespace qb {

namespace {

bool HasWildcards(const TStrArray& list) {
  for (const std::string& s : list)
    if (s.find_first_of("*?") != std::string::npos) return true;
  return false;
}

// Most extensions are lower-case ASCII already: fold only when needed.
bool NeedsFolding(std::string_view s) {
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 || (b >= 'A' && b <= 'Z')) return true;
  }
  return false;
}

}  // namespace

// ---- TFileExtensionFilterObj -----------------------------------------------------------

TFileExtensionFilterObj::TFileExtensionFilterObj(std::string_view currentExtensions,
                                                 std::string_view generalExtensions)
    : InitialCurrentText(currentExtensions), InitialGeneralText(generalExtensions) {
  SetExtensions(currentExtensions, generalExtensions);
}

// Appends to list, which the callers clear first. ".JPG; png,," gives "jpg" and "png": case and
// dots go, and empty parts are skipped.
void TFileExtensionFilterObj::ParseExtensions(std::string_view text, TStrArray& list,
                                              bool isGeneral) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return;
  TStrArray parts;
  ExplodeByChars(parts, TCharSet{',', ';'}, trimmed);
  for (const std::string& part : parts) {
    std::string item = utf8::LowerCase(Trim(part));
    std::erase(item, '.');
    // Trimmed again: a dot may have hidden a blank or control character at
    // an edge (". \t.x", "\xFF\r."), which the next parse of the joined list
    // would trim, so the saved filter changed on every load and save.
    item = Trim(item);
    if (item.empty()) continue;
    // A non-empty general list limits the current one: with "jpg,png" as general, "png,txt" leaves
    // only "png". If nothing is left, UpdateSets falls back to the whole general list.
    if (!isGeneral && !GeneralExtensions.empty() &&
        FindInStrArray(item, true, false, false, GeneralExtensions) < 0)
      continue;
    list.push_back(std::move(item));
  }
}

void TFileExtensionFilterObj::UpdateSets() {
  EffectiveSet.Clear();
  GeneralSet.Clear();
  const TStrArray& effective = CurrentExtensions.empty() ? GeneralExtensions : CurrentExtensions;
  for (const std::string& e : effective) EffectiveSet.Put(e, 1);
  for (const std::string& e : GeneralExtensions) GeneralSet.Put(e, 1);
  AllowAllExtensions = CurrentExtensions.empty() && GeneralExtensions.empty();
  HasGeneralList = !GeneralExtensions.empty();
  GeneralHasWildcards = HasWildcards(GeneralExtensions);
  CurrentHasWildcards = HasWildcards(CurrentExtensions);
}

void TFileExtensionFilterObj::SetExtensions(std::string_view current, std::string_view general) {
  CurrentExtensions.clear();
  GeneralExtensions.clear();
  // The general list has to be complete before the current text is parsed, because ParseExtensions
  // checks current entries against it.
  ParseExtensions(general, GeneralExtensions, true);
  ParseExtensions(current, CurrentExtensions, false);
  UpdateSets();
}

void TFileExtensionFilterObj::SetCurrentExtensions(std::string_view text) {
  CurrentExtensions.clear();
  ParseExtensions(text, CurrentExtensions, false);
  UpdateSets();
}

void TFileExtensionFilterObj::AddCurrentExtensions(std::string_view text,
                                                   std::string_view delimiter, bool clear) {
  if (clear) CurrentExtensions.clear();
  Explode(CurrentExtensions, delimiter, text);
  AllowAllExtensions = CurrentExtensions.empty();
}

void TFileExtensionFilterObj::Assign(const TFileExtensionFilterObj& source) {
  // Copy the texts first: source may be this filter.
  const std::string current = source.GetCurrentExtensionsAsStr(",");
  const std::string general = source.GetGeneralExtensionsAsStr(",");
  // Only the lists are taken over: Reset still goes back to this filter's own initial texts. The
  // comma is one of the separators ParseExtensions splits at.
  SetExtensions(current, general);
}

void TFileExtensionFilterObj::Reset() { SetExtensions(InitialCurrentText, InitialGeneralText); }

// Expects the extension without its dot, since parsed entries have none. With "jpg,png" as general
// and "png" as current list, "JPG" passes when useGeneralList is set and fails otherwise.
bool TFileExtensionFilterObj::Matches(std::string_view extension, bool useGeneralList) const {
  if (AllowAllExtensions) return true;
  // One case rule at the boundary: the sets hold lower case, callers pass
  // either case.
  std::string folded;
  if (NeedsFolding(extension)) {
    // folded is declared outside this block because extension goes on pointing into it until the
    // end.
    folded = utf8::LowerCase(extension);
    extension = folded;
  }
  if (useGeneralList) {
    if (!HasGeneralList) return true;
    // The set answers exact entries at once; the list is walked only if some entry holds a
    // wildcard.
    if (GeneralSet.Contains(extension)) return true;
    return GeneralHasWildcards && FindWildcardInStrArray(extension, false, true, GeneralExtensions) >= 0;
  }
  if (EffectiveSet.Contains(extension)) return true;
  return CurrentHasWildcards && FindWildcardInStrArray(extension, false, true, CurrentExtensions) >= 0;
}

std::string TFileExtensionFilterObj::GetDialogFilter() const {
  std::string out;
  for (const TFileExtensionFileTypeRec& group : GroupExtensionsByFileType(GeneralExtensions)) {
    const std::string* caption = &FilesCaption;  // also audio, video and websites
    switch (group.FileType) {
      case ftText: caption = &TextFilesCaption; break;
      case ftImage: caption = &ImagesCaption; break;
      case ftDocument: caption = &DocumentsCaption; break;
      case ftFont: caption = &FontsCaption; break;
      default: break;
    }
    if (!out.empty()) out += '|';
    out += BuildDialogFilterEntry(*caption, group.Extensions);
  }
  if (AllowAllExtensions) {
    if (!out.empty()) out += '|';
    out += AllFilesCaption + "|*.*";
  }
  return out;
}

std::string TFileExtensionFilterObj::GetGeneralExtensionsAsStr(std::string_view separator) const {
  return Implode(separator, GeneralExtensions);
}

std::string TFileExtensionFilterObj::GetCurrentExtensionsAsStr(std::string_view separator) const {
  return Implode(separator, CurrentExtensions);
}

// ---- TFileNameFilterObj ----------------------------------------------------------------

TFileNameFilterObj::TFileNameFilterObj(std::string_view pattern, bool useRegex, bool matchCase) {
  SetInitialFilter(pattern, useRegex, matchCase);
}

TFileNameFilterObj::~TFileNameFilterObj() = default;

void TFileNameFilterObj::SetInitialFilter(std::string_view pattern, bool useRegex,
                                          bool matchCase) {
  SetFilter(pattern, useRegex, matchCase);
  InitialPattern = std::string(pattern);
  // The flag is kept as requested, not as UseRegex, which CompileRegex clears when the pattern
  // fails to compile.
  InitialUseRegex = useRegex;
}

void TFileNameFilterObj::SetFilter(std::string_view pattern, bool useRegex, bool matchCase) {
  // pattern may be one of this filter's own fields (Reset, Assign to self).
  std::string text(pattern);
  AllowAllNames = text.empty();
  PatternLower = utf8::LowerCase(text);
  Pattern = std::move(text);
  UseRegex = useRegex;
  MatchCase = matchCase;
  if (UseRegex && !Pattern.empty()) {
    CompileRegex(Pattern);
  } else {
    Regex.reset();
    byteRegex_.reset();
  }
}

bool TFileNameFilterObj::CompileRegex(std::string_view pattern) {
  Regex.reset();
  byteRegex_.reset();
  if (pattern.empty()) return false;
  // Caseless by the engine's flag: lower-casing the pattern would turn \D
  // into \d.
  const unsigned flags = TRegexWide::kDefault | (MatchCase ? 0u : TRegexWide::kCaseless);
  auto wide = std::make_unique<TRegexWide>();
  if (!wide->Compile(UTF8ToWide(pattern), flags)) {
    // Matches then treats the pattern as wildcard or plain text, so "a(", which does not compile,
    // finds names containing "a(".
    UseRegex = false;
    return false;
  }
  Regex = std::move(wide);
  if (!NeedsWideRegex(pattern)) {
    auto bytes = std::make_unique<TRegexBytes>();
    // The byte form is an extra: if it does not compile, byteRegex_ stays empty and names run on
    // the UTF-16 form, which has compiled already.
    if (bytes->Compile(pattern, flags)) byteRegex_ = std::move(bytes);
  }
  return true;
}

void TFileNameFilterObj::Assign(const TFileNameFilterObj& source) {
  SetFilter(source.Pattern, source.UseRegex, source.MatchCase);
}

// MatchCase is passed as it stands now, as no initial value of it is stored.
void TFileNameFilterObj::Reset() { SetFilter(InitialPattern, InitialUseRegex, MatchCase); }

bool TFileNameFilterObj::Matches(std::string_view fileName) {
  if (AllowAllNames) return true;
  // The pattern is held against the name without its extension, so the plain text "txt" does not
  // find "a.txt".
  const std::string name = GetFileNameWithoutExt(fileName);
  if (UseRegex && Regex) {
    // These receive the span of group 0, the matched text, which has to cover the entire name.
    // "ab+" accepts "abbb" (4 of 4 characters) but not "xabb", where the match spans 3 of 4.
    std::size_t b = 0, e = 0;
    // An ASCII name matches the same on bytes as on UTF-16; anything else
    // runs on UTF-16 so that "." is a whole character.
    if (byteRegex_ && !HasNonAsciiBytes(name))
      return byteRegex_->Search(name, 0) && byteRegex_->Group(0, b, e) && e - b == name.size();
    // The converted name is kept in a member, so calls on one object must not run at the same
    // time.
    wideName_ = UTF8ToWide(name);
    return Regex->Search(wideName_, 0) && Regex->Group(0, b, e) && e - b == wideName_.size();
  }
  // Without * or ? the pattern may stand anywhere in the name: "rep" finds "report" and, when case
  // is ignored, "MyReport".
  const bool hasWildcards = Pattern.find_first_of("*?") != std::string::npos;
  if (MatchCase) {
    if (hasWildcards) return MatchesWildcard(name, Pattern, false);
    return name.find(Pattern) != std::string::npos;
  }
  const std::string lower = utf8::LowerCase(name);
  if (hasWildcards) return MatchesWildcard(lower, PatternLower, false);
  return lower.find(PatternLower) != std::string::npos;
}

}  // namespace qb
