// The common controls are loaded by the first window that may hold controls, not at
// start-up: a hidden window without controls and a message-only window leave comctl32
// (and comdlg32) unloaded. Its own test program, so nothing else has loaded them first.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/window_base_wnd.h"

namespace pd {
namespace {

bool Loaded(const wchar_t* dll) { return GetModuleHandleW(dll) != nullptr; }

class TestWindow : public WindowBase {
 public:
  bool Make(const wchar_t* name, bool controls, HWND owner) {
    ClassSpec cls{name};
    cls.controls = controls;
    return Create(cls, L"lazy", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200, owner);
  }
  HWND List() {
    return AddControl(WC_LISTVIEWW, L"", LVS_REPORT, 0, 101, TwipsRect{0, 0, 1500, 1500});
  }
};

TEST(LazyCommonControls, LoadedByTheFirstWindowThatMayHoldControls) {
  TestWindow hidden, message, dialog;
  struct Step {
    const char* label;
    std::function<bool()> act;
    bool comctl32;  // loaded after the step
  };
  const std::vector<Step> steps = {
      {"at start", [] { return true; }, false},
      {"a hidden window without controls",
       [&] { return hidden.Make(L"Pindrake.TestLazyHidden", false, nullptr); }, false},
      {"a message-only window",
       [&] { return message.Make(L"Pindrake.TestLazyMessage", true, HWND_MESSAGE); }, false},
      {"a window that may hold controls",
       [&] { return dialog.Make(L"Pindrake.TestLazyDialog", true, nullptr); }, true},
      {"a list view in it", [&] { return dialog.List() != nullptr; }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    ASSERT_TRUE(s.act());
    EXPECT_EQ(Loaded(L"comctl32.dll"), s.comctl32);
    EXPECT_FALSE(Loaded(L"comdlg32.dll"));  // only a file dialog loads it
  }
}

}  // namespace
}  // namespace pd
