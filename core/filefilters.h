// The extension and name filters that a folder search and the file list
// apply to every file. Both are plain objects with public fields, owned by
// the finder or the list; neither is for use by two threads at once (the
// name filter's compiled expression keeps its match data).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/basic.h"
#include "core/hashtable.h"
#include "core/regex.h"

namespace qb {

// Allowed extensions: the user's current list and a general list of what is
// allowed at all (empty: no restriction). Items are normalised when parsed:
// trimmed, lower-cased, every "." removed ("*.Doc" becomes "*doc").
// Extensions are compared without regard to case: Matches folds its
// argument, so callers may pass "JPG" or "jpg".
class TFileExtensionFilterObj {
 public:
  static constexpr std::uint32_t kSetBuckets = 117;

  // Both texts are parsed (general first) and kept for Reset.
  TFileExtensionFilterObj(std::string_view currentExtensions = {},
                          std::string_view generalExtensions = {});
  TFileExtensionFilterObj(const TFileExtensionFilterObj&) = delete;
  TFileExtensionFilterObj& operator=(const TFileExtensionFilterObj&) = delete;

  bool AllowAllExtensions = true;   // both lists empty
  bool HasGeneralList = false;
  bool GeneralHasWildcards = false;  // some general item holds "*" or "?"
  bool CurrentHasWildcards = false;
  TStrArray CurrentExtensions;
  TStrArray GeneralExtensions;
  // The current items, or the general ones while the current list is empty.
  TStrIntHashTable EffectiveSet{kSetBuckets};
  TStrIntHashTable GeneralSet{kSetBuckets};
  std::string InitialCurrentText;
  std::string InitialGeneralText;
  std::string AllFilesCaption = "All Files";
  std::string DocumentsCaption = "Documents";
  std::string FilesCaption = "Files";
  std::string FontsCaption = "Fonts";
  std::string ImagesCaption = "Images";
  std::string TextFilesCaption = "Text Files";

  // Empties both lists, parses general then current (current items must be
  // in the new general list when there is one), refreshes the sets.
  void SetExtensions(std::string_view current, std::string_view general);
  // Replaces the current list only, checked against the present general list.
  void SetCurrentExtensions(std::string_view text);
  // Appends the parts of text split at delimiter unchanged (no trimming,
  // case or dot handling, no general check) and sets AllowAllExtensions
  // when the current list is empty. The sets and flags are not refreshed
  // until the next parsing call (SetExtensions, Assign, Reset): the
  // command line's raw form, normalised when the filter is copied.
  void AddCurrentExtensions(std::string_view text, std::string_view delimiter, bool clear);
  // Parses the source's lists joined with ",": the copy is normalised even
  // when the source's lists are raw. Initial texts and captions stay.
  void Assign(const TFileExtensionFilterObj& source);
  void Reset();

  // extension without its dot, in any case. useGeneralList: test against
  // the general list only; otherwise against the current list (or the
  // general items while the current list is empty, wildcards then unused).
  bool Matches(std::string_view extension, bool useGeneralList) const;

  // A file-open dialog's filter from the general list: one entry per file
  // type met ("Images (*.jpg;*.png)|*.jpg;*.png"), then "All Files|*.*"
  // when every extension is allowed; entries joined with "|".
  std::string GetDialogFilter() const;
  std::string GetGeneralExtensionsAsStr(std::string_view separator) const;
  std::string GetCurrentExtensionsAsStr(std::string_view separator) const;

 private:
  void ParseExtensions(std::string_view text, TStrArray& list, bool isGeneral);
  void UpdateSets();
};

// Tests a file's name, without its folder and its last extension, against
// a plain text (contained), a wildcard mask ("*", "?") or a regular
// expression that must match the whole name with its first match.
class TFileNameFilterObj {
 public:
  TFileNameFilterObj(std::string_view pattern = {}, bool useRegex = false, bool matchCase = true);
  ~TFileNameFilterObj();
  TFileNameFilterObj(const TFileNameFilterObj&) = delete;
  TFileNameFilterObj& operator=(const TFileNameFilterObj&) = delete;

  bool AllowAllNames = true;  // empty pattern
  std::string Pattern;
  std::string PatternLower;  // Unicode lower case
  std::string InitialPattern;
  bool UseRegex = false;
  bool InitialUseRegex = false;
  bool MatchCase = true;
  // The compiled expression (UTF-16, caseless by flag unless MatchCase);
  // present while UseRegex is on with a pattern that compiled in SetFilter.
  std::unique_ptr<TRegexWide> Regex;

  void SetInitialFilter(std::string_view pattern, bool useRegex, bool matchCase);
  // Takes the three values; compiles the pattern when useRegex. A pattern
  // that does not compile switches UseRegex off: it then works as a mask or
  // a plain text.
  void SetFilter(std::string_view pattern, bool useRegex, bool matchCase);
  // False for an empty or faulty pattern (Regex then cleared, UseRegex off).
  bool CompileRegex(std::string_view pattern);
  void Assign(const TFileNameFilterObj& source);
  // Back to the initial pattern and regex flag; MatchCase stays.
  void Reset();

  // fileName may carry a folder. A regular expression whose match limit is
  // hit counts as no match.
  bool Matches(std::string_view fileName);

 private:
  // The same expression for ASCII names on bytes (no conversion); absent
  // when the pattern needs the wide engine or does not compile as bytes.
  std::unique_ptr<TRegexBytes> byteRegex_;
  std::u16string wideName_;  // reused conversion buffer
};

}  // namespace qb
