// A window's move to a monitor of another scale, as the system reports it, and what the
// tests read back afterwards: a child's place in its parent and its font's height.
#pragma once
#include <windows.h>

#include "common/layout.h"

namespace pd::test {

// Sends WM_DPICHANGED for dpi with a suggested rectangle at the same top-left corner,
// the window's size scaled from the DPI it had; gives the rectangle sent.
inline RECT SendDpiChanged(HWND window, int fromDpi, int dpi) {
  RECT r{};
  GetWindowRect(window, &r);
  RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, fromDpi),
                 r.top + MulDiv(r.bottom - r.top, dpi, fromDpi)};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  return suggested;
}

// A child's rectangle in its parent's client area.
inline RECT PlaceInParent(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline bool SamePlace(const RECT& r, const TwipsRect& twips, int dpi) {
  int left = TwipsToPixels(twips.left, dpi), top = TwipsToPixels(twips.top, dpi);
  return r.left == left && r.top == top && r.right - r.left == TwipsToPixels(twips.width, dpi) &&
         r.bottom - r.top == TwipsToPixels(twips.height, dpi);
}

// The height (lfHeight) of the font a control draws with; 0 when it has none of its own.
inline LONG FontHeight(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return 0;
  return lf.lfHeight;
}

// The height the program's UI font (9 points) has at dpi.
inline LONG UiFontHeight(int dpi) { return -MulDiv(9, dpi, 72); }

}  // namespace pd::test
