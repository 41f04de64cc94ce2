/*
 * Turns a list's filters, search options, column order and column widths into keys of one INI
 * section, reads them back, and sets them to defaults. Column layouts and widths are stored as
 * "ID=number" pieces joined by "|", so the two functions that map a column type to its ID and back
 * have to stay inverse to each other. Loading changes the model step by step: filters and options
 * first, then the column layout, then the widths, and a header rebuild last, only if a layout or
 * width piece was accepted. Pieces that can't be used are skipped and the key is marked refused,
 * while the good pieces of the same value still count.
 */
#include "filelist/filelistsettings.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/basic.h"
#include "filelist/filelistmodel.h"
#include "filelist/limits.h"

namespace qb {

namespace {

// Saving and loading share these key names; changing one orphans the values already stored under
// it.
constexpr const char* kFilterName = "filter_name";
constexpr const char* kFilterMatchCase = "filter_name_matchcase";
constexpr const char* kFilterRegex = "filter_name_regex";
constexpr const char* kFilterExtension = "filter_extension";
constexpr const char* kSubDirectories = "subdirectories";
constexpr const char* kHiddenFiles = "hiddenfiles";
constexpr const char* kFilterSingleFiles = "filtersinglefiles";
constexpr const char* kInitialDir = "initialdir_search";
constexpr const char* kOnlyTextFiles = "onlytextfiles";
constexpr const char* kColumns = "columns";
constexpr const char* kColumnWidths = "columnwidths";

// A custom type covers several columns, so it takes a number beside the type to name one of them.
bool IsCustomType(TFileListViewColumnType t) {
  return t == flvColCustomStr || t == flvColCustomInt || t == flvColCustomDynamicContent;
}

// The integer of an integer text; false for anything else.
bool ParseInt(std::string_view text, std::int32_t& value) {
  if (!IsIntegerText(text)) return false;
  const char* first = text.data();
  // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here.
  if (*first == '+') ++first;
  // A number too large for 32 bits, such as 3000000000, gives an error code, hence false, and
  // value keeps what it had.
  return std::from_chars(first, text.data() + text.size(), value).ec == std::errc();
}

// "ID=integer" -> the column info it names (never created) and the number.
bool ParsePiece(TFileListModel& list, std::string_view piece, std::int32_t& infoIndex,
                std::int32_t& value) {
  // "name=1" splits into the ID "name" and the value 1. Use the outputs only after true: value may
  // already be set when the ID turns out to be unknown.
  const std::size_t eq = piece.find('=');
  if (eq == std::string_view::npos) return false;
  if (!ParseInt(piece.substr(eq + 1), value)) return false;
  TFileListViewColumnType type = flvColNone;
  std::int32_t number = 0;
  if (!ColumnIDToColumnType(std::string(piece.substr(0, eq)), type, number)) return false;
  // The last argument false keeps the lookup from creating a column, so indexes and the size of
  // ColumnInfos() stay valid for callers that hold them.
  infoIndex = list.FindColumnInfo(type, number, false);
  return infoIndex >= 0;
}

TStrArray SplitPieces(const std::string& text) {
  TStrArray pieces;
  Explode(pieces, "|", text);
  return pieces;
}

}  // namespace

std::string ColumnTypeToColumnID(TFileListViewColumnType columnType, std::int32_t customNumber) {
  // The range check comes before the catalogue lookup, which is then only asked for types below
  // flvColMax.
  if (columnType < flvColNone || columnType >= flvColMax) return "unknown";
  std::string id = ColumnCatalogueRow(columnType).IDText;
  if (IsCustomType(columnType)) id += std::to_string(customNumber);
  return id;
}

bool ColumnIDToColumnType(const std::string& id, TFileListViewColumnType& columnType,
                          std::int32_t& customNumber) {
  columnType = flvColNone;
  customNumber = 0;
  for (const TFileListViewColumnCatalogueRow& row : kFileListViewColumnCatalogue) {
    // Custom rows are left to the prefix code below, since their ID is complete only with a
    // number; a bare "str" therefore ends in false.
    if (row.Type == flvColMax || IsCustomType(row.Type)) continue;
    if (id == row.IDText) {
      columnType = row.Type;
      return true;
    }
  }
  if (id.size() <= 3) return false;
  const std::string prefix = id.substr(0, 3);
  TFileListViewColumnType t = flvColNone;
  if (prefix == "str") t = flvColCustomStr;
  else if (prefix == "int") t = flvColCustomInt;
  else if (prefix == "dyn") t = flvColCustomDynamicContent;
  else return false;
  // "str3" gives flvColCustomStr and 3. Both outputs are set only once the number has parsed, so a
  // failure leaves flvColNone and 0.
  std::int32_t n = 0;
  if (!ParseInt(std::string_view(id).substr(3), n)) return false;
  columnType = t;
  customNumber = n;
  return true;
}

void SaveListSettings(TFileListModel& list, TDocINI& ini, const std::string& section,
                      bool withColumnWidths, bool onlyChanged) {
  const TFileNameFilterObj& name = list.FileNameFilter();
  const std::string extensions = list.FileExtensionFilter().GetCurrentExtensionsAsStr(",");
  // The changed argument says whether the value differs from its default; it matters only under
  // onlyChanged.
  auto text = [&](const char* key, const std::string& value, bool changed) {
    if (!onlyChanged || changed) ini.WriteString(section, key, value);
  };
  auto flag = [&](const char* key, bool value, bool changed) {
    if (!onlyChanged || changed) ini.WriteBool(section, key, value);
  };
  text(kFilterName, name.Pattern, !name.Pattern.empty());
  // MatchCase and SearchSubDirectories default to true, so here false is the changed state. These
  // defaults must agree with those in LoadListSettings: a key left out under onlyChanged comes
  // back as the default only when loading with useDefaults, otherwise the list keeps its current
  // value.
  flag(kFilterMatchCase, name.MatchCase, !name.MatchCase);
  flag(kFilterRegex, name.UseRegex, name.UseRegex);
  text(kFilterExtension, extensions, !extensions.empty());
  flag(kSubDirectories, list.Options().SearchSubDirectories, !list.Options().SearchSubDirectories);
  flag(kHiddenFiles, list.Options().AddHiddenFiles, list.Options().AddHiddenFiles);
  flag(kFilterSingleFiles, list.Options().ApplyFilterForSingleFiles,
       list.Options().ApplyFilterForSingleFiles);
  text(kInitialDir, list.LastFolderToStore(), !list.LastFolderToStore().empty());
  if (list.Options().ShowFilterOptOnlyTextFiles)
    flag(kOnlyTextFiles, list.Options().AddOnlyTextFiles,
         list.Options().AddOnlyTextFiles != list.Options().AddOnlyTextFilesDefault);

  if (list.Options().AllowColumnCustomization) {
    // The pieces below read info.Visible, so the flags are brought up to date first.
    list.MarkVisibleColumns();
    TStrArray pieces;
    for (std::int32_t i : list.ColumnOrder()) {
      if (i < 0 || static_cast<std::size_t>(i) >= list.ColumnInfos().size()) continue;
      const TFileListViewColumnInfo& info = list.ColumnInfos()[static_cast<std::size_t>(i)];
      pieces.push_back(ColumnTypeToColumnID(info.ColumnType, info.CustomIndex) +
                       (info.Visible ? "=1" : "=0"));
    }
    if (!pieces.empty()) ini.WriteString(section, kColumns, Implode("|", pieces));
  }

  if (withColumnWidths) {
    std::vector<std::int32_t> headerWidths;
    for (const TFileListViewHeaderColumn& c : list.HeaderColumns()) headerWidths.push_back(c.Width);
    // The header's current widths go into the column infos before the loop below compares them
    // with the defaults.
    list.StoreColumnWidths(headerWidths);
    TStrArray pieces;
    for (const TFileListViewColumnInfo& info : list.ColumnInfos())
      if (info.Width != info.DefaultWidth)
        pieces.push_back(ColumnTypeToColumnID(info.ColumnType, info.CustomIndex) + "=" +
                         std::to_string(info.Width));
    // With every width at its default nothing is written, and a value already under the key is
    // left alone.
    if (!pieces.empty()) ini.WriteString(section, kColumnWidths, Implode("|", pieces));
  }
}

void LoadListSettings(TFileListModel& list, const TDocINI& ini, const std::string& section,
                      bool useDefaults) {
  // The fallback for a missing key: the default with useDefaults, else the value the list has now.
  auto readBool = [&](const char* key, bool current, bool byDefault) {
    return ini.ReadBool(section, key, useDefaults ? byDefault : current);
  };
  auto readText = [&](const char* key, const std::string& current) {
    return ini.ReadString(section, key, useDefaults ? std::string() : current);
  };
  TFileNameFilterObj& name = list.MutableFileNameFilter();
  // All four filter values are read before either filter is changed, because the fallbacks come
  // from the filters themselves.
  const std::string extensions =
      readText(kFilterExtension, list.FileExtensionFilter().GetCurrentExtensionsAsStr(","));
  const std::string pattern = readText(kFilterName, name.Pattern);
  const bool regex = readBool(kFilterRegex, name.UseRegex, false);
  const bool matchCase = readBool(kFilterMatchCase, name.MatchCase, true);
  name.SetFilter(pattern, regex, matchCase);
  list.MutableFileExtensionFilter().SetCurrentExtensions(extensions);

  list.MutableOptions().SearchSubDirectories =
      readBool(kSubDirectories, list.MutableOptions().SearchSubDirectories, true);
  list.MutableOptions().AddHiddenFiles =
      readBool(kHiddenFiles, list.MutableOptions().AddHiddenFiles, false);
  list.MutableOptions().ApplyFilterForSingleFiles =
      readBool(kFilterSingleFiles, list.Options().ApplyFilterForSingleFiles, false);

  std::string folder;
  // Three cases besides a usable path: an empty stored value changes nothing, a relative one is
  // refused, and a missing key clears the folder only under useDefaults.
  if (ini.TryReadString(section, kInitialDir, folder)) {
    // Relative, it would name another folder at each start. Whether an
    // absolute one exists is asked on a worker, and it is taken then.
    if (!folder.empty() && folder.front() != '/') {
      ini.MarkRefused(section, kInitialDir);
    } else if (!folder.empty()) {
      list.ProposeLastFolder(folder);
    }
  } else if (useDefaults) {
    list.SetLastFolder(std::string());
  }

  if (list.Options().ShowFilterOptOnlyTextFiles)
    list.MutableOptions().AddOnlyTextFiles = readBool(
        kOnlyTextFiles, list.Options().AddOnlyTextFiles, list.Options().AddOnlyTextFilesDefault);

  bool columnsTaken = false;
  std::string columns;
  if (list.Options().AllowColumnCustomization && ini.TryReadString(section, kColumns, columns) &&
      !columns.empty()) {
    TFileListViewColumnVisInfoArray layout;
    // One flag per column info, set when a piece names it. "name=1|ext=0|name=1" gives name shown
    // and ext hidden; the third piece is a duplicate and marks the key refused.
    std::vector<bool> taken(list.ColumnInfos().size(), false);
    bool everyPieceTaken = true;
    for (const std::string& piece : SplitPieces(columns)) {
      std::int32_t info = -1, value = 0;
      // A hand-edited value naming a column twice would show it twice.
      if (!ParsePiece(list, piece, info, value) ||
          !list.ColumnInfos()[static_cast<std::size_t>(info)].Selectable ||
          taken[static_cast<std::size_t>(info)]) {
        everyPieceTaken = false;
        continue;
      }
      taken[static_cast<std::size_t>(info)] = true;
      // Only 1 means visible; any other integer hides the column without being refused.
      layout.push_back({info, value == 1});
    }
    if (!everyPieceTaken) ini.MarkRefused(section, kColumns);
    // Must be taken before the next loop, which fills layout even when no piece was accepted.
    columnsTaken = !layout.empty();
    // Selectable columns the value doesn't mention, such as ones added since it was stored, go to
    // the end with their present visibility.
    for (std::size_t i = 0; i < list.ColumnInfos().size(); ++i)
      if (list.ColumnInfos()[i].Selectable && !taken[i])
        layout.push_back({static_cast<std::int32_t>(i), list.ColumnInfos()[i].Visible});
    list.ApplyColumnLayout(false, true, layout);
  }

  bool widthSet = false;
  std::string widths;
  if (ini.TryReadString(section, kColumnWidths, widths) && !widths.empty()) {
    for (const std::string& piece : SplitPieces(widths)) {
      std::int32_t info = -1, value = 0;
      if (!ParsePiece(list, piece, info, value)) {
        ini.MarkRefused(section, kColumnWidths);
        continue;
      }
      list.ChangeColumnInfo(info, [value](TFileListViewColumnInfo& column) {
        // A width outside the limits is pulled to the nearest one and still counts as taken.
        column.Width = std::clamp(value, limits::kMinColumnWidth, limits::kMaxColumnWidth);
      });
      widthSet = true;
    }
  }

  // The rebuild waits until both the layout and the widths are in place; accepted columns take
  // precedence, so at most one of the two calls runs.
  if (columnsTaken) list.RebuildHeader(true, true, true);
  else if (widthSet) list.RebuildHeader(false, true, false);
}

void ResetListSettings(TFileListModel& list) {
  list.MutableOptions().SearchSubDirectories = true;
  list.MutableOptions().AddHiddenFiles = false;
  list.MutableOptions().ApplyFilterForSingleFiles = false;
  list.MutableOptions().AddOnlyTextFiles = list.MutableOptions().AddOnlyTextFilesDefault;
  list.MutableOptions().SaveBaseDir = false;
  list.ClearSearchBaseDir();
  list.MutableFileExtensionFilter().Reset();
  TFileNameFilterObj& name = list.MutableFileNameFilter();
  // Pattern and regex switch return to the list's own initial values, not to empty and false as a
  // load with useDefaults would give.
  name.SetFilter(name.InitialPattern, name.InitialUseRegex, true);

  // Widths are reset before the layout is applied; without column customization a changed width
  // needs its own header rebuild.
  const bool widthChanged = list.ResetColumnWidths();
  if (list.Options().AllowColumnCustomization) {
    list.ApplyColumnLayout(true, true, list.GetDefaultColumnLayout());
  } else if (widthChanged) {
    list.RebuildHeader(false, true, false);
  }
}

std::int32_t SetGroupingColumns(TFileListModel& list, const std::string& id1,
                                const std::string& id2, const std::string& id3) {
  list.MutableOptions().GroupingColumns.clear();
  for (const std::string* id : {&id1, &id2, &id3}) {
    if (id->size() == 1 && (*id)[0] == '\0') continue;
    TFileListViewColumnType type = flvColNone;
    std::int32_t number = 0;
    // Only the type is kept, the custom number is dropped. IDs are taken in argument order, and a
    // repeated ID is appended again.
    if (ColumnIDToColumnType(*id, type, number))
      AppendColumnType(list.MutableOptions().GroupingColumns, type);
  }
  // Two accepted IDs give 1, none gives -1.
  return static_cast<std::int32_t>(list.Options().GroupingColumns.size()) - 1;
}

std::int32_t IntToGroupOrder(std::int64_t number) {
  // Compared in 64 bits before narrowing: 4294967297 gives 0, whereas a cast made first would turn
  // it into 1.
  return number == 1 || number == 2 ? static_cast<std::int32_t>(number) : 0;
}

std::int32_t AppendColumnType(TFileListViewColumnTypeArr& types, TFileListViewColumnType columnType) {
  types.push_back(columnType);
  return static_cast<std::int32_t>(types.size()) - 1;
}

}  // namespace qb
