#pragma once
// The save command: writes the menu's text to a file named in the save dialog.
#include <windows.h>

#include "common/text.h"

namespace pd {

// Asks for a file name (owner: the window the dialog belongs to) and writes clipText to
// it as SaveFileBytes gives it, replacing an existing file (ReplaceFileBytes). Cancel
// writes and shows nothing; any failure shows "エラーが起こりました" and leaves an
// existing file as it was.
void SaveClipText(const Text& clipText, HWND owner);

}  // namespace pd
