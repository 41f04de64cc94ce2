// Sorting the file list by one column: a key per entry computed once, a
// stable index sort over the keys and one permutation of the entries. The
// view learns of it as a reorder of the same rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filelist/filelistcelltexts.h"
#include "filelist/filelistmodel.h"

namespace qb {

enum class TFileListSortKeyKind { kText, kInteger, kFloat };

// One key per entry, in entry order; only the vector of Kind is filled.
// Texts compare byte by byte (code-point order), NaN is stored as the
// missing value 0, so every key set has a strict weak order.
struct TFileListSortKeys {
  TFileListSortKeyKind Kind = TFileListSortKeyKind::kInteger;
  std::vector<std::string> Texts;
  std::vector<std::int64_t> Integers;
  std::vector<double> Floats;
};

// The keys of every entry for the column. False for flvColNone and for a
// custom text or number column outside the list's custom column counts (a
// settings profile can name any): such a column is no sort key.
// fetchDynamic answers the dynamic column (once per entry, with its
// position before the sort); without it every key is "?".
// progress is told every few thousand entries; false from it stops the
// computation (false returned, keys incomplete).
using TFileListSortProgress = std::function<bool(std::int64_t done, std::int64_t total)>;
bool ComputeSortKeys(const TFileListModel& list, TFileListViewColumnType column,
                     std::int32_t customIndex, const TFetchDynamicColumnContent& fetchDynamic,
                     TFileListSortKeys& keys, const TFileListSortProgress& progress = {});

// The entry order the sort gives: order[k] is the entry that goes to
// position k. Equal keys keep their relative order in both directions.
std::vector<std::int32_t> SortedOrder(const TFileListSortKeys& keys, bool descending);

// Sorts every entry (also those the filter view hides) by the column; the
// filter view's rows follow. Nothing, and no OnSortingDone, for fewer than
// two entries, flvColNone, a refused custom column, or while a folder
// search runs. Through the list's RunLongWork when set: the keys, the
// order and then the records' moving run aside when it gives a way to (the
// dynamic column's keys, which the window answers, in slices, the order on
// a second thread, the records in slices while the event loop turns); a
// cancel before they move, or entries added or removed meanwhile, leave the
// order as it was (no OnSortingDone).
void Sort(TFileListModel& list, TFileListViewColumnType column, std::int32_t customIndex,
          bool descending, const TFetchDynamicColumnContent& fetchDynamic = {});
inline void SortAscending(TFileListModel& list, TFileListViewColumnType column,
                          std::int32_t customIndex) {
  Sort(list, column, customIndex, false);
}
inline void SortDescending(TFileListModel& list, TFileListViewColumnType column,
                           std::int32_t customIndex) {
  Sort(list, column, customIndex, true);
}

// Sorts by AutoSortColumn (custom column 0) in AutoSortOrder; nothing when
// no column is set. The end of adding and of reading call it.
void AutoSort(TFileListModel& list, const TFetchDynamicColumnContent& fetchDynamic = {});

}  // namespace qb
