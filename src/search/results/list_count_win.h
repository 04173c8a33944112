#pragma once
// Tells an owner-data list view its new count while it is shown. Under Wine the list view
// draws both of its scroll bars anew at each count (tens of milliseconds under a theme, on
// the window's thread, several times a second while a search fills the list); here the
// count is set with the list's drawing held, and its frame (the scroll bars) and any rows
// that came into view are drawn once afterwards, when the window next paints.
#include <windows.h>

namespace pd::search::results {

void SetListCount(HWND list, int count);

}  // namespace pd::search::results
