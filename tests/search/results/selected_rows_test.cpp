#include "search/results/selected_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace pd::search::results {
namespace {

// The rows as a plain mark per row, to check the ranges against.
struct Marks {
  std::vector<bool> on;
  std::int64_t Count() const { return std::count(on.begin(), on.end(), true); }
  std::int64_t NextAfter(std::int64_t row) const {
    for (std::int64_t r = row < 0 ? 0 : row + 1; r < static_cast<std::int64_t>(on.size()); ++r)
      if (on[r]) return r;
    return -1;
  }
};

void ExpectSame(const SelectedRows& rows, const Marks& marks) {
  ASSERT_EQ(rows.Count(), marks.Count());
  for (std::int64_t r = -1; r <= static_cast<std::int64_t>(marks.on.size()); ++r) {
    const bool on = r >= 0 && r < static_cast<std::int64_t>(marks.on.size()) && marks.on[r];
    ASSERT_EQ(rows.Contains(r), on) << "row " << r;
    ASSERT_EQ(rows.NextAfter(r), marks.NextAfter(r)) << "after row " << r;
  }
}

TEST(SelectedRows, AMillionRowsSelectedAreOneRangeThatRowsSplitAndJoin) {
  const std::int64_t n = 1'000'000;
  SelectedRows rows;
  rows.SelectAll(n);
  EXPECT_EQ(rows.Count(), n);
  EXPECT_TRUE(rows.Contains(n - 1));
  EXPECT_FALSE(rows.Contains(n));
  struct Step {
    const char* label;
    std::int64_t row;
    bool selected;
    std::int64_t count, nextAfterRowBefore;
  };
  const Step steps[] = {
      {"unselecting a row inside splits the range", 500, false, n - 1, 501},
      {"unselecting it again changes nothing", 500, false, n - 1, 501},
      {"its neighbour too", 501, false, n - 2, 502},
      {"the first row", 0, false, n - 3, 1},
      {"the last row", n - 1, false, n - 4, -1},
      {"selecting the gap's first row joins it to the range before", 500, true, n - 3, 500},
      {"and its last row joins both ranges", 501, true, n - 2, 501},
      {"a row past the list's end is a row like any other", n + 5, true, n - 1, n + 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    rows.Set(s.row, s.selected);
    EXPECT_EQ(rows.Count(), s.count);
    EXPECT_EQ(rows.Contains(s.row), s.selected);
    EXPECT_EQ(rows.NextAfter(s.row - 1), s.nextAfterRowBefore);
  }
  rows.Truncate(600);
  EXPECT_EQ(rows.Count(), 599);  // 1 to 599
  EXPECT_EQ(rows.NextAfter(-1), 1);
  EXPECT_EQ(rows.NextAfter(599), -1);
  rows.Truncate(0);
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_EQ(rows.NextAfter(-1), -1);
}

TEST(SelectedRows, AgreesWithAMarkPerRowUnderRandomChanges) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    SelectedRows rows;
    Marks marks;
    marks.on.assign(1 + random() % 40, false);
    for (int step = 0; step < 60; ++step) {
      const auto n = static_cast<std::int64_t>(marks.on.size());
      switch (random() % 10) {
        case 0:
          rows.SelectAll(n);
          marks.on.assign(n, true);
          break;
        case 1:
          rows.Clear();
          marks.on.assign(n, false);
          break;
        case 2: {
          const std::int64_t keep = random() % (n + 1);
          rows.Truncate(keep);
          marks.on.resize(keep);
          marks.on.resize(n, false);  // the list grows again, its new rows unselected
          break;
        }
        default: {
          const std::int64_t row = random() % n;
          const bool on = random() % 2;
          rows.Set(row, on);
          marks.on[row] = on;
        }
      }
      ExpectSame(rows, marks);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace pd::search::results
