#pragma once
// The results list's selection after "select all", kept by the program as ranges. Wine's
// list view marks an owner-data list's rows one at a time (about a second for a million)
// and clears them one at a time again at the next click or key. Once every row is
// selected, the list's selection messages are answered from the ranges, Ctrl+click and
// Ctrl+Space change them, and a click, key or search that makes a new selection of the list
// view's own hands the selection back to it. The list view's own selection stays empty
// meanwhile, so that its clearing costs nothing.
#include <windows.h>

namespace pd::search::results {

void KeepSelectAllAsRanges(HWND list);

}  // namespace pd::search::results
