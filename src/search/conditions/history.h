#pragma once
// The stored histories beside the conditions: the search texts under TextList and the
// masks under MaskList, each newest first under the keys "0", "1", ...
#include <cstddef>
#include <vector>

#include "common/text.h"

namespace pd::search::conditions {

// The history after `entry` was used: it first, no entry twice, `keep` at most. An empty
// entry leaves the history as it is (its empty entries dropped).
std::vector<Text> HistoryWith(std::vector<Text> history, TextView entry, std::size_t keep);

// The search texts of the searches run, from the menu or from the results window's bar.
inline constexpr TextView kSearchTextHistorySection = u"TextList";
inline constexpr std::size_t kSearchTextHistoryKeys = 20;
// A text longer than the store keeps in one value (a clipboard of a whole file) is searched
// but not kept: it would read back as missing.
inline constexpr std::size_t kLongestKeptSearchText = 32 * 1024;
std::vector<Text> SearchTextHistoryWith(std::vector<Text> history, TextView text);

}  // namespace pd::search::conditions
