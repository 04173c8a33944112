// The smallest tray program: a hidden window with one tray icon, waiting for messages.
// The footprint measurement takes its idle memory as the floor Pindrake is compared with.
// Ends, as Pindrake does, on the command 1032 (終わる) or when closed.
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr UINT kExitCommand = 1032;
constexpr UINT kTrayCallback = WM_APP + 1;

NOTIFYICONDATAW Icon(HWND owner) {
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = owner;
  data.uID = 0;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  lstrcpynW(data.szTip, L"bare tray", 64);
  return data;
}

LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kExitCommand) DestroyWindow(w);
      return 0;
    case WM_DESTROY: {
      NOTIFYICONDATAW data = Icon(w);
      Shell_NotifyIconW(NIM_DELETE, &data);
      PostQuitMessage(0);
      return 0;
    }
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW cls{sizeof cls};
  cls.lpfnWndProc = Proc;
  cls.hInstance = instance;
  cls.lpszClassName = L"BareTray";
  if (!RegisterClassExW(&cls)) return 1;
  // Hidden and top-level, as Pindrake's own window is.
  HWND w = CreateWindowExW(0, cls.lpszClassName, L"bare tray", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                           nullptr);
  if (!w) return 1;
  NOTIFYICONDATAW data = Icon(w);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
