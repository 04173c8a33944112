#include "search/results/list_count_win.h"

#include <commctrl.h>

#include "common/handle_win.h"

namespace pd::search::results {

namespace {
HRGN Region(const UniqueGdiObject& region) { return static_cast<HRGN>(region.get()); }
}  // namespace

void SetListCount(HWND list, int count) {
  const int before = ListView_GetItemCount(list);
  if (!IsWindowVisible(list)) {
    ListView_SetItemCountEx(list, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    return;
  }
  // Holding the drawing drops what was waiting to be painted: it is kept and given back.
  UniqueGdiObject pending(CreateRectRgn(0, 0, 0, 0));
  const bool anyPending = pending && GetUpdateRgn(list, Region(pending), FALSE) > NULLREGION;
  // The system's own hold, not the list view's: the list view's ends with a repaint of it all.
  DefWindowProcW(list, WM_SETREDRAW, FALSE, 0);
  ListView_SetItemCountEx(list, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  DefWindowProcW(list, WM_SETREDRAW, TRUE, 0);
  if (anyPending) InvalidateRgn(list, Region(pending), FALSE);

  RECT client{}, window{};
  GetClientRect(list, &client);
  GetWindowRect(list, &window);
  MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&window), 2);
  // New rows in view: the rows from the old end on.
  const int top = ListView_GetTopIndex(list);
  if (before < top + ListView_GetCountPerPage(list) + 1) {
    RECT first{};
    RECT fresh = client;
    if (before > 0 && ListView_GetItemRect(list, before - 1, &first, LVIR_BOUNDS)) fresh.top = first.bottom;
    InvalidateRect(list, &fresh, FALSE);
  }
  // The frame: the window less its client area.
  UniqueGdiObject frame(CreateRectRgnIndirect(&window));
  UniqueGdiObject inside(CreateRectRgnIndirect(&client));
  if (frame && inside && CombineRgn(Region(frame), Region(frame), Region(inside), RGN_DIFF) != ERROR)
    RedrawWindow(list, nullptr, Region(frame), RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOCHILDREN);
  else
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOCHILDREN);
}

}  // namespace pd::search::results
