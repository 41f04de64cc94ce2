/*
 * Takes entries out of the list by selection, kind, filter, existence, status or position. Most
 * commands only supply a criterion to RemoveWhere, which judges the whole list first, then has the
 * rows and entries removed together. RemoveAll skips the judging and empties the list in one step.
 * Both paths end in DeletionDone, which restarts reading if needed and then tells the owner.
 */
#include "filelist/filelistremoval.h"

#include <algorithm>

namespace qb {

namespace {

// removedAny false: the running passes still read exactly the list's
// entries and go on (a filter every entry passes, applied at start).
void DeletionDone(TFileListModel& list, bool removedAny = true) {
  if (TFileListReadingPort* reading = list.ReadingPort(); reading && removedAny)
    reading->ReadingAfterDeletion();
  if (list.OnDeletionDone()) list.OnDeletionDone()();
  // Cleared only after the callback, which can therefore still read the collected paths.
  list.ClearRemovedPaths();
}

// The row each entry shows, -1 for none.
std::vector<std::int32_t> RowsOfEntries(const TFileListModel& list) {
  // Entries hidden by the filter or not yet announced to the view keep -1. With filtered indexes
  // {2, 5} and both rows announced, entry 2 gets row 0 and entry 5 gets row 1.
  std::vector<std::int32_t> rows(list.Items().size(), -1);
  const std::int32_t announced = list.AnnouncedRowCount();
  if (list.FilterOn()) {
    const auto shown =
        std::min<std::size_t>(list.FilteredIndexes().size(), static_cast<std::size_t>(announced));
    for (std::size_t r = 0; r < shown; ++r) {
      const std::int32_t e = list.FilteredIndexes()[r];
      if (e >= 0 && static_cast<std::size_t>(e) < rows.size())
        rows[static_cast<std::size_t>(e)] = static_cast<std::int32_t>(r);
    }
  } else {
    for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(announced); ++i)
      rows[i] = static_cast<std::int32_t>(i);
  }
  return rows;
}

// The compaction pass. remove(itemIndex, row) is the criterion, asked
// (with OnDeleteItem) of every entry while the list is whole; then the rows
// of the entries that go are told as a removal and the entries go.
void RemoveWhere(TFileListModel& list,
                 const std::function<bool(std::int32_t itemIndex, std::int32_t row)>& remove,
                 bool clearSelection) {
  if (list.CommandsRefused()) return;
  const std::vector<std::int32_t> rows = RowsOfEntries(list);
  const std::int32_t before = list.GetItemCount();
  // Verdicts are collected by old index before anything goes, so the criterion and the handler see
  // indexes and rows that still fit the list.
  std::vector<bool> goes(static_cast<std::size_t>(before), false);
  std::vector<bool> rowsGone(static_cast<std::size_t>(list.AnnouncedRowCount()), false);
  for (std::int32_t index = 0; index < before; ++index) {
    const auto i = static_cast<std::size_t>(index);
    const TFileListViewItem& item = list.Items()[i];
    bool del = remove(index, rows[i]);
    // Asked only about entries the criterion picked; del is tested again afterwards, so the
    // handler can keep an entry. The row is -1 for an entry without one.
    if (del && list.OnDeleteItem()) list.OnDeleteItem()(rows[i], index, item.ID, del);
    if (!del) continue;
    if (list.Options().CollectFilesRemoved) list.AddRemovedPath(item.FullPath);
    goes[i] = true;
    if (rows[i] >= 0) rowsGone[static_cast<std::size_t>(rows[i])] = true;
  }
  if (clearSelection && list.Sink()) list.Sink()->clearSelection();
  list.RemoveRows(RowRangesOf(rowsGone), [&] {
    list.RemoveEntriesIf([&](std::int32_t index, const TFileListViewItem&) { return goes[static_cast<std::size_t>(index)]; });
  });
  // An unchanged count means nothing went, so the running passes are left alone, yet
  // OnDeletionDone is still called.
  DeletionDone(list, list.GetItemCount() != before);
}

// A row beyond the end of selectedRows counts as not selected, so the vector may be shorter than
// the row count.
bool RowSelected(const std::vector<bool>& selectedRows, std::int32_t row) {
  return row >= 0 && static_cast<std::size_t>(row) < selectedRows.size() &&
         selectedRows[static_cast<std::size_t>(row)];
}

void RemoveSelectedOrNotSelected(TFileListModel& list, const std::vector<bool>& selectedRows,
                                 bool notSelected) {
  if (list.CommandsRefused()) return;
  const std::int32_t rows = list.AnnouncedRowCount();
  // With a handler installed each entry has to be put to it, so the short cuts, which judge none
  // singly, are left out.
  if (!list.OnDeleteItem()) {
    std::int64_t selected = 0;
    for (std::int32_t r = 0; r < rows; ++r) selected += RowSelected(selectedRows, r) ? 1 : 0;
    // The short cuts hold only while every entry has its own row.
    const bool allShown = !list.FilterOn() && rows == list.GetItemCount();
    if (selected == 0 && !notSelected) return;
    // Keeping only the selected rows when none is selected empties the list, provided no entry is
    // hidden.
    if (selected == 0 && allShown) return RemoveAll(list);
    if (allShown && selected == list.GetItemCount()) {
      if (notSelected) return;
      return RemoveAll(list);
    }
  }
  RemoveWhere(
      list,
      [&](std::int32_t, std::int32_t row) {
        // Entries without a row survive both commands. With five entries, two of them shown and
        // one of those selected, RemoveNotSelected takes out one and leaves four.
        return row >= 0 && RowSelected(selectedRows, row) != notSelected;
      },
      true);
}

}  // namespace

void RemoveSelected(TFileListModel& list, const std::vector<bool>& selectedRows) {
  RemoveSelectedOrNotSelected(list, selectedRows, false);
}

void RemoveNotSelected(TFileListModel& list, const std::vector<bool>& selectedRows) {
  RemoveSelectedOrNotSelected(list, selectedRows, true);
}

void RemoveAll(TFileListModel& list) {
  if (list.CommandsRefused()) return;
  const std::int32_t rows = list.AnnouncedRowCount();
  // Ranges include both ends: three announced rows give {0, 2}, and none gives an empty set.
  // Entries without a row go as well.
  list.RemoveRows(rows > 0 ? TRowRanges{{0, rows - 1}} : TRowRanges(),
                  [&] { list.RemoveAllEntries(list.Options().CollectFilesRemoved); });
  DeletionDone(list);
}

// With both flags false nothing goes, though OnDeletionDone is still called.
void RemoveItemsByKind(TFileListModel& list, bool removeFiles, bool removeFolders) {
  RemoveWhere(
      list,
      [&](std::int32_t i, std::int32_t) {
        return list.Items()[static_cast<std::size_t>(i)].IsFolder ? removeFolders : removeFiles;
      },
      false);
}

void RemoveNotMatchingFilter(TFileListModel& list,
                             const std::function<bool(std::int32_t itemIndex)>& matches) {
  RemoveWhere(
      list, [&](std::int32_t i, std::int32_t) { return !matches(i); }, false);
}

void RemoveNonexistent(TFileListModel& list) {
  // Asked in one batch on a worker while the loop turns: an entry on a
  // share that does not answer was not seen missing and stays.
  auto paths = std::make_shared<std::vector<std::string>>();
  // Runs parallel to paths. Both are copies under shared ownership, so the question to the worker
  // does not depend on the list's own storage.
  auto folders = std::make_shared<std::vector<bool>>();
  paths->reserve(list.Items().size());
  for (const TFileListViewItem& item : list.Items()) {
    paths->push_back(item.FullPath);
    folders->push_back(item.IsFolder);
  }
  // Starts as false, so only a definite "not there" answer marks an entry for removal.
  std::vector<bool> missing(paths->size(), false);
  bool complete = true;
  list.AskWithTurn([&](const std::function<bool()>& turn) {
    complete = ExistEach(
        list.FileSystem(), paths, folders,
        [&](std::size_t i, std::optional<bool> exists) { missing[i] = exists.has_value() && !*exists; }, turn);
  });
  // Cancelled: nothing is removed (the answers so far are not all).
  if (!complete) return;
  // The bounds test keeps any entry whose index lies past those that were asked about.
  RemoveWhere(
      list, [&](std::int32_t i, std::int32_t) { return static_cast<std::size_t>(i) < missing.size() && missing[static_cast<std::size_t>(i)]; },
      false);
}

// With sameStatus false the test is reversed: entries with the given status stay and the others
// go.
void RemoveByStatus(TFileListModel& list, std::int32_t status, bool sameStatus) {
  RemoveWhere(
      list,
      [&](std::int32_t i, std::int32_t) {
        return (list.Items()[static_cast<std::size_t>(i)].Status == status) == sameStatus;
      },
      false);
}

void RemoveFrom(TFileListModel& list, std::int32_t firstIndex) {
  // A negative index counts as 0 and selects the whole list. An index at or past the end returns
  // without calling OnDeletionDone; with ten entries, 7 selects the last three.
  if (firstIndex < 0) firstIndex = 0;
  if (firstIndex >= list.GetItemCount()) return;
  RemoveWhere(
      list, [&](std::int32_t i, std::int32_t) { return i >= firstIndex; }, false);
}

}  // namespace qb
