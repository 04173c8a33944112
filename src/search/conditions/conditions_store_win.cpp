#include "search/conditions/conditions_store_win.h"

#include "common/strings.h"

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
  std::vector<Text> history;
  for (std::size_t i = 0; i < kMaskHistoryKeys; ++i) history.push_back(store.Get(kMaskHistorySection, DecimalText(i)));
  return MaskHistoryWith(std::move(history), {});
}

bool WriteMaskHistory(const SettingsStore& store, const std::vector<Text>& history) {
  bool ok = true;
  for (std::size_t i = 0; i < kMaskHistoryKeys; ++i)
    ok &= store.Set(kMaskHistorySection, DecimalText(i), i < history.size() ? TextView(history[i]) : TextView());
  return ok;
}

}  // namespace pd::search::conditions
