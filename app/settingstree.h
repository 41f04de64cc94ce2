// The columns panel's settings tree: 87 tabs (13 groups of column tabs and
// the table-structure tabs) with every option's control ID, key, default
// and caption, declared once at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "filelist/filelistcolumns.h"

namespace qb {

class TSettingsContainerSprModel;

inline constexpr std::int32_t kSettingsTreeTabCount = 87;
inline constexpr std::int32_t kTabOrderFiles = 82;
inline constexpr std::int32_t kTabOrderColumns = 83;
inline constexpr std::int32_t kTabAdditionalInformation = 84;
inline constexpr std::int32_t kTabGrouping = 85;
inline constexpr std::int32_t kColumnOrderListID = 214;

// One column tab: the column type it activates and its two common options.
struct TColumnTabDecl {
  std::int32_t Tab;
  const char* Section;
  std::int32_t CaptionID;
  const char* Caption;  // the English text of CaptionID, for reading the table
  TFileListViewColumnType ColumnType;
  bool Active;
  std::int32_t HeaderID;
  std::int32_t HeaderTextID;  // the default header follows this text
  std::int32_t AlignID;
  bool AlignRight;
  bool AlsoInactive;  // reports changes while inactive
};

// The 69 column tabs in tab order.
const TColumnTabDecl* ColumnTabDecls(std::int32_t& count);
// The column tab's declaration; null for group and structure tabs.
const TColumnTabDecl* FindColumnTab(std::int32_t tab);

// The default of the date-format boxes of tabs 9 to 11.
inline constexpr const char* kDefaultDateFormat = "dd.mm.yyyy hh:nn:ss";

// Declares the whole tree on SC, in the order the IDs depend on.
void DeclareSettingsTree(TSettingsContainerSprModel& SC);

// The exported columns: the active column tabs in the order of the column
// order list.
TFileListViewColumnTypeIndexRecArr ActiveColumnsInOrder(const TSettingsContainerSprModel& SC);

}  // namespace qb
