#include "search/conditions/history_store_win.h"

#include "common/strings.h"
#include "search/conditions/history.h"

namespace pd::search::conditions {

std::vector<Text> ReadHistory(const SettingsStore& store, TextView section, std::size_t keys) {
  std::vector<Text> history;
  for (std::size_t i = 0; i < keys; ++i) history.push_back(store.Get(section, DecimalText(i)));
  return HistoryWith(std::move(history), {}, keys);
}

bool WriteHistory(const SettingsStore& store, TextView section, std::size_t keys, const std::vector<Text>& history) {
  bool ok = true;
  for (std::size_t i = 0; i < keys; ++i)
    ok &= store.Set(section, DecimalText(i), i < history.size() ? TextView(history[i]) : TextView());
  return ok;
}

std::vector<Text> ReadSearchTextHistory(const SettingsStore& store) {
  return ReadHistory(store, kSearchTextHistorySection, kSearchTextHistoryKeys);
}

std::vector<Text> AddSearchText(const SettingsStore& store, TextView text) {
  std::vector<Text> history = SearchTextHistoryWith(ReadSearchTextHistory(store), text);
  WriteHistory(store, kSearchTextHistorySection, kSearchTextHistoryKeys, history);
  return history;
}

}  // namespace pd::search::conditions
