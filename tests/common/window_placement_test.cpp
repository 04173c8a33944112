// Where the program's windows and boxes open: inside the work area of the owner's monitor,
// and a box over the window it belongs to, wherever that window has been moved.
#include "common/window_placement_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/dialogs_win.h"
#include "common/window_base_wnd.h"
#include "support/dialog_driver.h"
#include "support/screen_rect_win.h"

namespace pd {
namespace {

using test::CentreX;
using test::CentreY;
using test::Inside;
using test::RectText;

TEST(WindowPlacement, ARectangleIsMovedIntoTheAreaKeepingItsSize) {
  const RECT area{100, 50, 1100, 750};
  const struct {
    const char* label;
    RECT rect, placed;
  } rows[] = {
      {"inside: stays", {200, 100, 500, 300}, {200, 100, 500, 300}},
      {"above the top, as at (63, -51)", {63, -51, 563, 249}, {100, 50, 600, 350}},
      {"below the bottom", {300, 700, 600, 900}, {300, 550, 600, 750}},
      {"beyond the right", {1000, 200, 1300, 400}, {800, 200, 1100, 400}},
      {"beyond the left and the top", {-400, -400, -100, -200}, {100, 50, 400, 250}},
      {"higher than the area: its top edge inside", {200, 0, 400, 900}, {200, 50, 400, 950}},
      {"wider than the area: its left edge inside", {0, 100, 1200, 200}, {100, 100, 1300, 200}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const RECT got = ClampIntoArea(row.rect, area);
    EXPECT_TRUE(EqualRect(&got, &row.placed)) << RectText(got);
  }
}

// A visible owner at a place of the work area, and a window of the program made elsewhere.
class Plain : public WindowBase {
 public:
  bool Make(const wchar_t* cls, int x, int y, int width, int height, DWORD style = WS_OVERLAPPEDWINDOW) {
    ClassSpec windowClass{cls};
    return Create(windowClass, L"placed", style, 0, x, y, width, height);
  }
};

RECT WorkArea() {
  MONITORINFO info{sizeof info};
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// A modal window made partly off the screen opens inside the work area.
TEST(WindowPlacement, AModalWindowOpensInsideTheWorkArea) {
  const RECT area = WorkArea();
  Plain owner;
  ASSERT_TRUE(owner.Make(L"Pindrake.TestOwner", area.left + 40, area.top + 40, 300, 200));
  ShowWindow(owner.hwnd(), SW_SHOWNOACTIVATE);
  const struct {
    const char* label;
    int x, y;
  } rows[] = {{"above and left of the screen", area.left - 250, area.top - 180},
              {"below and right of it", area.right - 60, area.bottom - 30}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    static Plain* modal = nullptr;
    static RECT shown{};
    static DWORD started = 0;
    Plain window;
    ASSERT_TRUE(window.Make(L"Pindrake.TestModal", row.x, row.y, 320, 240, WS_OVERLAPPED | WS_CAPTION));
    modal = &window;
    shown = RECT{};
    started = GetTickCount();
    // Its place is read once it shows; it is closed then, or at a deadline.
    UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      if (!modal || !modal->hwnd()) return;
      if (IsWindowVisible(modal->hwnd())) GetWindowRect(modal->hwnd(), &shown);
      if (IsWindowVisible(modal->hwnd()) || GetTickCount() - started > 10000) DestroyWindow(modal->hwnd());
    });
    window.RunModal(owner.hwnd());
    KillTimer(nullptr, timer);
    modal = nullptr;
    EXPECT_EQ(shown.right - shown.left, 320) << "never shown";
    EXPECT_TRUE(Inside(shown, area)) << RectText(shown) << " in " << RectText(area);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  }
}

// The program's box opens centred over its owner, inside the work area, however far the
// owner is from the screen's middle (where the system puts a box).
TEST(WindowPlacement, TheProgramsBoxOpensOverItsOwner) {
  const RECT area = WorkArea();
  const struct {
    const char* label;
    bool owned;
    int x, y;
  } rows[] = {
      {"owner at the top left", true, area.left + 10, area.top + 10},
      {"owner at the bottom right", true, area.right - 420, area.bottom - 260},
      {"owner partly above the screen", true, area.left + 300, area.top - 150},
      {"no owner", false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Plain owner;
    ASSERT_TRUE(owner.Make(L"Pindrake.TestOwner", row.x, row.y, 400, 240));
    if (row.owned) ShowWindow(owner.hwnd(), SW_SHOW);
    RECT over = area;
    if (row.owned) GetWindowRect(owner.hwnd(), &over);
    // Centred over it; partly above the screen, the owner's middle is too high for the
    // box, which then stands at the top.
    RECT box{};
    auto placed = [&] {
      const bool across = std::abs(CentreX(box) - CentreX(over)) <= 1;
      return across && (row.y >= area.top ? std::abs(CentreY(box) - CentreY(over)) <= 1 : box.top == area.top);
    };
    bool wasPlaced = false;
    test::DialogDriver driver({{kProgramTitle, [&](HWND d) {
      // Moved when it is first activated, which may come just after it shows.
      const DWORD start = GetTickCount();
      while (GetWindowRect(d, &box) && !(wasPlaced = placed()) && GetTickCount() - start < 2000) Sleep(20);
      test::PressOk(d);
    }}});
    EXPECT_EQ(ProgramMessageBox(row.owned ? owner.hwnd() : nullptr, u"ここに", MB_OK), IDOK);
    ASSERT_EQ(driver.Taken().size(), 1u);
    EXPECT_TRUE(wasPlaced) << "the box at " << RectText(box) << ", the owner at " << RectText(over);
    EXPECT_TRUE(Inside(box, area)) << RectText(box) << " in " << RectText(area);
  }
}

}  // namespace
}  // namespace pd
