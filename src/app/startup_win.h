#pragma once

namespace pd {

// Makes the calling thread a UI thread: COM apartment-threaded, with OLE (what the shell's
// "open", drag and drop and the common dialogs need). Later OleInitialize or CoInitializeEx
// calls on it, such as the editor's, find it done. False when the system refuses.
bool InitializeUiThread();

// The program: refuses a second instance, cleans up leftover temporary files, creates the
// hidden main window with its tray icon and runs the message loop until the exit.
int RunPindrake();

}  // namespace pd
