// The list's settings in an INI section (search and filter options, the
// column order and widths), the stored names of the column types, and the
// two conversions the main window uses for grouped output.
#pragma once

#include <cstdint>
#include <string>

#include "core/docini.h"
#include "filelist/filelistcolumns.h"

namespace qb {

class TFileListModel;

// The file list as the settings object reaches it (registered kind 1).
// Declared here, below the framework, so that the list can implement it.
class TSettingsFileList {
 public:
  virtual ~TSettingsFileList() = default;
  virtual void SaveSettings(TDocINI& ini, const std::string& section, bool withColumnWidths,
                            bool onlyChanged) = 0;
  virtual void LoadSettings(const TDocINI& ini, const std::string& section,
                            bool defaultsIfMissing) = 0;
  virtual void ResetSettings() = 0;
  virtual void SetLanguage() = 0;
};

// "name", "ext", ...; the custom types append their number ("str3");
// "unknown" for flvColMax and anything out of range.
std::string ColumnTypeToColumnID(TFileListViewColumnType columnType, std::int32_t customNumber);
// Exact and case-sensitive. A custom ID needs an integer text after its
// prefix (IsIntegerText). Otherwise flvColNone, 0 and false.
bool ColumnIDToColumnType(const std::string& id, TFileListViewColumnType& columnType,
                          std::int32_t& customNumber);

// Writes the nine option keys, "columns" (with AllowColumnCustomization)
// and "columnwidths" (with withColumnWidths); onlyChanged leaves out the
// options at their defaults.
void SaveListSettings(TFileListModel& list, TDocINI& ini, const std::string& section,
                      bool withColumnWidths, bool onlyChanged);
// A missing key gives the default with useDefaults, else keeps the value.
// Stored orders are outside input: only IDs of offered columns the list
// already has are taken (no column is ever created from a file). A value
// not taken whole (a switch that is neither "1" nor "0", a search folder
// that is not there, a column piece that names no column) is marked
// refused in ini.
void LoadListSettings(TFileListModel& list, const TDocINI& ini, const std::string& section,
                      bool useDefaults);
// Options, filters, widths and (with AllowColumnCustomization) the default
// column set; LastFolder stays.
void ResetListSettings(TFileListModel& list);

// Empties GroupingColumns and appends the type of each accepted ID; the
// no-value marker (one character of code 0) and unknown IDs are skipped.
// Returns the number appended minus 1.
std::int32_t SetGroupingColumns(TFileListModel& list, const std::string& id1,
                                const std::string& id2, const std::string& id3);
// 1 and 2 stay, everything else is 0.
std::int32_t IntToGroupOrder(std::int64_t number);
// Appends and returns the new element's position.
std::int32_t AppendColumnType(TFileListViewColumnTypeArr& types, TFileListViewColumnType columnType);

}  // namespace qb
