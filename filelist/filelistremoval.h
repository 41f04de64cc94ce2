// Removing entries. Every removal runs over the entries (never over screen
// rows, so nothing past the row count is lost), asks OnDeleteItem per
// entry, compacts the item array in one pass, collects the removed paths
// when asked to, tells the views which rows went (their other rows keep
// their selection and the current row) and ends with the
// deletion completion: ReadingAfterDeletion, OnDeletionDone, then
// RemovedPaths emptied. Refused while a folder search runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "filelist/filelistmodel.h"

namespace qb {

// selectedRows: the view's selection, one flag per row (missing rows count
// as not selected). Only entries a row shows are candidates: under the
// filter view the hidden entries stay in both forms. Both clear the
// selection.
void RemoveSelected(TFileListModel& list, const std::vector<bool>& selectedRows);
void RemoveNotSelected(TFileListModel& list, const std::vector<bool>& selectedRows);
// No OnDeleteItem.
void RemoveAll(TFileListModel& list);
void RemoveItemsByKind(TFileListModel& list, bool removeFiles, bool removeFolders);
// Removes the entries for which matches (the list's extension and name
// filters) is false.
void RemoveNotMatchingFilter(TFileListModel& list,
                             const std::function<bool(std::int32_t itemIndex)>& matches);
// Entries whose file or folder is gone (through the list's file system).
void RemoveNonexistent(TFileListModel& list);
// sameStatus: removes the entries with that status; else the others.
void RemoveByStatus(TFileListModel& list, std::int32_t status, bool sameStatus);
// The tail from firstIndex on (the file limit's cut), with the events of
// every removal.
void RemoveFrom(TFileListModel& list, std::int32_t firstIndex);

}  // namespace qb
