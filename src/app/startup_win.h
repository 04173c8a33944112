#pragma once
// The program's start: the UI thread's set-up, the library search rules, and the run.

namespace pd {

// Makes the calling thread a UI thread: COM apartment-threaded, with OLE (what the shell's
// "open", drag and drop and the common dialogs need). Later OleInitialize or CoInitializeEx
// calls on it, such as the editor's, find it done. False when the system refuses.
bool InitializeUiThread();

// Libraries named without a folder are loaded from the system's own folder only: never
// from the current folder, nor from the program's (Downloads, for a copy run from a zip).
// For the whole process.
void RestrictLibrarySearch();

// The program: refuses a second instance, cleans up leftover temporary files, creates the
// hidden main window with its tray icon and runs the message loop until the exit.
int RunPindrake();

}  // namespace pd
