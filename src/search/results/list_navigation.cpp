#include "search/results/list_navigation.h"

#include <algorithm>

namespace pd::search::results {

std::optional<std::int64_t> NavigationTarget(NavigationKey key, const ListState& list) {
  if (list.count <= 0) return std::nullopt;
  const std::int64_t last = list.count - 1;
  const std::int64_t from = std::clamp<std::int64_t>(list.focused, 0, last);
  const std::int64_t step = std::max<std::int64_t>(1, list.perPage - 1);
  const std::int64_t lastInView = std::clamp<std::int64_t>(list.top + list.perPage - 1, 0, last);
  std::int64_t to = from;
  switch (key) {
    case NavigationKey::Home: to = 0; break;
    case NavigationKey::End: to = last; break;
    case NavigationKey::Up: to = list.focused < 0 ? 0 : from - 1; break;
    case NavigationKey::Down: to = list.focused < 0 ? 0 : from + 1; break;
    case NavigationKey::PageDown: to = from < lastInView ? lastInView : from + step; break;
    case NavigationKey::PageUp: to = from > list.top ? list.top : from - step; break;
  }
  return std::clamp<std::int64_t>(to, 0, last);
}

}  // namespace pd::search::results
