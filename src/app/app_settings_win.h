#pragma once
// The program's settings in the settings store: the dialog's values in a section of their
// own, the binary-file choice where the searches read it (REC\SkipBinary).
#include "app/app_settings.h"
#include "common/settings_store_win.h"

namespace pd::app {

inline constexpr TextView kSettingsSection = u"Settings";
inline constexpr TextView kEditorKindKey = u"EditorKind";
inline constexpr TextView kEditorProgramKey = u"EditorProgram";
inline constexpr TextView kEditorArgumentsKey = u"EditorArguments";
inline constexpr TextView kHotKeyKey = u"HotKey";
inline constexpr TextView kNoHitNoticeKey = u"NoHitNotice";
inline constexpr TextView kFoldWidthKanaKey = u"FoldWidthKana";

// What the store holds, read by the rules of app_settings.h; never fails.
AppSettings ReadAppSettings(const SettingsStore& store);
// Writes every value; false when one of them could not be written.
bool WriteAppSettings(const SettingsStore& store, const AppSettings& settings);
// The width-and-kana choice alone, as ReadAppSettings reads it: what each search asks for.
bool ReadFoldWidthKana(const SettingsStore& store);

}  // namespace pd::app
