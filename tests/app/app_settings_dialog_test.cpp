// The settings dialog on the program's settings: its OK writes the values to the store while
// the dialog is still on the screen, so that a program ended the moment it goes keeps them.
#include "app/app_settings_dialog_win.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_settings_win.h"
#include "common/handle_win.h"
#include "common/wide_win.h"
#include "search/chooser/choose_dir_wnd.h"
#include "support/app_settings_print.h"
#include "support/screen_report_win.h"
#include "support/test_store_win.h"
#include "support/test_window_win.h"
#include "support/verified_input_win.h"

namespace pd::app {
namespace {

// A value as the registry holds it now, read with the registry API; empty when missing.
std::wstring Registry(const test::TestStore& store, TextView section, TextView key) {
  wchar_t value[64] = {};
  DWORD bytes = sizeof value;
  const std::wstring path = ToWide(store.Fresh().SectionKeyPath(section));
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), ToWide(key).c_str(), RRF_RT_REG_SZ, nullptr, value, &bytes) !=
      ERROR_SUCCESS)
    return L"";
  return value;
}

bool IsSettingsDialog(HWND w) {
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  return std::wstring(cls) == kSettingsDialogClass;
}

// What the registry held when the dialog began to go (seen by a hook on this thread), and
// the dialog's steps, run from a timer that its own loop serves.
struct Watch {
  const test::TestStore* store = nullptr;
  std::wstring notice, skipBinary;  // "-": the dialog never went
  HWND dialog = nullptr;
  DWORD pressedAt = 0, started = 0;
  UniqueHook hook;
};
Watch* t_watch = nullptr;

LRESULT CALLBACK SeeDestroy(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_DESTROYWND && t_watch && IsSettingsDialog(reinterpret_cast<HWND>(wp))) {
    t_watch->notice = Registry(*t_watch->store, kSettingsSection, kNoHitNoticeKey);
    t_watch->skipBinary = Registry(*t_watch->store, search::chooser::kRecSection, search::chooser::kSkipBinaryKey);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  Watch& w = *t_watch;
  if (!w.dialog) {
    EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM lp) {
      if (IsSettingsDialog(h) && IsWindowVisible(h)) *reinterpret_cast<HWND*>(lp) = h;
      return TRUE;
    }, reinterpret_cast<LPARAM>(&w.dialog));
    if (!w.dialog) return;
    SendMessageW(GetDlgItem(w.dialog, kSettingsNoHitNotice), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(GetDlgItem(w.dialog, kSettingsSkipBinary), BM_SETCHECK, BST_CHECKED, 0);
  }
  if (!IsWindow(w.dialog)) return;
  // OK pressed, and again while the dialog stays (a press can come before it is ready).
  if (GetTickCount() - w.pressedAt > 2000) {
    test::PressButton(GetDlgItem(w.dialog, IDOK));
    w.pressedAt = GetTickCount();
  }
  if (GetTickCount() - w.started > 20000) {
    ADD_FAILURE() << "the dialog did not take its OK\n" << test::ScreenReport();
    DestroyWindow(w.dialog);
  }
}

TEST(AppSettingsDialog, OkStoresTheValuesWhileTheDialogIsStillUp) {
  test::TestStore store;
  test::HiddenWindow owner;
  AppSettings live{.noHitNotice = true, .skipBinary = false};
  ASSERT_TRUE(WriteAppSettings(store.Fresh(), live));
  Watch watch{&store, L"-", L"-"};
  watch.started = GetTickCount();
  watch.hook.reset(SetWindowsHookExW(WH_CBT, &SeeDestroy, nullptr, GetCurrentThreadId()));
  ASSERT_TRUE(watch.hook);
  t_watch = &watch;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, &Step);
  const bool confirmed = EditAppSettings(owner.hwnd(), store.Fresh(), live, {});
  KillTimer(nullptr, timer);
  t_watch = nullptr;
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(watch.notice, L"0") << "the notice, as the registry held it when the dialog began to go";
  EXPECT_EQ(watch.skipBinary, L"1");
  const AppSettings expected{.noHitNotice = false, .skipBinary = true};
  EXPECT_EQ(live, expected);
  EXPECT_EQ(ReadAppSettings(store.Fresh()), expected);
}

}  // namespace
}  // namespace pd::app
