// The runs of rows a removal tells and where the other rows land, checked
// against a plain simulation of the rows over every removal of up to ten
// rows: the new number of each row, the row a removed one hands over to,
// and what a row stands for while the runs are told one by one.
#include <gtest/gtest.h>

#include <vector>

#include "filelist/rowranges.h"

namespace qb {
namespace {

std::vector<bool> Flags(unsigned mask, int rows) {
  std::vector<bool> out(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) out[static_cast<std::size_t>(r)] = (mask >> r) & 1u;
  return out;
}

TEST(RowRanges, RunsOfTheFlaggedRows) {
  const struct {
    std::vector<bool> rows;
    std::vector<std::pair<int, int>> runs;
  } cases[] = {
      {{}, {}},
      {{false, false}, {}},
      {{true}, {{0, 0}}},
      {{true, true, false, true}, {{0, 1}, {3, 3}}},
      {{false, true, true, true}, {{1, 3}}},
      {{true, false, true, false, true}, {{0, 0}, {2, 2}, {4, 4}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const TRowRange& r : RowRangesOf(c.rows)) got.emplace_back(r.First, r.Last);
    EXPECT_EQ(got, c.runs);
  }
}

TEST(RowRanges, RemovalAgreesWithTheRowsItLeaves) {
  for (int rows = 0; rows <= 10; ++rows) {
    for (unsigned mask = 0; mask < (1u << rows); ++mask) {
      const std::vector<bool> gone = Flags(mask, rows);
      const TRowRemoval removal(RowRangesOf(gone));
      SCOPED_TRACE(testing::Message() << rows << " rows, removed mask " << mask);
      // The rows after the removal, as numbers before it.
      std::vector<int> left;
      for (int r = 0; r < rows; ++r)
        if (!gone[static_cast<std::size_t>(r)]) left.push_back(r);
      EXPECT_EQ(removal.Count(), rows - static_cast<int>(left.size()));
      for (int r = 0; r <= rows; ++r) {
        const bool removed = r < rows && gone[static_cast<std::size_t>(r)];
        EXPECT_EQ(removal.Removes(r), removed) << r;
        // Kept: its own new number; removed (or the end): the number of
        // the first kept row after it, the row count when none.
        int want = static_cast<int>(left.size());
        for (std::size_t k = 0; k < left.size(); ++k)
          if (left[k] >= r) {
            want = static_cast<int>(k);
            break;
          }
        EXPECT_EQ(removal.NewRow(r), want) << r;
      }
      // Told a run at a time, the last first: after the runs from j on are
      // gone, each row still shown stands for its old row.
      const auto& runs = removal.Ranges();
      for (std::size_t j = 0; j <= runs.size(); ++j) {
        std::vector<int> shown;
        for (int r = 0; r < rows; ++r) {
          bool goneNow = false;
          for (std::size_t k = j; k < runs.size(); ++k) goneNow = goneNow || (r >= runs[k].First && r <= runs[k].Last);
          if (!goneNow) shown.push_back(r);
        }
        for (std::size_t v = 0; v < shown.size(); ++v)
          EXPECT_EQ(removal.OldRow(static_cast<int>(v), j), shown[v]) << "row " << v << " with runs from " << j << " gone";
      }
    }
  }
}

}  // namespace
}  // namespace qb
