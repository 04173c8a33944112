#pragma once
// Where a plain navigation key moves the focus of a list of `count` rows, as a list view
// moves it: Home and End to the ends, Up and Down by a row, Page Down to the last row in
// view (or a page further when the focus is there already), Page Up likewise upwards.
#include <cstdint>
#include <optional>

namespace pd::search::results {

enum class NavigationKey { Home, End, Up, Down, PageUp, PageDown };

struct ListState {
  std::int64_t count = 0;
  std::int64_t focused = -1;  // none yet: the keys start from the first row
  std::int64_t top = 0;       // the first row in view
  std::int64_t perPage = 1;   // the rows in view
};

// The row the key focuses; nullopt for an empty list.
std::optional<std::int64_t> NavigationTarget(NavigationKey key, const ListState& list);

}  // namespace pd::search::results
