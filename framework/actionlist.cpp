/*
 * Turns list text into typed action records and writes single actions back as text, both driven by
 * the registered action types. ParseText splits the text into lines and fields,
 * AddActionFromFields hands the fields out by position as the type's kinds demand, and AddAction
 * fills in the numbers, lists and scope slots. LineFields is the reverse path and has to mirror
 * those positions and defaults exactly. Types must be registered before parsing, because a line
 * whose key is not found becomes a comment or is dropped.
 */
#include "framework/actionlist.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/docini.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "framework/limits.h"

namespace qb {

std::string ActionListEscapeField(std::string_view text) { return IniEscapeValue(text); }
std::string ActionListDecodeField(std::string_view text) { return IniUnescapeValue(text); }

// A text that already has a colon passes unchanged, so "ALL:SELECTED" stays as it is. An empty
// scope becomes ":ALL", which leaves the first slot with empty text.
std::string NormalizeTwoScopes(std::string_view scope) {
  if (scope == "ALL") return "ALL:ALL";
  if (scope == "SELECTED") return "SELECTED:SELECTED";
  std::string s(scope);
  if (s.find(':') == std::string::npos) s += ":ALL";
  return s;
}

// Mixed pairs such as "ALL:SELECTED" must keep both halves, since the short form stands for the
// same word in both slots.
std::string CompactTwoScopes(std::string_view scope) {
  if (scope == "ALL:ALL") return "ALL";
  if (scope == "SELECTED:SELECTED") return "SELECTED";
  return std::string(scope);
}

namespace {

// Numbers written from 1 become indexes from 0.
TIntArray ParseOffsetList(std::string_view text) { return ParseIntList(text, false, false, -1, 0); }

// The slot vectors must already have their final size. The two words are matched exactly, case
// included; other text is read as a list, and its wording is kept beside the numbers.
void FillScopeSlot(TActionListActionRecord& a, std::size_t slot, const std::string& text) {
  if (text == "SELECTED") {
    a.ScopeSelected[slot] = true;
  } else if (text == "ALL") {
    a.ScopeAll[slot] = true;
  } else {
    a.ScopeLists[slot] = ParseOffsetList(text);
    a.ScopeTexts[slot] = text;
  }
}

// Kinds without a numeric form leave all three outputs at their defaults; the caller keeps the raw
// text in any case. Text that is no number gives 0.
void FillParam(TActionListParamKind kind, const std::string& text, std::int32_t& asInt,
               double& asFloat, TIntArray& asList) {
  switch (kind) {
    case 3: asInt = StrToIntDef(text, 0); break;
    case 4: asList = ParseOffsetList(text); break;
    case 5: asFloat = StrToFloatDefAnySep(text, 0.0); break;
    default: break;
  }
}

std::size_t ListNumbers(const TActionListActionRecord& a) {
  std::size_t n = a.Param1List.size() + a.Param2List.size();
  for (const TIntArray& l : a.ScopeLists) n += l.size();
  return n;
}

}  // namespace

// Index 0 is taken here, so the first RegisterCategory call returns 1.
TActionListRec::TActionListRec() { Categories.push_back({}); }

// A ScopeCount set by the caller is overwritten; AddAction sizes its slots by this value.
int TActionListRec::RegisterType(TActionListActionTypeRecord type) {
  switch (type.ScopeKind) {
    case 1:
    case 2: type.ScopeCount = 1; break;
    case 3:
    case 4: type.ScopeCount = 2; break;
    default: type.ScopeCount = 0; break;
  }
  // The index is taken before the push, so it is the new type's position. The key has to be
  // entered before the move below, which may leave type.Key empty.
  const int index = GetTypeCount();
  TypeKeys.Put(type.Key, index);
  Types.push_back(std::move(type));
  return index;
}

int TActionListRec::RegisterCategory(std::int32_t captionTextID, std::int32_t chooserMode) {
  Categories.push_back({captionTextID, chooserMode});
  return static_cast<int>(Categories.size()) - 1;
}

// Replaces all actions and returns false when no line gave one. Lines that cannot be added are
// skipped without a message.
bool TActionListRec::ParseText(std::string_view text, bool decodeLineBreaks) {
  DecodeLineBreaks = decodeLineBreaks;
  Actions.clear();
  TStrArray lines;
  SplitLines(lines, text);
  Actions.reserve(lines.size());
  TStrArray fields;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    fields.clear();
    ExplodeQuoted(fields, line, " ", "\"");
    if (decodeLineBreaks && fields.size() > 1) {
      // Field 0 is the type key, which the writer never escapes, so decoding starts at field 1.
      for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i].find('\\') != std::string::npos) fields[i] = ActionListDecodeField(fields[i]);
      }
    }
    AddActionFromFields(fields);
  }
  return !Actions.empty();
}

// With scope and flag options left out, only bits 0 to 3 can count. A type whose only option is
// alOptTypeFirstOptOmit gives 0 and so has no options field.
bool TActionListRec::TypeHasLetterOptions(int typeIndex) const {
  return ValidType(typeIndex) && CountTypeOptions(Types[typeIndex].Options, true, true) > 0;
}

// Returns the new action's index, or -1 when the line gives no action.
int TActionListRec::AddActionFromFields(const TStrArray& fields) {
  if (fields.empty()) return -1;
  const int typeIndex = FindActionType(fields[0]);
  if (typeIndex < 0) {
    const int comment = FindCommentType();
    if (comment < 0) return -1;
    // Runs of blanks split into empty fields; the comment keeps one blank.
    TStrArray words;
    for (const std::string& f : fields) {
      if (!f.empty()) words.push_back(f);
    }
    // The unknown first word is part of the comment text, so nothing but the spacing of the line
    // is lost.
    return AddAction(comment, Implode(" ", words), "", "", "");
  }
  const TActionListActionTypeRecord& t = Types[typeIndex];
  std::size_t next = 1;
  // A field the type lacks uses up no position, and a line that ends early gives empty text for
  // the rest.
  auto take = [&](bool has) {
    if (!has || next >= fields.size()) return std::string();
    return fields[next++];
  };
  // These four calls must stay separate statements in this order, since each moves the position on
  // and C++ does not fix the order of calls inside an argument list. For one scope, one parameter
  // and letters, the fields after the key in "Key ALL foo -c" become scope "ALL", p1 "foo" and
  // options "-c". Surplus fields are ignored.
  std::string scope = take(t.ScopeKind != 0 && t.ScopeKind != 5);
  std::string p1 = take(t.Param1Kind != 0);
  std::string p2 = take(t.Param2Kind != 0);
  std::string options = take(TypeHasLetterOptions(typeIndex));
  return AddAction(typeIndex, std::move(p1), std::move(p2), std::move(scope), std::move(options));
}

int TActionListRec::AddAction(int typeIndex, std::string param1, std::string param2,
                              std::string scope, std::string options) {
  if (!ValidType(typeIndex)) return -1;
  const TActionListActionTypeRecord& t = Types[typeIndex];
  // Restores a first choice that the line left out. With choices "text" and "regex", the single
  // parameter "foo" is no choice, so it moves to param2 and param1 becomes "text". A single
  // "regex" is a choice and stays where it is.
  if (t.Param1Kind == 6 && t.Param2Kind != 0 && param2.empty() && !t.Choices.empty() &&
      HasAlOpt(t.Options, alOptTypeFirstOptOmit) && FindChoice(typeIndex, param1) < 0) {
    param2 = std::move(param1);
    param1 = t.Choices[0].Value;
  }
  TActionListActionRecord a;
  a.TypeIndex = typeIndex;
  a.TypeCategory = t.CategoryIndex;
  a.Param1 = std::move(param1);
  a.Param2 = std::move(param2);
  FillParam(t.Param1Kind, a.Param1, a.Param1Int, a.Param1Float, a.Param1List);
  FillParam(t.Param2Kind, a.Param2, a.Param2Int, a.Param2Float, a.Param2List);
  a.Scope = std::move(scope);
  // The four vectors get one entry per scope before FillScopeSlot indexes them; types without
  // scopes keep them empty.
  if (t.ScopeCount >= 1) {
    const auto n = static_cast<std::size_t>(t.ScopeCount);
    a.ScopeLists.assign(n, {});
    a.ScopeTexts.assign(n, {});
    a.ScopeAll.assign(n, false);
    a.ScopeSelected.assign(n, false);
    if (n == 1) {
      FillScopeSlot(a, 0, a.Scope);
    } else {
      const std::string normal = NormalizeTwoScopes(a.Scope);
      // NormalizeTwoScopes guarantees a colon, so the search cannot fail. "3 : SELECTED" puts the
      // list from "3" into slot 0 and sets the selected flag of slot 1.
      const std::size_t colon = normal.find(':');
      FillScopeSlot(a, 0, Trim(std::string_view(normal).substr(0, colon)));
      FillScopeSlot(a, 1, Trim(std::string_view(normal).substr(colon + 1)));
    }
  }
  // The bits must be read before the text is moved away.
  a.OptionBits = OptionsFromText(options);
  a.Options = std::move(options);
  // An action whose numbers do not fit into what the list has left is not
  // added, like a line that gives no action: every action read holds the
  // whole lists its line asks for, whatever came before.
  if (Actions.empty()) listNumbers_ = 0;
  const std::size_t numbers = ListNumbers(a);
  // Capping listNumbers_ at the limit keeps the unsigned subtraction from wrapping round to a huge
  // allowance. With one number left, an action holding one is accepted and an action holding two
  // is refused.
  if (numbers > limits::kMaxActionListNumbers - std::min(listNumbers_, limits::kMaxActionListNumbers))
    return -1;
  listNumbers_ += numbers;
  Actions.push_back(std::move(a));
  return GetActionCount() - 1;
}

// Letters count wherever they stand, and the dash or unknown letters are ignored: "-cw" gives 1 +
// 8 = 9.
std::int32_t TActionListRec::OptionsFromText(std::string_view options) {
  std::int32_t bits = 0;
  for (int i = 0; i <= 3; ++i) {
    if (options.find(OptionLetter(i)) != std::string_view::npos) bits |= 1 << i;
  }
  return bits;
}

// Scope and flag options have no letter; '\0' tells callers that the option cannot be written in
// an options field.
char TActionListRec::OptionLetter(std::int32_t optionType) {
  switch (optionType) {
    case alOptTypeCase: return 'c';
    case alOptTypeRegex: return 'r';
    case alOptTypeMatchAll: return 'a';
    case alOptTypeRepeat: return 'w';
    default: return '\0';
  }
}

TActionListOptionTypeArr TActionListRec::GetLetterOptionTypes() {
  return {alOptTypeCase, alOptTypeRegex, alOptTypeMatchAll, alOptTypeRepeat};
}

int TActionListRec::FindActionType(std::string_view key) const { return TypeKeys.GetValue(key, -1); }

std::string TActionListRec::GetActionTypeKey(int actionIndex) const {
  if (actionIndex < 0 || actionIndex >= GetActionCount()) return {};
  const int t = Actions[actionIndex].TypeIndex;
  return ValidType(t) ? Types[t].Key : std::string();
}

// Bits 4 to 7 concern scopes and bits 8 to 10 are flags. A set with bits 0, 4 and 8 counts 3, or 1
// with both groups left out.
int TActionListRec::CountTypeOptions(TActionListOptionSet set, bool withoutScopeOptions,
                                     bool withoutFlagOptions) {
  int count = 0;
  for (int bit = 0; bit <= 10; ++bit) {
    if ((set & (1u << bit)) == 0) continue;
    if (withoutScopeOptions && bit >= 4 && bit <= 7) continue;
    if (withoutFlagOptions && bit >= 8) continue;
    ++count;
  }
  return count;
}

// The match is exact, and the first of equal values wins. An invalid type also gives -1, so
// callers may index Types after any other result.
int TActionListRec::FindChoice(int typeIndex, std::string_view value) const {
  if (!ValidType(typeIndex)) return -1;
  const auto& choices = Types[typeIndex].Choices;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].Value == value) return static_cast<int>(i);
  }
  return -1;
}

// Both outputs are reset first, so they hold defaults when the value is no choice.
bool TActionListRec::GetChoiceLayout(int typeIndex, std::string_view value,
                                     std::int32_t& param2LabelTextID,
                                     std::int32_t& visibleParams) const {
  param2LabelTextID = -1;
  visibleParams = 0;
  const int c = FindChoice(typeIndex, value);
  if (c < 0) return false;
  param2LabelTextID = Types[typeIndex].Choices[c].Param2LabelTextID;
  visibleParams = Types[typeIndex].Choices[c].VisibleParams;
  return true;
}

bool TActionListRec::ChoiceUsesParam2(int typeIndex, std::string_view value) const {
  const int c = FindChoice(typeIndex, value);
  if (c < 0) return false;
  switch (Types[typeIndex].Choices[c].VisibleParams) {
    // 0 leaves the decision to the type itself, while the other values override it for this
    // choice.
    case 0: return Types[typeIndex].Param2Kind != 0;
    case 1: return false;
    default: return true;
  }
}

// The first registered type of kind 5 takes all lines with unknown keys; without one,
// AddActionFromFields drops them.
int TActionListRec::FindCommentType() const {
  for (int i = 0; i < GetTypeCount(); ++i) {
    if (Types[i].ScopeKind == 5) return i;
  }
  return -1;
}

TStrArray TActionListRec::LineFields(int typeIndex, std::string_view scope,
                                     std::string_view param1, std::string_view param2,
                                     std::string_view options) const {
  TStrArray fields;
  if (!ValidType(typeIndex)) return fields;
  const TActionListActionTypeRecord& t = Types[typeIndex];
  std::string p1(param1);
  std::string p2(param2);
  bool hasP2 = t.Param2Kind != 0;
  // The first choice is left out only where the reader puts it back: the
  // second parameter then stands in the first place, so it must be the
  // last field and no choice itself.
  if (t.Param1Kind == 6 && t.Param2Kind != 0 && !t.Choices.empty() &&
      HasAlOpt(t.Options, alOptTypeFirstOptOmit) && p1 == t.Choices[0].Value && !p2.empty() &&
      options.empty() && FindChoice(typeIndex, p2) < 0) {
    // For first choice "text" and p2 "foo" the line is just "Key foo", and AddAction puts "text"
    // back. Options have to be empty here, because the reader would take them for the second
    // parameter.
    p1 = std::move(p2);
    p2.clear();
    hasP2 = false;
  }
  fields.push_back(t.Key);
  // Fields are read by position: an empty one is written as "" wherever a
  // later field follows, and left out only at the end.
  if (t.ScopeKind != 0 && t.ScopeKind != 5) fields.emplace_back(scope);
  // With scope "ALL", an empty p1 and p2 "x", the empty field stays to hold its place; if p2 is
  // empty too, only the key and "ALL" remain.
  if (t.Param1Kind != 0) fields.push_back(p1);
  if (hasP2) fields.push_back(p2);
  if (!options.empty()) fields.emplace_back(options);
  while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

std::string TActionListRec::LineText(int typeIndex, std::string_view scope,
                                     std::string_view param1, std::string_view param2,
                                     std::string_view options) const {
  // Separator and quote must match those ParseText gives to ExplodeQuoted.
  return ImplodeQuoted(' ', '"', true, LineFields(typeIndex, scope, param1, param2, options));
}

std::string TActionListRec::EscapedLineText(int typeIndex, std::string_view scope,
                                            std::string_view param1, std::string_view param2,
                                            std::string_view options) const {
  // The escaped strings are temporaries that live until the whole call ends, so the views passed
  // on stay valid.
  return LineText(typeIndex, ActionListEscapeField(scope), ActionListEscapeField(param1),
                  ActionListEscapeField(param2), ActionListEscapeField(options));
}

std::string GetActionListFolder(bool portable, std::string_view folderName) {
  std::string base;
  if (portable) {
    base = GetProgramFolder();
  } else {
    const char* data = std::getenv("XDG_DATA_HOME");
    // The variable counts only as an absolute path; unset, empty or relative values fall through
    // to HOME.
    if (data != nullptr && data[0] == '/') {
      base = data;
    } else {
      const char* home = std::getenv("HOME");
      // An empty result means that no folder could be determined, so callers must test for it
      // before adding a file name.
      if (home == nullptr || home[0] != '/') return {};
      base = std::string(home) + "/.local/share";
    }
    if (base.back() != '/') base += '/';
    base += "Halvcrest/Quillbox/";
  }
  // The test for empty comes first because back() on an empty string is undefined.
  if (!base.empty() && base.back() != '/') base += '/';
  base.append(folderName);
  base += '/';
  return base;
}

std::string LoadActionListFile(const std::string& fileName) { return LoadTextFile(fileName); }

bool SaveActionListFile(const std::string& fileName, std::string_view text) {
  try {
    // 65001 is the code page number of UTF-8. A FileError becomes false, while other exceptions
    // still reach the caller.
    return SaveTextFile(text, fileName, 65001, false, false);
  } catch (const FileError&) {
    return false;
  }
}

}  // namespace qb
