#pragma once

namespace pd {

// The program: refuses a second instance, cleans up leftover temporary files, creates the
// hidden main window with its tray icon and runs the message loop until the exit.
int RunPindrake();

}  // namespace pd
