#include "app/app_settings_dialog_win.h"

#include <optional>
#include <utility>

#include "app/app_settings_win.h"
#include "search/results/editor_lookup_win.h"

namespace pd::app {

bool EditAppSettings(HWND owner, const SettingsStore& store, AppSettings& live, SettingsDialogHooks hooks,
                     SettingsField focus) {
  if (!hooks.programExists) hooks.programExists = search::results::EditorProgramExists;
  hooks.keep = [&](const AppSettings& confirmed) {
    live = confirmed;
    return WriteAppSettings(store, confirmed);
  };
  std::optional<AppSettings> chosen = ShowSettingsDialog(owner, live, hooks, focus);
  if (chosen) live = std::move(*chosen);
  return chosen.has_value();
}

}  // namespace pd::app
