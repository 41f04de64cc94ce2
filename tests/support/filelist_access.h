// The doors into a list that tests, benchmarks and the gallery use to set
// one up directly, past the adding steps and the reading controller:
// entries appended as given, a folder search stood in for, a reading
// switch set without the reading it starts.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"
#include "filelist/filelistmodel.h"
#include "filelist/reading/filelistreading.h"

namespace qb::test {

class FileListModelAccess {
 public:
  // The reading controller's threads, which the window reaches only through
  // the controller's own calls.
  static TFileListReaderThreads& Threads(TFileListReadingOut& reading) { return *reading.threads_; }

  static std::int32_t AppendEntry(TFileListModel& list, TFileListViewItem item) {
    return list.entries_.Append(std::move(item));
  }
  // The new entry lasts until entries are reordered or removed.
  static TFileListViewItem& AppendEntryPath(TFileListModel& list, std::string path) {
    return list.entries_.AppendPath(std::move(path));
  }
  static void ReserveEntries(TFileListModel& list, std::size_t count) {
    list.entries_.Reserve(count);
  }
  static void ChangeEachEntry(TFileListModel& list,
                              const std::function<void(TFileListViewItem&)>& change) {
    list.entries_.ChangeEach(change);
  }
  // The list refuses its commands as while a search runs.
  static void SetSearchingFolder(TFileListModel& list, bool searching) {
    list.searchingFolder_ = searching;
  }
  // The switch alone, as a loaded window has it before anything is read.
  static void SetReadOutSwitch(TFileListModel& list, TFileListViewReadOut category, bool on) {
    if (on)
      list.readOut_ |= category;
    else
      list.readOut_ &= ~static_cast<std::uint32_t>(category);
  }

  // The ports and events the program sets up once, or never, replaced.
  static void SetFileSystem(TFileListModel& list, TFileListViewFileSystem* fileSystem) {
    list.fileSystem_ = fileSystem;
  }
  static void SetReaders(TFileListModel& list, TFileListViewReaders* readers) {
    list.readers_ = readers;
  }
  // The clock that times a run of adds' turns; empty: steady_clock.
  static void SetAddingClock(TFileListModel& list,
                             std::function<std::chrono::steady_clock::time_point()> clock) {
    list.addingClock_ = std::move(clock);
  }
  static void SetOnCanAdd(TFileListModel& list, TCanAddEvent handler) {
    list.onCanAdd_ = std::move(handler);
  }
  static void SetOnDeleteItem(TFileListModel& list, TDeleteItemEvent handler) {
    list.onDeleteItem_ = std::move(handler);
  }
  // Takes effect at the next count of the rows.
  static void SetFilterConditions(TFileListModel& list, TFileListViewFilterArray conditions) {
    list.filterConditions_ = std::move(conditions);
  }
  // The program fills no custom column; these tests do.
  static void SetCustomColumnCounts(TFileListModel& list, std::int32_t strCount,
                                    std::int32_t intCount) {
    list.customStrColumnCount_ = strCount;
    list.customIntColumnCount_ = intCount;
  }

  // Column-info indexes in header order, as given, without a rebuild.
  static void SetVisibleColumnIndexes(TFileListModel& list, TIntArray infoIndexes) {
    list.visibleColumns_ = std::move(infoIndexes);
  }
  // The columns of these types (custom index 0), in this order.
  static void SetVisibleColumnTypes(TFileListModel& list, const TFileListViewColumnTypeArr& types) {
    TFileListViewColumnTypeIndexRecArr columns;
    for (TFileListViewColumnType t : types) columns.push_back({t, 0});
    list.SetVisibleColumns(columns);
  }
  // The selectable columns by header position, with their visibility: the
  // current counterpart of GetDefaultColumnLayout.
  static TFileListViewColumnVisInfoArray GetColumnLayout(const TFileListModel& list) {
    const TFileListViewColumnInfos& infos = list.ColumnInfos();
    std::vector<std::int32_t> byPosition(infos.size(), -1);
    for (std::size_t i = 0; i < infos.size(); ++i) {
      const TFileListViewColumnInfo& info = infos[i];
      if (info.Selectable && info.Position >= 0 &&
          static_cast<std::size_t>(info.Position) < byPosition.size())
        byPosition[static_cast<std::size_t>(info.Position)] = static_cast<std::int32_t>(i);
    }
    TFileListViewColumnVisInfoArray out;
    for (std::int32_t i : byPosition)
      if (i >= 0) out.push_back({i, infos[static_cast<std::size_t>(i)].Visible});
    return out;
  }

  // A folder search as AddFolder runs it, with recursion and finish given.
  static void SearchFolder(TFileListModel& list, const std::string& folder, bool recursive,
                           bool finish) {
    list.SearchFolder(folder, recursive, finish);
  }

  // The progress window of the search under way, or of the open adding
  // bracket; null when none.
  static TFileListViewSearchProgress* SearchProgress(const TFileListModel& list) {
    return list.searchProgress_.get();
  }
  static const std::string& SearchBaseDir(const TFileListModel& list) {
    return list.searchBaseDir_;
  }
  // Empty for an entry that names none.
  static std::string GetBaseDir(const TFileListModel& list, const TFileListViewItem& item) {
    const TStrArray& dirs = list.entries_.BaseDirs();
    if (item.BaseDirIndex < 0 || static_cast<std::size_t>(item.BaseDirIndex) >= dirs.size())
      return std::string();
    return dirs[static_cast<std::size_t>(item.BaseDirIndex)];
  }
};

// The entries' full paths and names in the list's order (a list model or
// its entries).
template <class List>
std::vector<std::string> EntryPaths(const List& list) {
  std::vector<std::string> out;
  for (const auto& item : list.Items()) out.push_back(item.FullPath);
  return out;
}
template <class List>
std::vector<std::string> EntryNames(const List& list) {
  std::vector<std::string> out;
  for (const auto& item : list.Items()) out.emplace_back(item.Name());
  return out;
}

}  // namespace qb::test
