// The text of a window or control.
#pragma once
#include <windows.h>

#include <string>

namespace pd::test {

inline std::wstring WindowTextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A window's title (a static control's text) as the system keeps it, read without a
// message to the window: a helper thread must not wait for a thread that may be stuck
// (GetWindowText sends WM_GETTEXT to a window of another thread of this process).
inline std::wstring TitleOf(HWND hwnd) {
  wchar_t text[1024] = {};
  InternalGetWindowText(hwnd, text, 1024);
  return text;
}

// A control's own text (a combo box's, an edit box's), asked for with a deadline.
inline std::wstring TextWithin(HWND hwnd, UINT timeoutMs) {
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                           timeoutMs, &copied))
    return L"";
  return text;
}

}  // namespace pd::test
