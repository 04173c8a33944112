// The pump that long work on the window thread calls now and then: what waits is handed
// out, a stream of messages that never ends does not hold the work, and the program's end
// is left for the main loop.
#include "common/message_pump_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/window_base_wnd.h"

namespace pd {
namespace {

constexpr UINT kCounted = WM_APP + 1;
constexpr UINT kAgain = WM_APP + 2;  // posts itself again each time it is handled

class CountingWindow : public WindowBase {
 public:
  bool Make() { return Create(ClassSpec{L"Pindrake.TestPump"}, L"pump", WS_OVERLAPPED, 0, 0, 0, 10, 10); }
  int counted = 0, again = 0;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kCounted) ++counted;
    if (msg == kAgain) {
      ++again;
      PostMessageW(hwnd(), kAgain, 0, 0);
    }
    return WindowBase::OnMessage(msg, wp, lp);
  }
};

void DropWaiting() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(PacedPump, HandsOutWhatWaitsAtItsFirstCall) {
  CountingWindow w;
  ASSERT_TRUE(w.Make());
  DropWaiting();
  PostMessageW(w.hwnd(), kCounted, 0, 0);
  PostMessageW(w.hwnd(), kCounted, 0, 0);
  PacedPump pump;
  EXPECT_TRUE(pump.Pace());
  EXPECT_EQ(w.counted, 2);
}

TEST(PacedPump, AStreamThatNeverEndsDoesNotHoldTheWork) {
  CountingWindow w;
  ASSERT_TRUE(w.Make());
  DropWaiting();
  PostMessageW(w.hwnd(), kAgain, 0, 0);
  PacedPump pump;
  EXPECT_TRUE(pump.Pace());  // returns at all: the round has an end of its own
  EXPECT_GT(w.again, 1);
  DestroyWindow(w.hwnd());
  DropWaiting();
}

TEST(PacedPump, TheProgramsEndStopsTheWorkAndIsLeftForTheMainLoop) {
  CountingWindow w;
  ASSERT_TRUE(w.Make());
  DropWaiting();
  PostQuitMessage(7);
  PostMessageW(w.hwnd(), kCounted, 0, 0);
  PacedPump pump;
  EXPECT_FALSE(pump.Pace());
  EXPECT_FALSE(pump.Pace());  // and stays stopped
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  DropWaiting();
}

}  // namespace
}  // namespace pd
