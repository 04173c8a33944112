#pragma once
// Windows layer: the user's editor on this machine, and opening a hit in it.
#include <vector>

#include "common/text.h"
#include "search/results/editor_command.h"

namespace pd::search::results {

// The editor's program file on this machine: the one its App Paths entry names (the
// user's, then the machine's), else the first of its usual install folders that holds it
// (Program Files, Program Files (x86), and %LOCALAPPDATA%\Programs for the editors that
// install per user). Empty when there is none, and for None and Other.
Text FindEditor(EditorKind kind);

// The program file that the App Paths entry of `exeName` ("sakura.exe") names, when that
// file exists; else the first of `candidates` (full paths) that is a file; else empty.
Text FindProgram(TextView exeName, const std::vector<Text>& candidates);

// Starts the choice's program by its full path, without the shell, with the command line
// that opens the hit; false when there is none, the program's path is not a full one, or
// the program can't be started.
bool StartEditor(const EditorChoice& choice, const EditorHit& hit);

}  // namespace pd::search::results
