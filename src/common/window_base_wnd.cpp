#include "common/window_base_wnd.h"

#include <algorithm>
#include <vector>

#include "common/common_controls_win.h"
#include "common/wide_win.h"
#include "common/ui_font_win.h"
#include "common/window_placement_win.h"

namespace pd {

namespace {
// Top-level windows of this thread that take the dialog keys; a loop serves its own thread.
// A pointer, made with the first window and let go with the last, rather than a vector:
// mingw-w64 runs a thread_local's destructor after freeing its storage at the thread's end.
thread_local std::vector<HWND>* t_dialogKeyWindows = nullptr;

void StopDialogKeys(HWND hwnd) {
  auto*& list = t_dialogKeyWindows;
  if (!list) return;
  list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
  if (list->empty()) {
    delete list;
    list = nullptr;
  }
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
  // A message-only window is never shown, so it holds no controls either.
  if (cls.controls && owner != HWND_MESSAGE) EnsureCommonControls();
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
  // While WM_DPICHANGED is handled, and after it, the DPI it gave is the window's.
  if (hwnd_ && dpi_ > 0) return dpi_;
  if (hwnd_ && getDpiForWindow) {
    if (UINT dpi = getDpiForWindow(hwnd_)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int WindowBase::Twips(int twips) const { return TwipsToPixels(twips, Dpi()); }

RECT WindowBase::Pixels(const TwipsRect& place) const {
  int left = Twips(place.left), top = Twips(place.top);
  return RECT{left, top, left + Twips(place.width), top + Twips(place.height)};
}

HFONT WindowBase::Font() {
  if (!font_) font_ = CreateUiFont(Dpi());
  return static_cast<HFONT>(font_ ? font_.get() : GetStockObject(DEFAULT_GUI_FONT));
}

HWND WindowBase::AddControl(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle,
                            int id, const TwipsRect& place) {
  RECT r = Pixels(place);
  HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control) return nullptr;
  SetFont(control, Font());
  controls_.push_back({control, place});
  return control;
}

void WindowBase::KeepInPlace(HWND child, const TwipsRect& place) {
  if (!child) return;
  controls_.push_back({child, place});
  PlaceControl(controls_.back());
  SetFont(child, Font(), true);
}

void WindowBase::PlaceControl(const PlacedControl& control) {
  RECT r = Pixels(control.place);
  SetWindowPos(control.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowBase::DpiChanged(int dpi, const RECT* suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  // The old font stays until every control has the new one.
  UniqueGdiObject oldFont = std::move(font_);
  HFONT font = Font();
  for (const PlacedControl& control : controls_) {
    if (!IsWindow(control.hwnd)) continue;
    SetFont(control.hwnd, font, true);
    PlaceControl(control);
  }
  if (suggested)
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  OnDpiChanged();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void WindowBase::RunModal(HWND owner) {
  if (!hwnd_) return;
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  // Wherever it was made or last left, it opens on the screen of the window it belongs to.
  KeepInWorkArea(hwnd_, owner);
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
  if (!hwnd_) return;
  auto*& list = t_dialogKeyWindows;
  if (!list) list = new std::vector<HWND>;
  if (std::find(list->begin(), list->end(), hwnd_) == list->end()) list->push_back(hwnd_);
}

bool WindowBase::TranslateDialogKeys(MSG& msg) {
  const std::vector<HWND>* list = t_dialogKeyWindows;
  if (!msg.hwnd || !list) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (std::find(list->begin(), list->end(), root) == list->end()) return false;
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
    if (msg == WM_DPICHANGED) {
      // Moved to a monitor of another scale: wParam's low word is the new DPI, lParam
      // the rectangle the system suggests at that scale.
      self->DpiChanged(LOWORD(wp), reinterpret_cast<const RECT*>(lp));
      result = 0;
    } else {
      result = self->OnMessage(msg, wp, lp);
    }
  } catch (...) {
    // A failed handler leaves the window as it was; the message counts as handled.
    result = 0;
  }
  if (msg == WM_NCDESTROY) {
    StopDialogKeys(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    // The controls are gone already; a next window starts at its own DPI.
    self->controls_.clear();
    self->font_.reset();
    self->dpi_ = 0;
    try {
      self->OnDestroyed();
    } catch (...) {
    }
  }
  return result;
}

Text WindowTextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return ToText(text);
}

}  // namespace pd
