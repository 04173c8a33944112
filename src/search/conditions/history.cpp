#include "search/conditions/history.h"

#include <algorithm>

namespace pd::search::conditions {

std::vector<Text> HistoryWith(std::vector<Text> history, TextView entry, std::size_t keep) {
  std::vector<Text> kept;
  if (!entry.empty() && keep > 0) kept.emplace_back(entry);
  for (Text& old : history) {
    if (kept.size() >= keep) break;
    if (!old.empty() && std::find(kept.begin(), kept.end(), old) == kept.end()) kept.push_back(std::move(old));
  }
  return kept;
}

std::vector<Text> SearchTextHistoryWith(std::vector<Text> history, TextView text) {
  return HistoryWith(std::move(history), text.size() > kLongestKeptSearchText ? TextView() : text,
                     kSearchTextHistoryKeys);
}

}  // namespace pd::search::conditions
