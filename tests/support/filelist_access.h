// The doors into a list that tests, benchmarks and the gallery use to set
// one up directly, past the adding steps and the reading controller:
// entries appended as given, a folder search stood in for, a reading
// switch set without the reading it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "filelist/filelistcolumns.h"
#include "filelist/filelistitems.h"
#include "filelist/filelistmodel.h"

namespace qb::test {

class FileListModelAccess {
 public:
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
};

}  // namespace qb::test
