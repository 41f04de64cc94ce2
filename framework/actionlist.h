// Action lists: a registry of action types that the host program fills, the
// actions parsed from a list text, and the text form in which lists are
// shown, copied, stored and saved as "*.al" files (UTF-8 without BOM, one
// action per CR LF line, fields separated by blanks, quoted when needed).
// Headless; the list views and dialogs live in framework/qt/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"
#include "core/hashtable.h"

namespace qb {

// The ordinal is the bit number in an option set.
enum TActionListOptionType : std::int32_t {
  alOptTypeCase = 0,
  alOptTypeRegex = 1,
  alOptTypeMatchAll = 2,
  alOptTypeRepeat = 3,
  alOptTypeScopeAll1 = 4,
  alOptTypeScopeAll2 = 5,
  alOptTypeScopeSelected1 = 6,
  alOptTypeScopeSelected2 = 7,
  alOptTypeFirstOptOmit = 8,
  alOptTypeParam1CanBeEmptyString = 9,
  alOptTypeParam2CanBeEmptyString = 10,
};
using TActionListOptionTypeArr = std::vector<TActionListOptionType>;
using TActionListOptionSet = std::uint32_t;
constexpr TActionListOptionSet AlOpt(TActionListOptionType t) { return 1u << t; }
constexpr bool HasAlOpt(TActionListOptionSet set, TActionListOptionType t) {
  return (set & AlOpt(t)) != 0;
}

// 0 no scope field, 1/2 one scope, 3/4 two scopes, 5 comment.
using TActionListScopeKind = std::int32_t;
// 0 none, 1 line, 2 multi-line, 3 integer, 4 integer list, 5 number, 6 choice.
using TActionListParamKind = std::int32_t;

// The literal comment caption of a scope cell; the "Comment" text ID.
inline constexpr int kActionListCommentTextID = 714;

struct TActionListCategoryRecord {
  std::int32_t CaptionTextID = -1;
  std::int32_t ChooserMode = 1;  // 1 combo box, else radio buttons
};

struct TActionListChoiceRecord {
  std::int32_t ParamNo = 1;
  std::string Value;
  std::string DisplayText;
  std::int32_t CaptionTextID = -1;
  std::int32_t VisibleParams = 0;  // 0 as is, 1 param 1, 2 params, 3 params + options
  std::int32_t Param2LabelTextID = -1;
};

struct TActionListActionTypeRecord {
  std::string Key;
  std::int32_t CategoryIndex = 0;
  std::int32_t ScopeCount = 0;
  TActionListScopeKind ScopeKind = 0;
  TActionListParamKind Param1Kind = 0;
  TActionListParamKind Param2Kind = 0;
  std::vector<TActionListChoiceRecord> Choices;
  bool Swappable = false;
  TActionListOptionSet Options = 0;
  std::int32_t LayoutOrder = 0;  // 0 params, options, scopes; 1 scopes first
  std::int32_t CaptionTextID = -1;
  std::int32_t Param1LabelTextID = -1;
  std::int32_t Param2LabelTextID = -1;
  std::int32_t Scope1LabelTextID = -1;
  std::int32_t Scope1AllTextID = -1;
  std::int32_t Scope1SelectedTextID = -1;
  std::int32_t Scope2LabelTextID = -1;
  std::int32_t Scope2AllTextID = -1;
  std::int32_t Scope2SelectedTextID = -1;
};

struct TActionListActionRecord {
  std::int32_t TypeIndex = -1;
  std::int32_t TypeCategory = 0;
  std::string Param1;
  std::string Param2;
  std::int32_t Param1Int = 0;
  std::int32_t Param2Int = 0;
  double Param1Float = 0.0;
  double Param2Float = 0.0;
  TIntArray Param1List;
  TIntArray Param2List;
  std::string Scope;
  TIntArray2D ScopeLists;
  TStrArray ScopeTexts;
  TBooleanArray ScopeAll;
  TBooleanArray ScopeSelected;
  std::string Options;
  std::int32_t OptionBits = 0;  // c 1, r 2, a 4, w 8
};
using TActionListActionRecordArr = std::vector<TActionListActionRecord>;

// Reversible escaping of line breaks inside a field (see IniEscapeValue):
// text written by the older one-way rule reads back as before wherever
// that rule was unambiguous.
std::string ActionListEscapeField(std::string_view text);
std::string ActionListDecodeField(std::string_view text);

// Two-scope normalisation: "ALL" -> "ALL:ALL", "SELECTED" ->
// "SELECTED:SELECTED", no ":" -> ":ALL" appended.
std::string NormalizeTwoScopes(std::string_view scope);
// The writer's reverse: "ALL:ALL" -> "ALL", "SELECTED:SELECTED" -> "SELECTED".
std::string CompactTwoScopes(std::string_view scope);

struct TActionListRec {
  TActionListActionRecordArr Actions;
  std::vector<TActionListActionTypeRecord> Types;
  TStrIntHashTable TypeKeys{263};
  std::vector<TActionListCategoryRecord> Categories;  // index 0 is "none"
  bool DecodeLineBreaks = false;

  TActionListRec();

  // Appends the type, enters its key and keeps ScopeCount in step with
  // ScopeKind (1 slot for kinds 1 and 2, 2 for 3 and 4, none otherwise).
  int RegisterType(TActionListActionTypeRecord type);
  // Categories are addressed from 1; returns the new index.
  int RegisterCategory(std::int32_t captionTextID, std::int32_t chooserMode);

  bool ParseText(std::string_view text, bool decodeLineBreaks);
  int AddAction(int typeIndex, std::string param1, std::string param2, std::string scope,
                std::string options);
  int AddActionFromFields(const TStrArray& fields);
  static std::int32_t OptionsFromText(std::string_view options);
  static char OptionLetter(std::int32_t optionType);
  static TActionListOptionTypeArr GetLetterOptionTypes();
  int FindActionType(std::string_view key) const;
  std::string GetActionTypeKey(int actionIndex) const;
  static int CountTypeOptions(TActionListOptionSet set, bool withoutScopeOptions,
                              bool withoutFlagOptions);
  int FindChoice(int typeIndex, std::string_view value) const;
  bool GetChoiceLayout(int typeIndex, std::string_view value, std::int32_t& param2LabelTextID,
                       std::int32_t& visibleParams) const;
  bool ChoiceUsesParam2(int typeIndex, std::string_view value) const;
  int FindCommentType() const;
  int GetActionCount() const { return static_cast<int>(Actions.size()); }
  int GetTypeCount() const { return static_cast<int>(Types.size()); }
  void ClearActions() { Actions.clear(); }

  bool ValidType(int typeIndex) const { return typeIndex >= 0 && typeIndex < GetTypeCount(); }
  bool TypeHasLetterOptions(int typeIndex) const;

  // The writer: the fields of one action line of the type, parameters taken
  // as given (already in their escaped form). Fields are read back by
  // position, so an empty one is written as "" wherever a later field
  // follows and left out only at the end; the first choice is left out only
  // where the reader restores it. ParseText of the line gives the action back.
  TStrArray LineFields(int typeIndex, std::string_view scope, std::string_view param1,
                       std::string_view param2, std::string_view options) const;
  std::string LineText(int typeIndex, std::string_view scope, std::string_view param1,
                       std::string_view param2, std::string_view options) const;
  // The line for ParseText with decodeLineBreaks: the fields as that reads
  // them, every one written escaped.
  std::string EscapedLineText(int typeIndex, std::string_view scope, std::string_view param1,
                              std::string_view param2, std::string_view options) const;

 private:
  // Numbers the lists of Actions hold, against limits::kMaxActionListNumbers;
  // starts again whenever Actions is empty.
  std::size_t listNumbers_ = 0;
};

// The list folder: "<program folder>/actionlists/" in portable use, else
// $XDG_DATA_HOME/Halvcrest/Quillbox/actionlists/ (~/.local/share when unset
// or not absolute). With a trailing "/"; not created.
std::string GetActionListFolder(bool portable, std::string_view folderName = "actionlists");

// List files: the text as stored (UTF-8 without BOM); empty when missing.
std::string LoadActionListFile(const std::string& fileName);
bool SaveActionListFile(const std::string& fileName, std::string_view text);

}  // namespace qb
