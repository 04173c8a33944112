#include "app/popup_menu_win.h"

namespace pd {

BOOL PopupMenuAtCursor(HWND window, int position) {
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HMENU menu = GetSubMenu(GetMenu(window), position);
  // The owner must be the foreground window, or the menu does not close when the user
  // clicks elsewhere; the null message afterwards lets the next popup work.
  SetForegroundWindow(window);
  BOOL shown = TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, &screen);
  PostMessageW(window, WM_NULL, 0, 0);
  return shown;
}

}  // namespace pd
