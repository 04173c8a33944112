#pragma once
// A history in the settings store: section `section`, keys "0" to keys - 1, newest first.
#include <cstddef>
#include <vector>

#include "common/settings_store_win.h"
#include "common/text.h"

namespace pd::search::conditions {

// The stored entries, the empty and repeated ones left out.
std::vector<Text> ReadHistory(const SettingsStore& store, TextView section, std::size_t keys);
// Stores the history, the keys past its end cleared; false when a key could not be written.
bool WriteHistory(const SettingsStore& store, TextView section, std::size_t keys, const std::vector<Text>& history);

// The search texts' history with `text` put first (and stored); gives the new history.
std::vector<Text> AddSearchText(const SettingsStore& store, TextView text);
std::vector<Text> ReadSearchTextHistory(const SettingsStore& store);

}  // namespace pd::search::conditions
