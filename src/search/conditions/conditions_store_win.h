#pragma once
// The conditions in the settings store, each where its row says; the mask history under
// MaskList "0" to "9". Reading never fails: what is missing or unusable reads as the row's
// default.
#include <vector>

#include "common/settings_store_win.h"
#include "search/conditions/conditions.h"

namespace pd::search::conditions {

SearchConditions ReadConditions(const SettingsStore& store);
// One row's value from `conditions`; false when it could not be written.
bool WriteCondition(const SettingsStore& store, const ConditionRow& row, const SearchConditions& conditions);
// Every flag row (the texts stay as stored): what the settings dialog writes.
bool WriteConditionFlags(const SettingsStore& store, const SearchConditions& conditions);

std::vector<Text> ReadMaskHistory(const SettingsStore& store);
// Stores the history, its empty keys cleared.
bool WriteMaskHistory(const SettingsStore& store, const std::vector<Text>& history);

}  // namespace pd::search::conditions
