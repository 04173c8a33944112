#pragma once
// Opening a hit's file: with its associated program, in Notepad, or its folder in
// Explorer. The programs are started by full path from the system's own folders, with
// the path quoted, so nothing in a path becomes an option or another command.
#include <functional>

#include "common/text.h"

namespace pd::search::results {

enum class OpenMode { Associated = 0, Notepad = 1, Folder = 2 };

struct HitOpeners {
  Text notepad;   // full path of the editor program
  Text explorer;  // full path of the file manager
  std::function<bool(TextView path)> associated;
};
// Notepad and Explorer from the system's folders, the associated program through Webvisit.
HitOpeners SystemHitOpeners();

// Starts the program with one argument in a normal window; false when it can't start.
bool StartProgram(TextView program, TextView argument);

// Opens the hit in the mode; false when nothing could be opened.
bool OpenHit(TextView entry, OpenMode mode, const HitOpeners& openers);

}  // namespace pd::search::results
