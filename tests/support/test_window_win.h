#pragma once
// Small helpers for driving windows inside a test program: a hidden top-level window to
// own or hold controls, and user-like input sent as messages.
#include <windows.h>

#include <string>

#include "common/text.h"
#include "common/wide_win.h"
#include "common/window_base_wnd.h"
#include "support/verified_input_win.h"

namespace pd::test {

class HiddenWindow : public WindowBase {
 public:
  HiddenWindow() {
    ClassSpec cls{L"Pindrake.TestHost"};
    Create(cls, L"test host", WS_OVERLAPPEDWINDOW, 0, 0, 0, 400, 400);
  }
};

// A window's text as the program's text (desktop_driver_win.h has the wide one).
inline Text ShownText(HWND h) {
  int length = GetWindowTextLengthW(h);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), length + 1)));
  return ToText(text);
}

inline Text ListItem(HWND list, int i) {
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return ToText(text);
}

inline int ListCount(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

// A mouse click on item i of a list box, as the mouse sends it; twice for a double click.
inline void ClickListItem(HWND list, int i, bool doubleClick = false) {
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  if (doubleClick) {
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
  }
}

// Replaces an edit box's text by typing, character by character. Typed again while the box
// shows another text; the test fails when it never shows the typed one.
inline bool TypeInto(HWND edit, TextView text) {
  bool typed = false;
  return ActUntil(
      "the edit box to show the typed text",
      [&] {
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_CHAR, VK_BACK, 1);
        for (char16_t c : text) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
        typed = true;
      },
      [&] { return typed && ShownText(edit) == text; }, {.settleMs = 500});
}

}  // namespace pd::test
