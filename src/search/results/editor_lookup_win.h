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

// Whether the editor's program is there to start: a full path (a program by a relative
// name would be looked for in the current folder) to a file.
bool EditorProgramExists(TextView program);

// How opening a hit in the editor went, and the editor to name to the user when it did not.
struct EditorStart {
  enum Outcome {
    Started,
    NotChosen,       // no editor is chosen
    ProgramMissing,  // its program is not there (uninstalled, moved, or never found)
    TooLong,         // the command line would be longer than the system takes
    Failed,          // the hit's path can't be passed, or the program did not start
  };
  Outcome outcome = NotChosen;
  Text editor;  // the program's path; the editor's name when it has none
};

// Starts the choice's program by its full path, without the shell, with the command line
// that opens the hit.
EditorStart StartEditor(const EditorChoice& choice, const EditorHit& hit);

}  // namespace pd::search::results
