#pragma once
// Opening a hit's file: with its associated program, in Notepad, or its folder in
// Explorer. The programs are started by full path from the system's own folders, with
// the path quoted, so nothing in a path becomes an option or another command.
#include <cstdint>
#include <functional>

#include "common/text.h"
#include "search/results/editor_lookup_win.h"

namespace pd::search::results {

enum class OpenMode { Associated = 0, Notepad = 1, Folder = 2 };

struct HitOpeners {
  Text notepad;   // full path of the editor program
  Text explorer;  // full path of the file manager
  std::function<bool(TextView path)> associated;
  // The user's editor at the hit: its file, line, column (UTF-16 units) and line text;
  // how that went.
  std::function<EditorStart(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText)> editor;
};
// Notepad and Explorer from the system's folders, the associated program through Webvisit.
HitOpeners SystemHitOpeners();

// Starts the program with one argument in a normal window; false when it can't start.
bool StartProgram(TextView program, TextView argument);

// Opens a target of OpenTargets in the mode (a file; its folder in the folder mode); false
// when nothing could be opened.
bool OpenTarget(TextView target, OpenMode mode, const HitOpeners& openers);

// True when opening the file with its associated program runs what is in it: the system's
// judgement of its type, or a type of PATHEXT.
bool RunsWhenOpened(TextView path);

}  // namespace pd::search::results
