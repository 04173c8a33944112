#include "common/window_base_wnd.h"

#include <algorithm>
#include <vector>

#include "common/layout.h"

namespace pd {

namespace {
// Top-level windows of this thread that take the dialog keys; a loop serves its own thread.
thread_local std::vector<HWND> t_dialogKeyWindows;

void StopDialogKeys(HWND hwnd) {
  auto& list = t_dialogKeyWindows;
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}
}  // namespace

WindowBase::~WindowBase() {
  if (hwnd_) {
    StopDialogKeys(hwnd_);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool WindowBase::Create(const ClassSpec& cls, const wchar_t* title, DWORD style, DWORD exStyle,
                        int x, int y, int width, int height, HWND owner, HMENU menu) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{sizeof existing};
  if (!GetClassInfoExW(instance, cls.name, &existing)) {
    WNDCLASSEXW wc{sizeof wc};
    wc.style = cls.style;
    wc.lpfnWndProc = &WindowBase::Proc;
    wc.hInstance = instance;
    wc.hIcon = cls.icon;
    wc.hIconSm = cls.smallIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = cls.background;
    wc.lpszClassName = cls.name;
    if (!RegisterClassExW(&wc)) return false;
  }
  return CreateWindowExW(exStyle, cls.name, title, style, x, y, width, height, owner, menu,
                         instance, this) != nullptr;
}

int WindowBase::Dpi() const {
  // GetDpiForWindow exists from Windows 10 on; look it up so older systems still run.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (hwnd_ && getDpiForWindow) {
    if (UINT dpi = getDpiForWindow(hwnd_)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int WindowBase::Twips(int twips) const { return TwipsToPixels(twips, Dpi()); }

void WindowBase::RunModal(HWND owner) {
  if (!hwnd_) return;
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  MSG msg;
  while (hwnd_ && IsWindowVisible(hwnd_)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the main loop
      break;
    }
    if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
}

void WindowBase::UseDialogKeys() {
  if (hwnd_ && std::find(t_dialogKeyWindows.begin(), t_dialogKeyWindows.end(), hwnd_) ==
                   t_dialogKeyWindows.end())
    t_dialogKeyWindows.push_back(hwnd_);
}

bool WindowBase::TranslateDialogKeys(MSG& msg) {
  if (!msg.hwnd || t_dialogKeyWindows.empty()) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (std::find(t_dialogKeyWindows.begin(), t_dialogKeyWindows.end(), root) ==
      t_dialogKeyWindows.end())
    return false;
  return IsDialogMessageW(root, &msg) != FALSE;
}

LRESULT WindowBase::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK WindowBase::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT result = 0;
  try {
    result = self->OnMessage(msg, wp, lp);
  } catch (...) {
    // A failed handler leaves the window as it was; the message counts as handled.
    result = 0;
  }
  if (msg == WM_NCDESTROY) {
    StopDialogKeys(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    try {
      self->OnDestroyed();
    } catch (...) {
    }
  }
  return result;
}

}  // namespace pd
