/*
 * Turns row flags into ascending runs and maps row numbers across their removal in both
 * directions. The lookups are binary searches over the runs and their running row totals, so the
 * runs must be ascending and disjoint.
 */
#include "filelist/rowranges.h"

#include <algorithm>
#include <utility>

namespace qb {

TRowRanges RowRangesOf(const std::vector<bool>& rows) {
  TRowRanges out;
  const auto n = static_cast<std::int32_t>(rows.size());
  for (std::int32_t r = 0; r < n; ++r) {
    if (!rows[static_cast<std::size_t>(r)]) continue;
    if (!out.empty() && out.back().Last == r - 1)
      out.back().Last = r;
    else
      out.push_back({r, r});
  }
  return out;
}

TRowRemoval::TRowRemoval(TRowRanges ranges) : ranges_(std::move(ranges)) {
  gone_.reserve(ranges_.size());
  std::int32_t sum = 0;
  for (const TRowRange& r : ranges_) {
    sum += r.Last - r.First + 1;
    gone_.push_back(sum);
  }
}

bool TRowRemoval::Removes(std::int32_t row) const {
  // Only the last run that begins at or before row can hold it.
  const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                                      [](std::int32_t v, const TRowRange& r) { return v < r.First; });
  return after != ranges_.begin() && row <= std::prev(after)->Last;
}

std::int32_t TRowRemoval::NewRow(std::int32_t row) const {
  // The runs that begin before row.
  const auto k = static_cast<std::size_t>(
      std::lower_bound(ranges_.begin(), ranges_.end(), row,
                       [](const TRowRange& r, std::int32_t v) { return r.First < v; }) -
      ranges_.begin());
  if (k == 0) return row;
  const TRowRange& last = ranges_[k - 1];
  // The min counts only the part of the last run above row, so a removed row lands where the next
  // kept one does: with runs 2-4 and 7-8, rows 7 and 9 both give 4.
  const std::int32_t before = (k >= 2 ? gone_[k - 2] : 0) + std::min(last.Last, row - 1) - last.First + 1;
  return row - before;
}

std::int32_t TRowRemoval::OldRow(std::int32_t row, std::size_t first) const {
  if (first >= ranges_.size()) return row;
  const std::int32_t base = first > 0 ? gone_[first - 1] : 0;
  // Where the gone run j begins now: each run before it that is gone too
  // took its rows with it.
  const auto startNow = [&](std::size_t j) { return ranges_[j].First - ((j > 0 ? gone_[j - 1] : 0) - base); };
  std::size_t lo = first, hi = ranges_.size();  // the first gone run that begins after row
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    // A run beginning exactly at row counts as passed, since the row now there came from below it.
    if (startNow(mid) <= row)
      lo = mid + 1;
    else
      hi = mid;
  }
  // With those runs and first 0, row 4 gives 4 + 5 = 9; with first 1, row 7 gives 7 + 5 - 3 = 9.
  return lo == first ? row : row + gone_[lo - 1] - base;
}

}  // namespace qb
