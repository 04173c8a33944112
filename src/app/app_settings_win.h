#pragma once
// The program's settings in the settings store, in a section of their own. The search
// conditions the settings dialog shows are stored by the conditions table's store.
#include "common/app_settings.h"
#include "common/settings_store_win.h"

namespace pd::app {

inline constexpr TextView kSettingsSection = u"Settings";
inline constexpr TextView kEditorKindKey = u"EditorKind";
inline constexpr TextView kEditorProgramKey = u"EditorProgram";
inline constexpr TextView kEditorArgumentsKey = u"EditorArguments";
inline constexpr TextView kHotKeyKey = u"HotKey";
inline constexpr TextView kNoHitNoticeKey = u"NoHitNotice";

// What the store holds, read by the rules of app_settings.h; never fails.
AppSettings ReadAppSettings(const SettingsStore& store);
// Writes every value; false when one of them could not be written.
bool WriteAppSettings(const SettingsStore& store, const AppSettings& settings);

}  // namespace pd::app
