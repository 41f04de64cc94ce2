// Rows that go in a removal, as ascending runs, and where the other rows
// land: what the views are told instead of a reset, so that the current
// row, the selection and the scroll position follow the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qb {

// Rows First to Last, both included.
struct TRowRange {
  std::int32_t First = 0;
  std::int32_t Last = 0;
};
using TRowRanges = std::vector<TRowRange>;

// The runs of the flagged rows, ascending, each as long as it goes.
TRowRanges RowRangesOf(const std::vector<bool>& rows);

// A removal of ascending, disjoint runs of rows.
class TRowRemoval {
 public:
  TRowRemoval() = default;
  explicit TRowRemoval(TRowRanges ranges);

  const TRowRanges& Ranges() const { return ranges_; }
  std::int32_t Count() const { return gone_.empty() ? 0 : gone_.back(); }
  bool Removes(std::int32_t row) const;
  // The number of row once the runs are gone. A removed row gives the
  // number the first kept row after it gets (the row count when none).
  std::int32_t NewRow(std::int32_t row) const;
  // While the runs from number first on are gone and the ones before are
  // still there (the views are told a run at a time, the last first): the
  // row before the removal that row stands for.
  std::int32_t OldRow(std::int32_t row, std::size_t first) const;

 private:
  TRowRanges ranges_;
  std::vector<std::int32_t> gone_;  // rows of the runs up to and with each
};

}  // namespace qb
