// The real Pindrake.exe: the tray menu's settings entry, and the results window taking the
// keyboard when a one-file search's open dialog has gone.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/pindrake_process_win.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"
#include "windows/settings_dlg_wnd.h"

namespace pd {
namespace {

using namespace test;

constexpr UINT kSettingsEntry = 1034;  // 設定(&T)... in the tray menu

// The settings dialog the tray menu opened, once it is up.
HWND SettingsThroughTheTrayMenu(Pindrake& app) {
  // No caption of the menu begins with T but the entry's own access key.
  if (!SetClipboardUnicode(u"検索") || !app.RightClickTrayIcon()) return nullptr;
  if (!ActUntil(
          "the tray menu closed by its access key t", [] { SendKeysOnce({'T'}); },
          [&] { return PopupMenuOf(app.pid()) == nullptr; }, {.otherPid = app.pid()}))
    return nullptr;
  return app.WaitForWindow(kSettingsDialogClass, L"Pindrake 設定", 30000);
}

TEST(TraySettingsTest, TheTrayMenusSettingsEntryOpensTheSettingsOnceOwnedByTheMainWindow) {
  FreshSettings settings;
  TestFolder temp;
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  ASSERT_TRUE(app.WaitForTrayIcon());
  HWND dialog = SettingsThroughTheTrayMenu(app);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), app.Form1());
  // Chosen again while it is up, the entry opens no second one.
  PostMessageW(app.Form1(), WM_COMMAND, kSettingsEntry, 0);
  ASSERT_TRUE(app.Settle());
  EXPECT_EQ(WindowsOf(app.pid(), kSettingsDialogClass).size(), 1u);
  ASSERT_TRUE(app.PressUntil("the settings' cancel", GetDlgItem(dialog, IDCANCEL),
                             [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
  // Closed, it opens again from the menu.
  dialog = SettingsThroughTheTrayMenu(app);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(app.PressUntil("the settings' cancel", GetDlgItem(dialog, IDCANCEL),
                             [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
  PostMessageW(app.Form1(), WM_COMMAND, kExit, 0);
  EXPECT_TRUE(app.WaitEnded("the program's exit"));
}

TEST(TraySettingsTest, AfterAOneFileSearchTheResultsListHasTheKeyboard) {
  FreshSettings settings;
  TestFolder temp;
  const std::wstring file = temp.WriteFile(L"メモ.txt", "x needle\r\n");
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  for (int round = 0; round < 2; ++round) {  // also when the window was there before
    SCOPED_TRACE(round);
    HWND results = SearchFileThroughTheOpenDialog(app, file, u"needle");
    ASSERT_TRUE(results);
    HWND list = ChildrenOf(results, L"SysListView32").at(0);
    EXPECT_TRUE(WaitFor("the results in the foreground with the keyboard in the list",
                        [&] { return GetForegroundWindow() == results && FocusOfThreadOf(results) == list; },
                        10000, app.pid()));
    ASSERT_TRUE(WaitFor("the entry listed", [&] { return ItemCount(list) == 1; }, 10000, app.pid()));
  }
  PostMessageW(app.Form1(), WM_COMMAND, kExit, 0);
  EXPECT_TRUE(app.WaitEnded("the program's exit"));
}

}  // namespace
}  // namespace pd
