// The settings dialog on the program's settings and the search conditions: it shows the
// conditions the store holds, and its OK writes the values to the store while the dialog is
// still on the screen, so that a program ended the moment it goes keeps them.
#include "app/app_settings_dialog_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_settings_win.h"
#include "common/handle_win.h"
#include "common/wide_win.h"
#include "search/conditions/conditions_store_win.h"
#include "support/app_settings_print.h"
#include "support/screen_report_win.h"
#include "support/test_store_win.h"
#include "support/test_window_win.h"
#include "support/verified_input_win.h"

namespace pd::app {
namespace {

namespace conditions = search::conditions;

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
  std::wstring notice = L"-";  // "-": the dialog never went
  // Each flag row of the conditions table: whether its box showed it on, and what the
  // registry held for it when the dialog began to go.
  std::vector<const conditions::ConditionRow*> rows;
  std::vector<bool> shown;
  std::vector<std::wstring> stored;
  HWND dialog = nullptr;
  DWORD pressedAt = 0, started = 0;
  UniqueHook hook;
};
Watch* t_watch = nullptr;

LRESULT CALLBACK SeeDestroy(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_DESTROYWND && t_watch && IsSettingsDialog(reinterpret_cast<HWND>(wp))) {
    t_watch->notice = Registry(*t_watch->store, kSettingsSection, kNoHitNoticeKey);
    t_watch->stored.clear();
    for (const conditions::ConditionRow* row : t_watch->rows)
      t_watch->stored.push_back(Registry(*t_watch->store, row->section, row->key));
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
    // Every condition's box turned over.
    for (const conditions::ConditionRow* row : w.rows) {
      HWND box = GetDlgItem(w.dialog, SettingsConditionBoxId(*row));
      const bool on = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
      w.shown.push_back(on);
      SendMessageW(box, BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
    }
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

TEST(AppSettingsDialog, ShowsTheStoredConditionsAndOkStoresEverythingWhileTheDialogIsStillUp) {
  const struct {
    const char* label;
    bool on;  // every flag row stored on, or off
  } rows[] = {{"every condition off", false}, {"every condition on", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    test::TestStore store;
    test::HiddenWindow owner;
    AppSettings live{.noHitNotice = true};
    ASSERT_TRUE(WriteAppSettings(store.Fresh(), live));
    Watch watch{&store};
    conditions::SearchConditions before = conditions::DefaultConditions();
    before.mask = u"*.txt;#skip";
    for (const conditions::ConditionRow& flag : conditions::ConditionTable()) {
      if (flag.type != conditions::ConditionType::Flag) continue;
      watch.rows.push_back(&flag);
      flag.turn(before, row.on);
    }
    for (const conditions::ConditionRow& stored : conditions::ConditionTable())
      ASSERT_TRUE(conditions::WriteCondition(store.Fresh(), stored, before));
    watch.started = GetTickCount();
    watch.hook.reset(SetWindowsHookExW(WH_CBT, &SeeDestroy, nullptr, GetCurrentThreadId()));
    ASSERT_TRUE(watch.hook);
    t_watch = &watch;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, &Step);
    const bool confirmed = EditAppSettings(owner.hwnd(), store.Fresh(), live, {});
    KillTimer(nullptr, timer);
    t_watch = nullptr;
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(watch.shown, std::vector<bool>(watch.rows.size(), row.on)) << "the boxes as the store held them";
    EXPECT_EQ(watch.notice, L"0") << "the notice, as the registry held it when the dialog began to go";
    EXPECT_EQ(watch.stored, std::vector<std::wstring>(watch.rows.size(), row.on ? L"0" : L"1"))
        << "every condition turned over, as the registry held them when the dialog began to go";
    const AppSettings expected{.noHitNotice = false};
    EXPECT_EQ(live, expected);
    EXPECT_EQ(ReadAppSettings(store.Fresh()), expected);
    conditions::SearchConditions after = before;
    for (const conditions::ConditionRow* flag : watch.rows) flag->turn(after, !row.on);
    EXPECT_TRUE(conditions::ReadConditions(store.Fresh()) == after) << "the mask kept as it was";
  }
}

}  // namespace
}  // namespace pd::app
