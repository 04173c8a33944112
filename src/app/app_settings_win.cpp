#include "app/app_settings_win.h"

namespace pd::app {

AppSettings ReadAppSettings(const SettingsStore& store) {
  const StoredAppSettings defaults;
  StoredAppSettings stored;
  stored.editorKind = store.GetInt(kSettingsSection, kEditorKindKey, defaults.editorKind);
  stored.editorProgram = store.Get(kSettingsSection, kEditorProgramKey);
  stored.editorArguments = store.Get(kSettingsSection, kEditorArgumentsKey);
  stored.hotKey = store.GetInt(kSettingsSection, kHotKeyKey, defaults.hotKey);
  stored.noHitNotice = store.GetInt(kSettingsSection, kNoHitNoticeKey, defaults.noHitNotice);
  return AppSettingsFromStored(stored);
}

bool WriteAppSettings(const SettingsStore& store, const AppSettings& settings) {
  const StoredAppSettings stored = StoredFromAppSettings(settings);
  // Each is written even when an earlier one failed: as much as can be kept is kept.
  bool ok = store.SetInt(kSettingsSection, kEditorKindKey, stored.editorKind);
  ok &= store.Set(kSettingsSection, kEditorProgramKey, stored.editorProgram);
  ok &= store.Set(kSettingsSection, kEditorArgumentsKey, stored.editorArguments);
  ok &= store.SetInt(kSettingsSection, kHotKeyKey, stored.hotKey);
  ok &= store.SetInt(kSettingsSection, kNoHitNoticeKey, stored.noHitNotice);
  return ok;
}

}  // namespace pd::app
