#pragma once
// The settings dialog on the program's own settings and the search conditions in the
// store: what it confirms is stored at its OK.
#include <windows.h>

#include "common/app_settings.h"
#include "common/settings_store_win.h"
#include "windows/settings_dlg_wnd.h"

namespace pd::app {

// Shows the settings dialog with `live` and the conditions as the store holds them now (the
// folder chooser and the results window's menu change them too). At OK the confirmed
// values (the conditions' flags included) are written to the
// store while the dialog is still up (its window can take seconds to go: under Wine's X11
// driver, hiding a window waits for the window manager, and a program ended meanwhile
// would lose them), and become `live`. True at OK; `hooks.keep` is the store's, and an
// editor's program is looked for on this machine unless `hooks.programExists` says otherwise.
bool EditAppSettings(HWND owner, const SettingsStore& store, AppSettings& live, SettingsDialogHooks hooks,
                     SettingsField focus = SettingsField::First);

}  // namespace pd::app
