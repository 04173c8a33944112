// frmAbout, the about box: its texts, its layout in twips and its keys.
#include "windows/frm_about_wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/handle_win.h"
#include "common/layout.h"
#include "common/version.h"
#include "support/desktop_driver_win.h"
#include "support/dpi_change_win.h"
#include "support/screen_report_win.h"
#include "support/verified_input_win.h"
#include "support/window_text.h"
#include "windows/window_slot_wnd.h"

namespace pd {
namespace {

using test::WindowTextOf;

// Handles what is queued, as the program's message loop does.
void PumpLikeTheProgram() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (WindowBase::TranslateDialogKeys(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Serves messages as the program does until cond holds or ms have passed.
bool ServeLikeTheProgramUntil(const std::function<bool()>& cond, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!cond()) {
    if (GetTickCount() - start >= ms) return false;
    PumpLikeTheProgram();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

using test::PlaceInParent;

// The controls' places in twips, as designed.
struct Placed {
  const char* label;
  HWND (frmAbout::*control)() const;
  TwipsRect place;
};
constexpr Placed kPlaces[] = {
    {"lblTitle", &frmAbout::lblTitle, {1410, 240, 3885, 480}},
    {"lblVersion", &frmAbout::lblVersion, {1410, 720, 3885, 225}},
    {"lblDescription", &frmAbout::lblDescription, {1440, 1560, 4485, 930}},
    {"cmdOK", &frmAbout::cmdOK, {4260, 2865, 1950, 345}},
    {"cmdSysInfo", &frmAbout::cmdSysInfo, {4260, 3315, 1950, 345}},
};

// The picture box holds the picture at the window's DPI and takes its size.
void ExpectPictureFits(const frmAbout& about) {
  auto bitmap =
      reinterpret_cast<HBITMAP>(SendMessageW(about.picIcon(), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(bitmap, nullptr) << "the picture is missing";
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, MulDiv(60, about.Dpi(), 96));
  EXPECT_EQ(info.bmHeight, MulDiv(163, about.Dpi(), 96));
  RECT inside;
  GetClientRect(about.picIcon(), &inside);
  EXPECT_EQ(inside.right, info.bmWidth);
  EXPECT_EQ(inside.bottom, info.bmHeight);
}

TEST(frmAbout, TextsAsLoaded) {
  frmAbout about;
  ASSERT_TRUE(about.Create());
  about.Show();
  EXPECT_EQ(WindowTextOf(about.hwnd()), L"P i n d r a k eのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(WindowTextOf(about.lblTitle()), L"P i n d r a k e\r\nF o r  C l i p b o a r d ");
  EXPECT_EQ(WindowTextOf(about.lblVersion()), L"V e r s i o n " PD_VERSION_STRING_W);
  EXPECT_EQ(WindowTextOf(about.cmdOK()), L"OK");
  EXPECT_EQ(WindowTextOf(about.cmdSysInfo()), L"ｼｽﾃﾑ情報(&S)...");
  EXPECT_EQ(GetWindowLongW(about.cmdOK(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_NE(WindowTextOf(about.lblDescription()).find(L"Webvisit.dll"), std::wstring::npos);
}

TEST(frmAbout, FrameAndPlacesInTwips) {
  frmAbout about;
  ASSERT_TRUE(about.Create());
  about.Show();
  LONG style = GetWindowLongW(about.hwnd(), GWL_STYLE);
  EXPECT_TRUE(GetWindowLongW(about.hwnd(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_TRUE(style & WS_SYSMENU) << "close box";
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

  RECT client;
  GetClientRect(about.hwnd(), &client);
  POINT origin{0, 0};
  ClientToScreen(about.hwnd(), &origin);
  EXPECT_EQ(client.right, about.Twips(6345));
  EXPECT_EQ(client.bottom, about.Twips(3735));
  EXPECT_EQ(origin.x, about.Twips(2340));
  EXPECT_EQ(origin.y, about.Twips(1935));

  for (const Placed& row : kPlaces) {
    SCOPED_TRACE(row.label);
    RECT r = PlaceInParent((about.*row.control)());
    EXPECT_EQ(r.left, about.Twips(row.place.left));
    EXPECT_EQ(r.top, about.Twips(row.place.top));
    EXPECT_EQ(r.right - r.left, about.Twips(row.place.width));
    EXPECT_EQ(r.bottom - r.top, about.Twips(row.place.height));
  }

  // The picture box sits at its place and takes its picture's size.
  RECT pic = PlaceInParent(about.picIcon());
  EXPECT_EQ(pic.left, about.Twips(240));
  EXPECT_EQ(pic.top, 0);
  ExpectPictureFits(about);
  if (about.Dpi() == 96) {  // the design's own size, at 15 twips a pixel
    EXPECT_EQ(pic.right - pic.left, about.Twips(960));
    EXPECT_EQ(pic.bottom - pic.top, about.Twips(2505));
  }
}

TEST(frmAbout, OnAMonitorOfAnotherScaleItIsLaidOutAgain) {
  frmAbout about;
  ASSERT_TRUE(about.Create());
  about.Show();
  const int before = about.Dpi();
  const int dpi = before == 192 ? 144 : 192;
  test::SendDpiChanged(about.hwnd(), before, dpi);
  ASSERT_EQ(about.Dpi(), dpi);
  for (const Placed& row : kPlaces) {
    SCOPED_TRACE(row.label);
    HWND control = (about.*row.control)();
    EXPECT_TRUE(test::SamePlace(PlaceInParent(control), row.place, dpi));
    EXPECT_EQ(test::FontHeight(control), test::UiFontHeight(dpi));
  }
  RECT pic = PlaceInParent(about.picIcon());
  EXPECT_EQ(pic.left, TwipsToPixels(240, dpi));
  EXPECT_EQ(pic.top, 0);
  ExpectPictureFits(about);
}

TEST(frmAbout, EnterAndEscClose) {
  struct Row {
    const char* label;
    bool onOk;  // else the key goes to the system-information button
    WPARAM key;
  };
  for (const Row& row : {Row{"Enter", true, VK_RETURN}, Row{"Esc", true, VK_ESCAPE},
                         Row{"Esc on the other button", false, VK_ESCAPE}}) {
    SCOPED_TRACE(row.label);
    frmAbout about;
    ASSERT_TRUE(about.Create());
    about.Show();
    HWND box = about.hwnd();
    HWND focus = row.onOk ? about.cmdOK() : about.cmdSysInfo();
    ASSERT_TRUE(test::ActUntil("the focus on the button", [&] { SetFocus(focus); },
                               [&] { return GetFocus() == focus; }, {.settleMs = 500}));
    // Queued for the box's button and served by the program's own loop below.
    PostMessageW(focus, WM_KEYDOWN, row.key, 1);
    PostMessageW(focus, WM_KEYUP, row.key, 0xC0000001);
    PumpLikeTheProgram();
    EXPECT_FALSE(IsWindow(box)) << "the box stayed open";
  }
}

TEST(frmAbout, ShownAgainIsTheSameBoxAndOkUnloadsIt) {
  // Owned by a hidden window, as by the program's main window: not in the taskbar.
  UniqueWindow owner(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr));
  WindowSlot<frmAbout> slot;
  frmAbout* first = slot.Show(owner.get());
  ASSERT_NE(first, nullptr);
  HWND box = first->hwnd();
  EXPECT_EQ(GetWindow(box, GW_OWNER), owner.get());
  EXPECT_EQ(slot.Show(owner.get()), first);
  EXPECT_EQ(first->hwnd(), box);

  test::PressButtonNow(first->cmdOK());
  EXPECT_FALSE(IsWindow(box)) << "OK must unload the box";
  EXPECT_EQ(slot.Get(), nullptr);
  frmAbout* fresh = slot.Show(owner.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(IsWindowVisible(fresh->hwnd()));
}

TEST(frmAbout, RealEscapeKeyCloses) {
  frmAbout about;
  ASSERT_TRUE(about.Create());
  about.Show();
  HWND box = about.hwnd();
  // xdotool sends a real key press through the X display; it reaches the box only while
  // the box is the active window, so the press is given again (the box made active first)
  // while the box stays, until a deadline.
  constexpr DWORD kSettleMs = 1000, kDeadlineMs = 20000;
  const DWORD start = GetTickCount();
  int presses = 0;
  while (IsWindow(box) && GetTickCount() - start < kDeadlineMs) {
    test::ActUntil("the about box to be the active window", [&] { SetForegroundWindow(box); },
                   [&] { return !IsWindow(box) || GetForegroundWindow() == box; }, {.settleMs = 500});
    if (!IsWindow(box)) break;
    if (!test::Xdotool(L"key Escape")) GTEST_SKIP() << "xdotool cannot be started";
    ++presses;
    ServeLikeTheProgramUntil([&] { return !IsWindow(box); }, kSettleMs);
  }
  EXPECT_FALSE(IsWindow(box)) << "Esc, pressed " << presses << " times, did not close the box\n"
                              << test::ScreenReport();
}

}  // namespace
}  // namespace pd
