#pragma once
// The font of the program's windows: MS UI Gothic at 9 points, as Japanese Windows
// gives forms and their controls.
#include "common/handle_win.h"

namespace pd {

UniqueGdiObject CreateUiFont(int dpi);

// Gives the font to a window (a control); redraw repaints it with the font at once.
inline void SetFont(HWND hwnd, HFONT font, bool redraw = false) {
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
}

}  // namespace pd
