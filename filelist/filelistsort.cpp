#include "filelist/filelistsort.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <numeric>
#include <utility>

#include "core/utf8.h"
#include "filelist/columnvalues.h"
#include "filelist/filelistfilter.h"

namespace qb {

namespace {

// Every 4096 entries: the progress of the key computation, the first half
// of a sort's work. The loop may turn inside it: entries added or removed
// there end the computation.
bool Told(const TFileListSortProgress& progress, const TFileListModel& list, std::size_t i, std::size_t n) {
  if (!progress || i % 4096 != 0) return true;
  return progress(static_cast<std::int64_t>(i), 2 * static_cast<std::int64_t>(n)) && list.Items().size() == n;
}

template <class Key>
void SortIndexes(std::vector<std::int32_t>& order, const std::vector<Key>& keys, bool descending) {
  const Key* k = keys.data();
  if (descending)
    std::stable_sort(order.begin(), order.end(),
                     [k](std::int32_t a, std::int32_t b) { return k[b] < k[a]; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [k](std::int32_t a, std::int32_t b) { return k[a] < k[b]; });
}

}  // namespace

bool ComputeSortKeys(const TFileListModel& list, TFileListViewColumnType column,
                     std::int32_t customIndex, const TFetchDynamicColumnContent& fetchDynamic,
                     TFileListSortKeys& keys, const TFileListSortProgress& progress) {
  if (column <= flvColNone || column >= flvColMax) return false;
  if (column == flvColCustomStr && (customIndex < 0 || customIndex >= list.CustomStrColumnCount()))
    return false;
  if (column == flvColCustomInt && (customIndex < 0 || customIndex >= list.CustomIntColumnCount()))
    return false;
  const std::size_t n = list.Items().size();
  keys = TFileListSortKeys();
  const TColumnProperties& p = ColumnProperties(column);
  const TFetchDynamicColumnContent* fetch = fetchDynamic ? &fetchDynamic : nullptr;
  auto valueOf = [&](std::size_t i) {
    return ColumnValue(list, static_cast<std::int32_t>(i), column, customIndex, fetch);
  };
  switch (p.Sort) {
    case TColumnSortKind::kText: {
      keys.Kind = TFileListSortKeyKind::kText;
      // Filled as it grows: the pages of a million keys, touched at once,
      // would hold the window before the first turn of the loop.
      keys.Texts.reserve(n);
      // The list's own text, missing values first as "".
      const TColumnTextOptions options = ListTextOptions(list, SystemFormatSettings());
      for (std::size_t i = 0; i < n; ++i) {
        if (!Told(progress, list, i, n)) return false;
        TColumnValue v = valueOf(i);
        if (v.Kind == TColumnValueKind::kNone) {
          keys.Texts.emplace_back();
          continue;
        }
        std::string key = p.KeyIsValueText ? std::string(v.Text())
                                           : FormatColumnValue(column, std::move(v), options);
        keys.Texts.push_back(p.FoldCase ? utf8::UpperCase(key) : std::move(key));
      }
      break;
    }
    case TColumnSortKind::kReal:
      keys.Kind = TFileListSortKeyKind::kFloat;
      keys.Floats.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        if (!Told(progress, list, i, n)) return false;
        const TColumnValue v = valueOf(i);
        // A reader's 0/0 counts as missing: NaN has no place in an order.
        keys.Floats.push_back(v.Kind == TColumnValueKind::kNone || std::isnan(v.Real) ? 0 : v.Real);
      }
      break;
    case TColumnSortKind::kInteger:
      keys.Kind = TFileListSortKeyKind::kInteger;
      keys.Integers.reserve(n);
      for (std::size_t i = 0; i < n; ++i) {
        if (!Told(progress, list, i, n)) return false;
        const TColumnValue v = valueOf(i);
        keys.Integers.push_back(v.Kind == TColumnValueKind::kNone ? p.MissingKey : v.Integer);
      }
      break;
    case TColumnSortKind::kOrder:
      // Every key equal: the stable sort keeps the order in both directions.
      keys.Kind = TFileListSortKeyKind::kInteger;
      keys.Integers.assign(n, 0);
      break;
  }
  return true;
}

std::vector<std::int32_t> SortedOrder(const TFileListSortKeys& keys, bool descending) {
  const std::size_t n = keys.Kind == TFileListSortKeyKind::kText    ? keys.Texts.size()
                        : keys.Kind == TFileListSortKeyKind::kFloat ? keys.Floats.size()
                                                                    : keys.Integers.size();
  std::vector<std::int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  switch (keys.Kind) {
    case TFileListSortKeyKind::kText: SortIndexes(order, keys.Texts, descending); break;
    case TFileListSortKeyKind::kFloat: SortIndexes(order, keys.Floats, descending); break;
    case TFileListSortKeyKind::kInteger: SortIndexes(order, keys.Integers, descending); break;
  }
  return order;
}

namespace {

void SortWith(TFileListModel& list, TFileListViewColumnType column, std::int32_t customIndex,
              bool descending, const TFetchDynamicColumnContent& fetchDynamic,
              const TFileListSortProgress& progress, const TRunAside& aside) {
  if (list.Items().size() < 2 || list.CommandsRefused()) return;
  const std::size_t count = list.Items().size();
  const std::uint64_t epoch = list.Entries().Epoch();
  // The loop turns inside progress: whatever changed the entries then
  // makes the keys stale.
  auto unchanged = [&] { return list.Items().size() == count && list.Entries().Epoch() == epoch && !list.CommandsRefused(); };
  TFileListSortKeys keys;
  std::vector<std::int32_t> order;
  std::vector<std::int32_t> newPosition;  // by old index
  // The keys, the order, its inverse and the keys' freeing read the list
  // and nothing else: aside, the window's thread asleep, unless a key asks
  // the window (the dynamic column).
  const auto orderKeys = [&] {
    order = SortedOrder(keys, descending);
    keys = TFileListSortKeys();
    newPosition = TFileListEntries::InverseOrder(order);
  };
  // The dynamic column's keys are the window's answers: never aside.
  const bool goesAside = aside && column != flvColCustomDynamicContent;
  if (goesAside) {
    const bool ordered = aside([&](const TLongWorkProgress& told) {
      if (!ComputeSortKeys(list, column, customIndex, {}, keys, told)) return false;
      orderKeys();
      return told(static_cast<std::int64_t>(count), 2 * static_cast<std::int64_t>(count));
    });
    if (!ordered || !unchanged()) return;
  } else if (!ComputeSortKeys(list, column, customIndex, fetchDynamic, keys, progress) || !unchanged()) {
    return;
  } else if (progress) {
    // Only the keys are read there, never the list: off the window's
    // thread, fresh pages of the maps included.
    auto future = std::async(std::launch::async, orderKeys);
    // Told at least once, however soon the sort ends: a cancel given in
    // this half is always seen.
    bool stop = false;
    do {
      if (!stop && !progress(static_cast<std::int64_t>(count), 2 * static_cast<std::int64_t>(count))) stop = true;
    } while (future.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready);
    future.get();
    if (stop || !unchanged()) return;
  } else {
    orderKeys();
  }
  const auto n = static_cast<std::int32_t>(order.size());
  // The window's loop turns while the records move (a million take longer
  // than a turn may wait): the view and the reader hand-overs leave the
  // entries alone until they are in place, and a Cancel now comes too late.
  auto permute = [&] {
    if (goesAside) {
      // Aside, the window asleep: nothing reads or changes the entries
      // until the end of the move (Moving(); the hand-overs wait for the
      // sort, commands for long work).
      if (!list.BeginEntriesMove(order, newPosition)) {
        newPosition.clear();
        return;
      }
      struct End {
        TFileListModel& list;
        ~End() { list.EndEntriesMove(); }
      } end{list};
      bool moved = false;
      aside([&](const TLongWorkProgress& told) {
        moved = true;
        list.MoveEntries(order, newPosition, [&](std::size_t m) {
          told(static_cast<std::int64_t>(count + m), 2 * static_cast<std::int64_t>(count));
        });
        return true;
      });
      // A job given after a Cancel does not start: the records move here.
      if (!moved) list.MoveEntries(order, newPosition);
      return;
    }
    std::function<void(std::size_t)> step;
    if (progress)
      step = [&](std::size_t moved) { progress(static_cast<std::int64_t>(count + moved), 2 * static_cast<std::int64_t>(count)); };
    if (!list.ReorderEntries(order, step, &newPosition)) newPosition.clear();
  };

  // The rows are the same set after the sort only when every row the view
  // knows is current; otherwise (entries not yet announced) a reset.
  const std::int32_t rows = list.AnnouncedRowCount();
  const TIntArray oldFiltered = list.FilteredIndexes();
  bool sameRows = rows == n;
  if (list.FilterOn()) {
    ComputeFilteredIndexes(list);
    sameRows = list.FilteredIndexes() == oldFiltered &&
               static_cast<std::int32_t>(oldFiltered.size()) == rows;
    list.SetFilteredIndexes(oldFiltered);  // the view still shows the old rows
  }
  if (!sameRows) {
    list.ResetRows(permute);
  } else {
    if (list.Sink()) list.Sink()->rowsAboutToReorder();
    permute();
    // A refused order moved nothing.
    if (newPosition.size() != order.size()) {
      newPosition.resize(order.size());
      std::iota(newPosition.begin(), newPosition.end(), 0);
    }
    if (!list.FilterOn()) {
      // Every row is an entry: the rows' new places are the entries'.
      if (list.Sink()) list.Sink()->rowsReordered(newPosition);
    } else {
      ComputeFilteredIndexes(list);
      std::vector<std::int32_t> rowOfEntry(static_cast<std::size_t>(n), -1);
      for (std::size_t r = 0; r < list.FilteredIndexes().size(); ++r)
        rowOfEntry[static_cast<std::size_t>(list.FilteredIndexes()[r])] = static_cast<std::int32_t>(r);
      std::vector<std::int32_t> oldRowToNewRow(static_cast<std::size_t>(rows), -1);
      for (std::int32_t r = 0; r < rows; ++r)
        oldRowToNewRow[static_cast<std::size_t>(r)] =
            rowOfEntry[static_cast<std::size_t>(newPosition[static_cast<std::size_t>(oldFiltered[static_cast<std::size_t>(r)])])];
      if (list.Sink()) list.Sink()->rowsReordered(oldRowToNewRow);
    }
  }
  if (list.OnSortingDone()) list.OnSortingDone()();
}

}  // namespace

void Sort(TFileListModel& list, TFileListViewColumnType column, std::int32_t customIndex,
          bool descending, const TFetchDynamicColumnContent& fetchDynamic) {
  if (list.Items().size() < 2 || list.CommandsRefused()) return;
  if (!list.RunLongWork()) {
    SortWith(list, column, customIndex, descending, fetchDynamic, {}, {});
    return;
  }
  list.RunLongWork()([&](const TFileListSortProgress& progress, const TRunAside& aside) {
    SortWith(list, column, customIndex, descending, fetchDynamic, progress, aside);
  });
}

void AutoSort(TFileListModel& list, const TFetchDynamicColumnContent& fetchDynamic) {
  if (list.Options().AutoSortColumn == flvColNone) return;
  Sort(list, list.Options().AutoSortColumn, 0, list.Options().AutoSortOrder == soDescending,
       fetchDynamic);
}

}  // namespace qb
