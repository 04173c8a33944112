// Form1 inside the test program: the popup's captions as the menu shows them, the
// tray callback's decoding, and the dispatch of the rewrites through the real clipboard.
#include "app/form1_wnd.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "app/menu_ids.h"
#include "app/tray_icon_win.h"
#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/verified_input_win.h"
#include "support/screen_report_win.h"

namespace pd {
namespace {

using namespace test;

struct MenuItem {
  UINT id;
  bool separator;
  bool grayed;
  Text text;
};

struct Popup {
  bool shown = false;
  std::vector<MenuItem> items;
};

Popup* g_popup = nullptr;
HWND g_form1 = nullptr;

std::vector<MenuItem> ReadMenu(HMENU menu) {
  std::vector<MenuItem> items;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t text[512] = {};
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 511;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    items.push_back({info.wID, (info.fType & MFT_SEPARATOR) != 0, (info.fState & MFS_GRAYED) != 0,
                     ToText(text)});
  }
  return items;
}

// Sends the tray's "right button released" and reads the menu while it is up. A timer of
// the menu's own loop reads it once it shows and ends it; a menu still up a while after
// EndMenu did not take it, and it is ended again, until a deadline.
struct MenuReader {
  static constexpr DWORD kAgainMs = 1000, kDeadlineMs = 20000;
  static inline DWORD started = 0, ended = 0;
  static inline bool read = false, reported = false;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    const DWORD now = GetTickCount();
    if (!PopupMenuOf(GetCurrentProcessId())) return;
    if (!read) {
      read = true;
      g_popup->shown = true;
      g_popup->items = ReadMenu(GetSubMenu(GetMenu(g_form1), 0));
    } else if (now - ended < kAgainMs) {
      return;
    } else if (now - started >= kDeadlineMs && !reported) {
      reported = true;
      ADD_FAILURE() << "the tray menu stayed up after EndMenu\n" << ScreenReport();
    }
    ended = now;
    EndMenu();
  }
};

// The menu that `open` brings, read while it is up.
Popup ReadMenuOf(Form1& form, const std::function<void(const Popup&)>& open) {
  Popup popup;
  g_popup = &popup;
  g_form1 = form.hwnd();
  MenuReader::started = GetTickCount();
  MenuReader::read = MenuReader::reported = false;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, &MenuReader::Tick);
  open(popup);
  KillTimer(nullptr, timer);
  PumpFor(50);
  return popup;
}

Popup RightClickTray(Form1& form, LPARAM code = WM_RBUTTONUP) {
  return ReadMenuOf(form, [&](const Popup&) { SendMessageW(form.hwnd(), WM_MOUSEMOVE, 0, code); });
}

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(form.Create()); }
  Form1 form;
};

Text Letters(std::size_t n) {
  Text t;
  for (std::size_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(u'A' + i % 26));
  return t;
}

TEST_F(Form1Test, PopupShowsTheEntriesInOrderWithTheirCaptions) {
  struct Case {
    const char* name;
    std::function<bool()> setClipboard;
    Text display;
  };
  const Case cases[] = {
      {"31 characters", [] { return SetClipboardUnicode(Letters(31)); }, Letters(31)},
      {"32 characters", [] { return SetClipboardUnicode(Letters(32)); }, Letters(32) + u"…"},
      {"100 characters", [] { return SetClipboardUnicode(Letters(100)); }, Letters(32) + u"…"},
      {"empty clipboard", [] { return EmptyClipboardNow(); }, u""},
      {"picture only", [] { return SetClipboardPictureOnly(); }, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.setClipboard());
    Popup popup = RightClickTray(form);
    EXPECT_TRUE(popup.shown);
    const Text& d = c.display;
    const std::vector<MenuItem> expected = {
        {IDM_TARGET_CLZ, false, false, u"このメニューを閉じる"},
        {IDM_TARGET_CLIP, false, true, u"クリップボード内データ「" + d + u"」についての処理"},
        {IDM_TARGET_FIRST + 0, false, false, d + u"をディレクトリ内から検出(子ディレクトリ含む)"},
        {IDM_TARGET_FIRST + 1, false, false, d + u"をディレクトリ内から検出"},
        {IDM_TARGET_FIRST + 2, false, false, d + u"をファイル内から検出"},
        {IDM_TARGET_FIRST + 4, true, false, u""},
        {IDM_TARGET_FIRST + 5, false, false, d + u"から、不要スペース／タブを除去"},
        {IDM_TARGET_FIRST + 6, false, false, d + u"から、改行を除去"},
        {IDM_TARGET_FIRST + 7, false, false, d + u"を７０Byte毎に改行"},
        {IDM_TARGET_FIRST + 8, false, false, d + u"に引用符をつける"},
        {IDM_TARGET_FIRST + 9, true, false, u""},
        {IDM_TARGET_FIRST + 10, false, false, d + u"を保存"},
        {0, true, false, u""},
        {IDM_EDT, false, false, u"簡易エディタ"},
        {IDM_WINDOW, false, false, u"結果ウインドウ"},
        {IDM_SETTINGS, false, false, u"設定(&T)..."},
        {IDM_EXIT, false, false, u"終わる"},
        {0, true, false, u""},
        {IDM_HELP_VER, false, false, u"バージョン情報"},
    };
    ASSERT_EQ(popup.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(popup.items[i].id, expected[i].id);
      EXPECT_EQ(popup.items[i].separator, expected[i].separator);
      if (!expected[i].separator) {
        EXPECT_EQ(popup.items[i].grayed, expected[i].grayed);
        EXPECT_EQ(ToUtf8(popup.items[i].text), ToUtf8(expected[i].text));
      }
    }
    // The hidden entry's caption is written all the same.
    EXPECT_EQ(form.Captions().targets[3], d + u"を最近使ったファイル内から検出");
  }
}

TEST_F(Form1Test, OnlyTheRightButtonReleaseOpensTheMenu) {
  ASSERT_TRUE(SetClipboardUnicode(u"first"));
  ASSERT_TRUE(RightClickTray(form).shown);
  ASSERT_EQ(form.ClipText(), u"first");
  ASSERT_TRUE(SetClipboardUnicode(u"second"));
  for (LPARAM code : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                      WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONUP}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(RightClickTray(form, code).shown);
    EXPECT_EQ(form.ClipText(), u"first");
  }
}

TEST_F(Form1Test, RewritesReplaceTheClipboardWithTheResultAlone) {
  struct Case {
    const char* name;
    int entry;
    Text clip;
    Text result;
    Text clipTextAfter;
  };
  const Text outside = u"\U0001F600 é  \u0905";
  const Case cases[] = {
      {"entry 5", 5, u"a\u3000\u3000b  c\td", u"a\u3000b cd", u"a\u3000\u3000b  c\td"},
      {"entry 6", 6, u"ab\r\ncd\r\n", u"abcd", u"ab\r\ncd\r\n"},
      {"entry 6 leaves empty text", 6, u"\r\n\r\n", u"", u"\r\n\r\n"},
      {"entry 7 trims ClipText", 7, u"abc   ", u"abc\r\n", u"abc"},
      {"entry 8", 8, u"ab\r\ncd", u">ab\r\n>cd", u"ab\r\ncd"},
      {"entry 8 unchanged characters outside the code page", 8, outside, u">" + outside, outside},
      {"entry 5 outside the code page", 5, outside, u"\U0001F600 é \u0905", outside},
      {"same text put back", 6, u"plain", u"plain", u"plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetClipboardUnicode(c.clip));
    ASSERT_TRUE(RightClickTray(form).shown);
    // Something else on the clipboard that the rewrite must remove.
    ASSERT_TRUE(SetClipboardPictureOnly());
    DWORD before = GetClipboardSequenceNumber();
    form.ChooseTarget(c.entry);
    EXPECT_NE(GetClipboardSequenceNumber(), before);
    std::optional<Text> now = ClipboardUnicode();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(ToUtf8(*now), ToUtf8(c.result));
    auto formats = ClipboardFormats();
    EXPECT_EQ(std::count(formats.begin(), formats.end(), CF_BITMAP), 0);
    EXPECT_EQ(form.ClipText(), c.clipTextAfter);
  }
}

TEST_F(Form1Test, EveryEntryDoesNothingWithAnEmptySnapshot) {
  ASSERT_TRUE(SetClipboardPictureOnly());
  ASSERT_TRUE(RightClickTray(form).shown);
  ASSERT_EQ(form.ClipText(), u"");
  DWORD before = GetClipboardSequenceNumber();
  for (int entry = 0; entry <= 10; ++entry) form.ChooseTarget(entry);
  EXPECT_EQ(GetClipboardSequenceNumber(), before);
  auto formats = ClipboardFormats();
  EXPECT_EQ(std::count(formats.begin(), formats.end(), CF_BITMAP), 1);
}

TEST_F(Form1Test, TheTipCountsARunningSearchAndGoesBackToTheName) {
  form.AddTrayIcon();
  form.ShowSearchProgress(1234);
  EXPECT_EQ(std::wstring(TrayIconData.szTip), L"Pindrake - 検索中 1,234 件");
  EXPECT_TRUE(TrayIconExists(form.hwnd()));  // modified, not added again or lost
  form.ShowSearchProgress(std::nullopt);
  EXPECT_EQ(std::wstring(TrayIconData.szTip), L"Pindrake");
  SetTrayIcon(form.hwnd(), form.icon(), u"Pindrake", NIM_DELETE);
}

// The hot key as a user presses it: the menu comes as from the icon, with the clipboard
// read then; a key another window holds is refused and the old one stays.
TEST_F(Form1Test, TheHotKeyOpensTheMenuAsTheIconDoesAndARefusedKeyKeepsTheOldOne) {
  const std::uint16_t ctrlAltP = MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_ALT);
  const std::uint16_t ctrlAltQ = MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT);
  auto press = [&](std::initializer_list<WORD> keys) {
    return ReadMenuOf(form, [&](const Popup& popup) {
      ActUntil("the hot key's menu", [&] { SendKeysOnce(keys); }, [&] { return popup.shown; },
               {.settleMs = 2000, .deadlineMs = 10000});
    });
  };
  ASSERT_TRUE(SetClipboardUnicode(u"by the key"));
  ASSERT_TRUE(form.SetHotKey(ctrlAltP));
  EXPECT_EQ(form.HotKey(), ctrlAltP);
  Popup popup = press({VK_CONTROL, VK_MENU, 'P'});
  ASSERT_TRUE(popup.shown);
  EXPECT_EQ(form.ClipText(), u"by the key");
  ASSERT_GT(popup.items.size(), 1u);
  EXPECT_EQ(popup.items[1].text, u"クリップボード内データ「by the key」についての処理");

  HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(RegisterHotKey(holder, 7, MOD_CONTROL | MOD_ALT, 'Q'));
  EXPECT_FALSE(form.SetHotKey(ctrlAltQ));
  EXPECT_EQ(form.HotKey(), ctrlAltP);
  EXPECT_FALSE(RegisterHotKey(holder, 9, MOD_CONTROL | MOD_ALT, 'P')) << "the old key is still the program's";
  UnregisterHotKey(holder, 7);
  DestroyWindow(holder);
  ASSERT_TRUE(SetClipboardUnicode(u"again"));
  EXPECT_TRUE(press({VK_CONTROL, VK_MENU, 'P'}).shown);
  EXPECT_EQ(form.ClipText(), u"again");

  // None: the key is free again for any program.
  ASSERT_TRUE(form.SetHotKey(0));
  HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  EXPECT_TRUE(RegisterHotKey(other, 8, MOD_CONTROL | MOD_ALT, 'P'));
  UnregisterHotKey(other, 8);
  DestroyWindow(other);
}

TEST_F(Form1Test, TrayIconIsAddedAndRemoved) {
  form.AddTrayIcon();
  EXPECT_TRUE(TrayIconExists(form.hwnd()));
  SetTrayIcon(form.hwnd(), form.icon(), u"Pindrake", NIM_DELETE);
  EXPECT_FALSE(TrayIconExists(form.hwnd()));
}

}  // namespace
}  // namespace pd
