#include "common/app_settings.h"

namespace pd {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

TextView Trimmed(TextView text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

int EditorKindFromStored(int stored) {
  return stored >= 0 && stored < kEditorKindCount ? stored : kEditorNone;
}

std::uint16_t HotKeyFromStored(int stored) {
  if (stored <= 0 || stored > 0xFFFF) return 0;
  const unsigned key = static_cast<unsigned>(stored) & 0xFFu;
  const unsigned flags = static_cast<unsigned>(stored) >> 8;
  constexpr unsigned kKnown = kHotKeyShift | kHotKeyControl | kHotKeyAlt | kHotKeyExtended;
  if (key == 0 || (flags & ~kKnown) != 0 || (flags & (kHotKeyControl | kHotKeyAlt)) == 0) return 0;
  return static_cast<std::uint16_t>(stored);
}

Text CleanProgramPath(TextView typed) {
  TextView path = Trimmed(typed);
  if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"')
    path = Trimmed(path.substr(1, path.size() - 2));
  return Text(path);
}

AppSettings AppSettingsFromStored(const StoredAppSettings& stored) {
  AppSettings settings;
  settings.editorKind = EditorKindFromStored(stored.editorKind);
  settings.editorProgram = CleanProgramPath(stored.editorProgram);
  settings.editorArguments = stored.editorArguments;
  settings.hotKey = HotKeyFromStored(stored.hotKey);
  settings.noHitNotice = NoHitNoticeFromStored(stored.noHitNotice);
  return settings;
}

StoredAppSettings StoredFromAppSettings(const AppSettings& settings) {
  StoredAppSettings stored;
  stored.editorKind = EditorKindFromStored(settings.editorKind);
  stored.editorProgram = CleanProgramPath(settings.editorProgram);
  stored.editorArguments = settings.editorArguments;
  stored.hotKey = HotKeyFromStored(settings.hotKey);
  stored.noHitNotice = settings.noHitNotice ? 1 : 0;
  return stored;
}

}  // namespace pd
