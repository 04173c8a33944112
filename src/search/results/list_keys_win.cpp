#include "search/results/list_keys_win.h"

#include <commctrl.h>

#include <optional>

#include "common/control_subclass_win.h"

#include "search/results/list_navigation.h"

namespace pd::search::results {

namespace {


std::optional<NavigationKey> KeyOf(WPARAM vk) {
  switch (vk) {
    case VK_HOME: return NavigationKey::Home;
    case VK_END: return NavigationKey::End;
    case VK_UP: return NavigationKey::Up;
    case VK_DOWN: return NavigationKey::Down;
    case VK_PRIOR: return NavigationKey::PageUp;
    case VK_NEXT: return NavigationKey::PageDown;
  }
  return std::nullopt;
}

void FocusAlone(HWND list, int row) {
  // Cleared at the cost of the rows selected, not of the list (KeepSelectAllAsRanges).
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  ListView_SetSelectionMark(list, row);
  ListView_EnsureVisible(list, row, FALSE);
}

LRESULT NavigationKeys(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void*) {
  HWND list = next.hwnd();
  if (msg == WM_KEYDOWN && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
    if (std::optional<NavigationKey> key = KeyOf(wp)) {
      ListState view{ListView_GetItemCount(list), ListView_GetNextItem(list, -1, LVNI_FOCUSED),
                    ListView_GetTopIndex(list), ListView_GetCountPerPage(list)};
      if (std::optional<std::int64_t> row = NavigationTarget(*key, view))
        FocusAlone(list, static_cast<int>(*row));
      return 0;
    }
  }
  return next(msg, wp, lp);
}

}  // namespace

void HandleNavigationKeys(HWND list) { AddSubclass(list, &NavigationKeys); }

}  // namespace pd::search::results
