#include "search/conditions/conditions_store_win.h"

#include "search/conditions/history_store_win.h"

namespace pd::search::conditions {

SearchConditions ReadConditions(const SettingsStore& store) {
  SearchConditions c = DefaultConditions();
  for (const ConditionRow& row : ConditionTable()) {
    if (row.type == ConditionType::Flag)
      row.turn(c, FlagFromStored(store.GetInt(row.section, row.key, row.storedDefault)));
    else
      c.*row.text = store.Get(row.section, row.key);
  }
  return c;
}

bool WriteCondition(const SettingsStore& store, const ConditionRow& row, const SearchConditions& conditions) {
  if (row.type == ConditionType::Flag)
    return store.SetInt(row.section, row.key, StoredFromFlag(row.isOn(conditions)));
  return store.Set(row.section, row.key, conditions.*row.text);
}

bool WriteConditionFlags(const SettingsStore& store, const SearchConditions& conditions) {
  bool ok = true;  // each is written even when an earlier one failed
  for (const ConditionRow& row : ConditionTable())
    if (row.type == ConditionType::Flag) ok &= WriteCondition(store, row, conditions);
  return ok;
}

std::vector<Text> ReadMaskHistory(const SettingsStore& store) {
  return ReadHistory(store, kMaskHistorySection, kMaskHistoryKeys);
}

bool WriteMaskHistory(const SettingsStore& store, const std::vector<Text>& history) {
  return WriteHistory(store, kMaskHistorySection, kMaskHistoryKeys, history);
}

}  // namespace pd::search::conditions
