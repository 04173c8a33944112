#include "app/app_settings_dialog_win.h"

#include <optional>
#include <utility>

#include "app/app_settings_win.h"
#include "search/conditions/conditions_store_win.h"
#include "search/results/editor_lookup_win.h"

namespace pd::app {

bool EditAppSettings(HWND owner, const SettingsStore& store, AppSettings& live, SettingsDialogHooks hooks,
                     SettingsField focus) {
  if (!hooks.programExists) hooks.programExists = search::results::EditorProgramExists;
  hooks.keep = [&](const SettingsDialogValues& confirmed) {
    live = confirmed.settings;
    const bool settingsKept = WriteAppSettings(store, confirmed.settings);
    return search::conditions::WriteConditionFlags(store, confirmed.conditions) && settingsKept;
  };
  const SettingsDialogValues current{live, search::conditions::ReadConditions(store)};
  std::optional<SettingsDialogValues> chosen = ShowSettingsDialog(owner, current, hooks, focus);
  if (chosen) live = std::move(chosen->settings);
  return chosen.has_value();
}

}  // namespace pd::app
