#pragma once
// The plain navigation keys of the results list, handled by the program. Wine's list view
// deselects every row of an owner-data list one by one on each of them (about a second a
// key with a million entries); here the key clears only the rows that are selected (the
// list's selection kept by KeepSelectAllAsRanges) and focuses, selects and shows the new
// one: the same visible result. Keys with Shift or
// Ctrl, and everything else, stay the list view's own.
#include <windows.h>

namespace pd::search::results {

void HandleNavigationKeys(HWND list);

}  // namespace pd::search::results
