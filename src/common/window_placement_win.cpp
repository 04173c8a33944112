#include "common/window_placement_win.h"

namespace pd {

namespace {

// One axis of ClampIntoArea: the start moved so that [start, start + size) lies in
// [low, high), or starts at low when it is longer.
LONG ClampStart(LONG start, LONG size, LONG low, LONG high) {
  if (start + size > high) start = high - size;
  return start < low ? low : start;
}

bool IsShownOwner(HWND owner) { return owner && IsWindow(owner) && IsWindowVisible(owner) && !IsIconic(owner); }

void MoveTo(HWND window, const RECT& place) {
  SetWindowPos(window, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

RECT ClampIntoArea(const RECT& rect, const RECT& area) {
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  const LONG left = ClampStart(rect.left, width, area.left, area.right);
  const LONG top = ClampStart(rect.top, height, area.top, area.bottom);
  return RECT{left, top, left + width, top + height};
}

RECT CentredOver(const RECT& rect, const RECT& over) {
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  const LONG left = over.left + (over.right - over.left - width) / 2;
  const LONG top = over.top + (over.bottom - over.top - height) / 2;
  return RECT{left, top, left + width, top + height};
}

RECT OwnerWorkArea(HWND owner) {
  HMONITOR monitor = nullptr;
  if (IsShownOwner(owner)) {
    monitor = MonitorFromWindow(GetAncestor(owner, GA_ROOT), MONITOR_DEFAULTTONEAREST);
  } else {
    POINT at{};
    GetCursorPos(&at);
    monitor = MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
  }
  MONITORINFO info{sizeof info};
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

void PlaceOverOwner(HWND window, HWND owner) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return;
  const RECT area = OwnerWorkArea(owner);
  RECT over = area;
  if (IsShownOwner(owner)) GetWindowRect(GetAncestor(owner, GA_ROOT), &over);
  MoveTo(window, ClampIntoArea(CentredOver(rect, over), area));
}

void KeepInWorkArea(HWND window, HWND owner) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return;
  const RECT inside = ClampIntoArea(rect, OwnerWorkArea(owner));
  if (inside.left != rect.left || inside.top != rect.top) MoveTo(window, inside);
}

}  // namespace pd
