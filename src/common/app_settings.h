#pragma once
// The program's own settings (the editor that opens hits, the hot key, the no-hit notice)
// and the rules for reading them back from the store's texts: a value the settings dialog
// could never have given reads as the setting's default. The search conditions the dialog
// shows beside them are the conditions table's (search/conditions).
#include <cstdint>

#include "common/text.h"

namespace pd {

// The editors the program knows how to start at a line; "other" takes an argument template.
enum EditorKind : int {
  kEditorNone = 0,
  kEditorSakura = 1,
  kEditorHidemaru = 2,
  kEditorEmEditor = 3,
  kEditorVsCode = 4,
  kEditorNotepadPlusPlus = 5,
  kEditorOther = 6,
};
inline constexpr int kEditorKindCount = 7;

// The modifier bits of a hot key's high byte, as the hotkey control gives them.
inline constexpr std::uint8_t kHotKeyShift = 0x01;
inline constexpr std::uint8_t kHotKeyControl = 0x02;
inline constexpr std::uint8_t kHotKeyAlt = 0x04;
inline constexpr std::uint8_t kHotKeyExtended = 0x08;

struct AppSettings {
  int editorKind = kEditorNone;
  Text editorProgram;    // full path of the editor
  Text editorArguments;  // the template for "other": %path% %line% %column% %column16% %bytecolumn%
  std::uint16_t hotKey = 0;  // low byte the virtual key, high byte kHotKey* flags; 0 none
  bool noHitNotice = true;   // a balloon when a search finds nothing

  bool operator==(const AppSettings&) const = default;
};

// The settings as the store holds them: the integers as the store's GetInt gives them (the
// default here when a value is missing or no number), the texts as they are.
struct StoredAppSettings {
  int editorKind = 0;
  Text editorProgram;
  Text editorArguments;
  int hotKey = 0;
  int noHitNotice = 1;

  bool operator==(const StoredAppSettings&) const = default;
};

AppSettings AppSettingsFromStored(const StoredAppSettings& stored);
StoredAppSettings StoredFromAppSettings(const AppSettings& settings);

// A kind outside the list reads as none.
int EditorKindFromStored(int stored);
// Only a key the dialog can give: a virtual key, known flags only, with Ctrl or Alt (a
// plain or Shift-only key would take a key from every program); anything else is none.
std::uint16_t HotKeyFromStored(int stored);
// The notice is on unless 0 turns it off.
inline bool NoHitNoticeFromStored(int stored) { return stored != 0; }

// The editor's path as typed or pasted: blanks around it and one pair of enclosing
// quotes dropped (the program quotes the path itself when it starts the editor).
Text CleanProgramPath(TextView typed);

// Whether the kind takes the argument template (only "other"; the others' are known).
inline bool EditorTakesArguments(int kind) { return kind == kEditorOther; }
// Whether the kind is one of the known editors, whose program can be looked for.
inline bool IsEditorPreset(int kind) { return kind > kEditorNone && kind < kEditorOther; }

}  // namespace pd
