#include "app/app_settings_win.h"

#include "search/chooser/choose_dir_wnd.h"

namespace pd::app {

using search::chooser::kRecSection;
using search::chooser::kSkipBinaryKey;

AppSettings ReadAppSettings(const SettingsStore& store) {
  const StoredAppSettings defaults;
  StoredAppSettings stored;
  stored.editorKind = store.GetInt(kSettingsSection, kEditorKindKey, defaults.editorKind);
  stored.editorProgram = store.Get(kSettingsSection, kEditorProgramKey);
  stored.editorArguments = store.Get(kSettingsSection, kEditorArgumentsKey);
  stored.hotKey = store.GetInt(kSettingsSection, kHotKeyKey, defaults.hotKey);
  stored.noHitNotice = store.GetInt(kSettingsSection, kNoHitNoticeKey, defaults.noHitNotice);
  stored.skipBinary = store.GetInt(kRecSection, kSkipBinaryKey, defaults.skipBinary);
  stored.foldWidthKana = store.GetInt(kSettingsSection, kFoldWidthKanaKey, defaults.foldWidthKana);
  return AppSettingsFromStored(stored);
}

bool ReadFoldWidthKana(const SettingsStore& store) {
  return FoldWidthKanaFromStored(
      store.GetInt(kSettingsSection, kFoldWidthKanaKey, StoredAppSettings{}.foldWidthKana));
}

bool WriteAppSettings(const SettingsStore& store, const AppSettings& settings) {
  const StoredAppSettings stored = StoredFromAppSettings(settings);
  // Each is written even when an earlier one failed: as much as can be kept is kept.
  bool ok = store.SetInt(kSettingsSection, kEditorKindKey, stored.editorKind);
  ok &= store.Set(kSettingsSection, kEditorProgramKey, stored.editorProgram);
  ok &= store.Set(kSettingsSection, kEditorArgumentsKey, stored.editorArguments);
  ok &= store.SetInt(kSettingsSection, kHotKeyKey, stored.hotKey);
  ok &= store.SetInt(kSettingsSection, kNoHitNoticeKey, stored.noHitNotice);
  ok &= store.SetInt(kRecSection, kSkipBinaryKey, stored.skipBinary);
  ok &= store.SetInt(kSettingsSection, kFoldWidthKanaKey, stored.foldWidthKana);
  return ok;
}

}  // namespace pd::app
