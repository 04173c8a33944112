#include "common/message_pump_win.h"

#include <windows.h>

#include "common/window_base_wnd.h"

namespace pd {

bool PacedPump::Pace() {
  if (quit_) return false;
  const std::uint64_t now = GetTickCount64();
  if (started_ && now - last_ < kIntervalMs) return true;
  started_ = true;
  MSG msg;
  // A round ends when nothing waits, or after an interval of its own: messages that keep
  // coming (a running search's hits) must not hold the work off for good.
  while (GetTickCount64() - now < kIntervalMs && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      quit_ = true;
      return false;
    }
    if (WindowBase::TranslateDialogKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Counted from the end of the round: a slow round still leaves the work its share.
  last_ = GetTickCount64();
  return true;
}

}  // namespace pd
