#pragma once
// The save command: writes the menu's text to a file named in the save dialog.
#include <windows.h>

#include <string>
#include <string_view>

#include "common/text.h"

namespace pd {

// Asks for a file name (owner: the window the dialog belongs to) and writes clipText to
// it as SaveFileBytes gives it, replacing an existing file. Cancel writes and shows
// nothing; any failure shows "エラーが起こりました" and leaves an existing file as it was.
void SaveClipText(const Text& clipText, HWND owner);

// Makes path hold exactly bytes: they go to a new file beside it first, which then takes
// the place of the old one, so a failure never leaves the old file emptied or half
// written. False, with nothing left behind, when any step fails.
bool ReplaceFileBytes(const std::wstring& path, std::string_view bytes);

}  // namespace pd
