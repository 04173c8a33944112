#pragma once
// Where the program's windows and boxes open: over the window they belong to, and always
// inside the work area (the screen less the taskbar) of that window's monitor, so that no
// title bar or field opens off the screen, wherever the owner has been moved.
#include <windows.h>

namespace pd {

// The rectangle moved, keeping its size, so that it lies inside `area`; one larger than
// the area keeps its left and top edges (the title bar) inside it.
RECT ClampIntoArea(const RECT& rect, const RECT& area);
// A rectangle of rect's size centred over `over`.
RECT CentredOver(const RECT& rect, const RECT& over);

// The work area that the windows of `owner` open in: that of the monitor a visible owner
// is on; for a hidden owner or none (the program's hidden main window), that of the
// monitor under the mouse pointer, where the user chose the command.
RECT OwnerWorkArea(HWND owner);
// Moves `window` centred over its visible owner (else centred in that work area), kept
// inside OwnerWorkArea(owner). The window's size stays.
void PlaceOverOwner(HWND window, HWND owner);
// Moves `window`, where it lies partly outside OwnerWorkArea(owner), just inside it.
void KeepInWorkArea(HWND window, HWND owner);

}  // namespace pd
