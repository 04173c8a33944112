#pragma once
// The menu of the icon, popped up where the user clicked.
#include <windows.h>

namespace pd {

// Pops up submenu `position` of the window's menu bar at the mouse cursor, following the
// rules for menus of notification-area icons; gives TrackPopupMenu's result.
BOOL PopupMenuAtCursor(HWND window, int position);

}  // namespace pd
