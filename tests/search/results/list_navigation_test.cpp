/*
 * Checks which row takes the focus for a navigation key, given the list's state. A single loop
 * runs the whole table, so a new case needs only a new row; the empty list stands apart because
 * its answer is no row at all.
 */
#include "search/results/list_navigation.h"

#include <gtest/gtest.h>

namespace pd::search::results {
namespace {

TEST(ListNavigation, EachKeyFocusesTheRowAListViewWould) {
  using K = NavigationKey;
  struct Row {
    const char* label;
    K key;
    // In order: the number of rows, the focused row (-1 for none), the first row in view and the
    // rows in view.
    ListState list;
    std::int64_t want;
  };
  // A million rows, ten in view.
  const std::int64_t n = 1'000'000;
  // A page step is one row less than the view: 9 + 10 - 1 = 18 going down, 500 - 9 = 491 going up.
  // With one row in view that would be zero, so the last case pins a step of at least one.
  const Row rows[] = {
      {"Home", K::Home, {n, 500, 495, 10}, 0},
      {"End", K::End, {n, 500, 495, 10}, n - 1},
      {"Down", K::Down, {n, 500, 495, 10}, 501},
      {"Up", K::Up, {n, 500, 495, 10}, 499},
      {"Up at the first row stays", K::Up, {n, 0, 0, 10}, 0},
      {"Down at the last row stays", K::Down, {n, n - 1, n - 10, 10}, n - 1},
      {"Page Down: the last row in view", K::PageDown, {n, 0, 0, 10}, 9},
      {"Page Down from there: a page further", K::PageDown, {n, 9, 0, 10}, 18},
      {"Page Down near the end stops at the last row", K::PageDown, {n, n - 3, n - 10, 10}, n - 1},
      {"Page Up: the first row in view", K::PageUp, {n, 505, 500, 10}, 500},
      {"Page Up from there: a page back", K::PageUp, {n, 500, 500, 10}, 491},
      {"Page Up near the start stops at the first row", K::PageUp, {n, 3, 3, 10}, 0},
      {"no focus yet: Down takes the first row", K::Down, {n, -1, 0, 10}, 0},
      {"no focus yet: Page Down the last in view", K::PageDown, {n, -1, 0, 10}, 9},
      {"fewer rows than a page", K::PageDown, {4, 0, 0, 10}, 3},
      {"a list one row high still moves", K::PageDown, {n, 7, 7, 1}, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(NavigationTarget(row.key, row.list), row.want);
  }
  EXPECT_EQ(NavigationTarget(K::End, {0, -1, 0, 10}), std::nullopt);
}

}  // namespace
}  // namespace pd::search::results
