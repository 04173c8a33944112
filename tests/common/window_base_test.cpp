// The window base's child controls: made at their places in twips with the program's UI
// font, and placed again with a new font when WM_DPICHANGED reports another scale.
#include "common/window_base_wnd.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dpi_change_win.h"

namespace pd {
namespace {

using test::FontHeight;
using test::PlaceInParent;
using test::SamePlace;
using test::UiFontHeight;

// Places that round differently at each of the DPIs below.
constexpr TwipsRect kButtonPlace{150, 310, 1505, 455};
constexpr TwipsRect kKeptPlace{2010, 95, 730, 1195};

// A window with one control from the factory and one made elsewhere and kept in place.
class PlacedWindow : public WindowBase {
 public:
  bool Make() {
    ClassSpec cls{L"Pindrake.TestPlaced"};
    if (!Create(cls, L"placed", WS_OVERLAPPEDWINDOW, 0, 40, 40, 500, 300)) return false;
    button = AddControl(L"BUTTON", L"b", BS_PUSHBUTTON, 0, 101, kButtonPlace);
    kept = CreateWindowExW(0, L"STATIC", L"k", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, hwnd(), nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    KeepInPlace(kept, kKeptPlace);
    return button && kept;
  }

  HWND button = nullptr, kept = nullptr;
  int hookCalls = 0;
  int dpiInHook = 0;
  RECT buttonInHook{};

 protected:
  void OnDpiChanged() override {
    ++hookCalls;
    dpiInHook = Dpi();
    buttonInHook = PlaceInParent(button);
  }
};

std::wstring FaceOf(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return L"<none>";
  return lf.lfFaceName;
}

TEST(WindowBaseControls, MadeAtTheirTwipsPlaceWithTheUiFont) {
  PlacedWindow w;
  ASSERT_TRUE(w.Make());
  const int dpi = w.Dpi();
  struct Row {
    const char* label;
    HWND control;
    TwipsRect place;
  };
  for (const Row& row : {Row{"factory", w.button, kButtonPlace}, Row{"kept", w.kept, kKeptPlace}}) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(SamePlace(PlaceInParent(row.control), row.place, dpi));
    EXPECT_EQ(FaceOf(row.control), L"MS UI Gothic");
    EXPECT_EQ(FontHeight(row.control), UiFontHeight(dpi));
  }
  EXPECT_EQ(GetDlgCtrlID(w.button), 101);
  EXPECT_TRUE(GetWindowLongW(w.button, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(w.hookCalls, 0);
}

TEST(WindowBaseControls, DpiChangedPlacesThemAgainWithAFontForTheNewDpi) {
  for (int dpi : {192, 144, 120}) {
    SCOPED_TRACE(dpi);
    PlacedWindow w;
    ASSERT_TRUE(w.Make());
    const int before = w.Dpi();
    if (before == dpi) GTEST_SKIP() << "the system already runs at " << dpi << " dpi";
    const LONG heightBefore = FontHeight(w.button);
    RECT suggested = test::SendDpiChanged(w.hwnd(), before, dpi);

    EXPECT_EQ(w.Dpi(), dpi);
    RECT frame{};
    GetWindowRect(w.hwnd(), &frame);
    EXPECT_TRUE(EqualRect(&frame, &suggested)) << "the suggested rectangle is the window's";
    EXPECT_TRUE(SamePlace(PlaceInParent(w.button), kButtonPlace, dpi));
    EXPECT_TRUE(SamePlace(PlaceInParent(w.kept), kKeptPlace, dpi));
    EXPECT_EQ(FontHeight(w.button), UiFontHeight(dpi));
    EXPECT_EQ(FontHeight(w.kept), UiFontHeight(dpi));
    EXPECT_NE(FontHeight(w.button), heightBefore);
    // The window's own layout runs once, at the new DPI, with the controls already placed.
    EXPECT_EQ(w.hookCalls, 1);
    EXPECT_EQ(w.dpiInHook, dpi);
    EXPECT_TRUE(SamePlace(w.buttonInHook, kButtonPlace, dpi));
  }
}

TEST(WindowBaseControls, ANewWindowAfterTheOldOneStartsAtTheSystemDpi) {
  PlacedWindow w;
  ASSERT_TRUE(w.Make());
  const int system = w.Dpi();
  const int other = system == 192 ? 144 : 192;
  test::SendDpiChanged(w.hwnd(), system, other);
  ASSERT_EQ(w.Dpi(), other);
  DestroyWindow(w.hwnd());
  ASSERT_EQ(w.hwnd(), nullptr);
  ASSERT_TRUE(w.Make());
  EXPECT_EQ(w.Dpi(), system);
  EXPECT_TRUE(SamePlace(PlaceInParent(w.button), kButtonPlace, system));
  EXPECT_EQ(FontHeight(w.button), UiFontHeight(system));
}

}  // namespace
}  // namespace pd
