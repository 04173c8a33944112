#include "search/results/list_selection_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <new>

#include "common/control_subclass_win.h"
#include "search/results/selected_rows.h"

namespace pd::search::results {

namespace {

// Up to this many of the list view's own selected rows are cleared one by one; past it the
// list view clears them all itself, row by row through the whole list.
constexpr LRESULT kClearOneByOneUpTo = 64;

struct KeptSelection {
  SelectedRows rows;
  bool kept = false;  // the ranges are the selection, not the list view's own
};

// The list view itself (`own` passes a message on to it).
void SetOwnState(const SubclassNext& own, int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = mask;
  own(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int OwnNext(const SubclassNext& own, int after, UINT flags) {
  return static_cast<int>(own(LVM_GETNEXTITEM, static_cast<WPARAM>(after), flags));
}

void RedrawRow(const SubclassNext& own, int row) { own(LVM_REDRAWITEMS, row, row); }

// Empties the list view's own selection at the cost of the rows it holds. Wine's list view
// finds the next selected row by looking at every row after the last: the focused row, most
// often the only one, is cleared without a look, and the look stops at the last of them.
void ClearOwnSelection(const SubclassNext& own) {
  LRESULT left = own(LVM_GETSELECTEDCOUNT, 0, 0);
  if (left == 0) return;
  if (left > kClearOneByOneUpTo) {
    SetOwnState(own, -1, 0, LVIS_SELECTED);
    return;
  }
  const int focused = OwnNext(own, -1, LVNI_FOCUSED);
  if (focused >= 0 && (own(LVM_GETITEMSTATE, focused, LVIS_SELECTED) & LVIS_SELECTED)) {
    SetOwnState(own, focused, 0, LVIS_SELECTED);
    --left;
  }
  for (int i = -1; left > 0 && (i = OwnNext(own, i, LVNI_SELECTED)) >= 0; --left)
    SetOwnState(own, i, 0, LVIS_SELECTED);
}

void HandBack(HWND list, KeptSelection& s) {
  s.kept = false;
  s.rows.Clear();
  InvalidateRect(list, nullptr, FALSE);
}

int RowAt(const SubclassNext& own, LPARAM lp) {
  LVHITTESTINFO hit{};
  hit.pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return static_cast<int>(own(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void Toggle(const SubclassNext& own, KeptSelection& s, int row) {
  s.rows.Set(row, !s.rows.Contains(row));
  SetOwnState(own, row, LVIS_FOCUSED, LVIS_FOCUSED);
  own(LVM_SETSELECTIONMARK, 0, row);
  RedrawRow(own, row);
}

// LVM_SETITEMSTATE: selection goes to the ranges once they are kept, the rest to the list view.
LRESULT SetState(const SubclassNext& own, KeptSelection& s, int row, const LVITEMW& item) {
  LVITEMW rest = item;
  rest.stateMask &= ~LVIS_SELECTED;
  if (item.stateMask & LVIS_SELECTED) {
    const bool select = (item.state & LVIS_SELECTED) != 0;
    if (row < 0) {
      ClearOwnSelection(own);
      if (select) {
        s.rows.SelectAll(own(LVM_GETITEMCOUNT, 0, 0));
        s.kept = true;
        InvalidateRect(own.hwnd(), nullptr, FALSE);
      } else if (s.kept) {
        HandBack(own.hwnd(), s);
      }
    } else if (s.kept) {
      s.rows.Set(row, select);
      RedrawRow(own, row);
    } else {
      rest.stateMask |= LVIS_SELECTED;
    }
  }
  if (rest.stateMask == 0) return TRUE;
  return own(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rest));
}

LRESULT NextItem(const SubclassNext& own, const KeptSelection& s, int start, UINT flags) {
  const UINT rest = flags & ~LVNI_SELECTED;
  if (rest == 0) return s.rows.NextAfter(start);
  // With a direction or the focus: the list view's next such row that is selected.
  for (int i = start; (i = OwnNext(own, i, rest)) >= 0 && i != start;)
    if (s.rows.Contains(i)) return i;
  return -1;
}

bool IsInput(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

// Input while the ranges are the selection.
LRESULT OnInput(const SubclassNext& own, KeptSelection& s, UINT msg, WPARAM wp, LPARAM lp) {
  HWND list = own.hwnd();
  const bool control = (wp & MK_CONTROL) != 0, shift = (wp & MK_SHIFT) != 0;
  if (msg == WM_LBUTTONDOWN) {
    const int row = RowAt(own, lp);
    if (control && !shift && row >= 0) {
      SetFocus(list);
      Toggle(own, s, row);
      return 0;
    }
    HandBack(list, s);  // a plain or Shift click makes a new selection
    return own(msg, wp, lp);
  }
  if (msg == WM_RBUTTONDOWN) {
    const int row = RowAt(own, lp);
    if (row < 0 || !s.rows.Contains(row)) {
      HandBack(list, s);
      return own(msg, wp, lp);
    }
    // A selected row keeps the selection: the list view sees that row selected, and its
    // context menu comes from inside this call.
    SetOwnState(own, row, LVIS_SELECTED, LVIS_SELECTED);
    const LRESULT r = own(msg, wp, lp);
    if (s.kept) SetOwnState(own, row, 0, LVIS_SELECTED);
    return r;
  }
  if (msg == WM_KEYDOWN && wp == VK_SPACE && GetKeyState(VK_CONTROL) < 0) {
    const int focused = OwnNext(own, -1, LVNI_FOCUSED);
    if (focused >= 0) Toggle(own, s, focused);
    return 0;
  }
  // Any other input the list view answers with a selection of its own hands it back.
  const LRESULT r = own(msg, wp, lp);
  if (s.kept && own(LVM_GETSELECTEDCOUNT, 0, 0) > 0) HandBack(list, s);
  return r;
}

LRESULT KeepSelection(const SubclassNext& own, UINT msg, WPARAM wp, LPARAM lp, void* data) {
  auto& s = *static_cast<KeptSelection*>(data);
  switch (msg) {
    case LVM_SETITEMSTATE:
      if (!lp) break;
      return SetState(own, s, static_cast<int>(wp), *reinterpret_cast<const LVITEMW*>(lp));
    case LVM_GETITEMSTATE:
      if (!s.kept || !(lp & LVIS_SELECTED)) break;
      return own(msg, wp, lp & ~LVIS_SELECTED) | (s.rows.Contains(static_cast<int>(wp)) ? LVIS_SELECTED : 0);
    case LVM_GETSELECTEDCOUNT:
      if (!s.kept) break;
      return static_cast<LRESULT>(s.rows.Count());
    case LVM_GETNEXTITEM:
      if (!s.kept || !(LOWORD(lp) & LVNI_SELECTED)) break;
      return NextItem(own, s, static_cast<int>(wp), LOWORD(lp));
    case LVM_SETITEMCOUNT:
      if (s.kept) {
        s.rows.Truncate(static_cast<std::int64_t>(wp));
        if (s.rows.Count() == 0) HandBack(own.hwnd(), s);
      }
      break;
    case LVM_DELETEALLITEMS:
      if (s.kept) HandBack(own.hwnd(), s);
      break;
  }
  if (s.kept && IsInput(msg)) return OnInput(own, s, msg, wp, lp);
  return own(msg, wp, lp);
}

}  // namespace

void KeepSelectAllAsRanges(HWND list) {
  auto* kept = new (std::nothrow) KeptSelection;
  if (kept)
    AddSubclass(list, &KeepSelection, kept, [](void* data) { delete static_cast<KeptSelection*>(data); });
}

}  // namespace pd::search::results
