#pragma once
// 「Pindrake 設定」: the program's settings in one modal dialog — the editor that opens
// hits, its program and argument template, the hot key, the no-hit notice, and a box for
// each flag of the search conditions' table, captioned by its row. It shows the values it
// is given and hands back what the user confirmed; storing and applying them is the
// caller's.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "common/app_settings.h"
#include "common/text.h"
#include "search/conditions/conditions.h"

namespace pd {

// What the dialog shows and gives back: the program's settings and the search conditions
// (of which it shows and changes the flags; the texts come back as given).
struct SettingsDialogValues {
  AppSettings settings;
  search::conditions::SearchConditions conditions = search::conditions::DefaultConditions();

  bool operator==(const SettingsDialogValues&) const = default;
};

struct SettingsDialogHooks {
  // The program of a known editor (kinds 1 to 5), found on this machine: it fills the
  // program box when the user picks that editor and the box is empty. Empty when none is
  // found; a null hook looks for nothing.
  std::function<Text(int editorKind)> findEditor;
  // Called at OK when the hot key differs from the one the dialog opened with (0 for
  // none): false when the system refused it (another program holds it), and the dialog
  // stays open with its old key. A null hook takes every key.
  std::function<bool(std::uint16_t hotKey)> tryHotKey;
  // Whether the editor's program (a path the user gave or a lookup found) is there: at
  // OK, an editor whose program is not there is told, with an offer to browse for it, and
  // the dialog stays open. An editor with no program at all always is. A null hook takes
  // every program.
  std::function<bool(TextView program)> programExists;
  // Called at OK with the confirmed values, while the dialog is still up: keeps them (the
  // program stores them), so that nothing waits for the dialog's window to go, which can
  // take seconds. False when they could not be kept: the dialog says so, and closes all
  // the same. A null hook keeps nothing.
  std::function<bool(const SettingsDialogValues& confirmed)> keep;
};

// Where the keyboard is when the dialog opens: the first field (the editor list), the
// editor list itself (asked for by one who wants an editor chosen), or the hot key.
enum class SettingsField { First, Editor, HotKey };

inline constexpr wchar_t kSettingsDialogClass[] = L"Pindrake.Settings";

// The controls' ids (1 and 2 are OK and キャンセル, as Enter and Esc send them).
enum SettingsControlId : int {
  kSettingsEditorLabel = 101,
  kSettingsEditor,
  kSettingsProgramLabel,
  kSettingsProgram,
  kSettingsBrowse,
  kSettingsArgumentsLabel,
  kSettingsArguments,
  kSettingsArgumentsHint,
  kSettingsHotKeyLabel,
  kSettingsHotKey,
  kSettingsNoHitNotice,
  kSettingsConditionBoxes,  // the first condition box; the others follow in the table's order
};

// The id of the box of a flag row of the conditions table (0 for a row the dialog doesn't show).
int SettingsConditionBoxId(const search::conditions::ConditionRow& row);

// Shows the dialog modally to owner with the current values. Gives the confirmed values
// at OK (after the keep hook has had them); nullopt at キャンセル, Esc, the close box, or when the dialog can't be made. While
// one is open on this thread, a second call brings that one forward and gives nullopt.
std::optional<SettingsDialogValues> ShowSettingsDialog(HWND owner, const SettingsDialogValues& current,
                                                       const SettingsDialogHooks& hooks,
                                                       SettingsField focus = SettingsField::First);

}  // namespace pd
