// The results window's search bar in the real Pindrake.exe under Wine: a search again with
// a text put in the bar, and the texts' history kept through the program's restart.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "support/desktop_driver_win.h"
#include "support/pindrake_process_win.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"
#include "support/window_text.h"

namespace pd {
namespace {

using namespace test;

// The controls of another process's results window, by the class that each is alone of.
HWND BarText(HWND results) { return FindWindowExW(results, nullptr, L"ComboBox", nullptr); }
HWND RerunButton(HWND results) { return FindWindowExW(results, nullptr, L"Button", L"再検索(&G)"); }

// The combo box's list in another process, item by item (the system carries the text over).
std::vector<std::wstring> HistoryIn(HWND combo) {
  std::vector<std::wstring> out;
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)) return out;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    wchar_t item[256] = {};
    DWORD_PTR got = 0;
    SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG, 5000, &got);
    out.emplace_back(item);
  }
  return out;
}

int ListCount(HWND results) {
  const std::vector<HWND> lists = ChildrenOf(results, L"SysListView32");
  return lists.empty() ? -1 : ItemCount(lists[0]);
}

TEST(SearchBarE2e, ASearchAgainFromTheBarAndItsHistoryThroughARestart) {
  ASSERT_FALSE(PindrakeExe().empty()) << "PINDRAKE_EXE names the program under test";
  FreshSettings settings;
  TestFolder temp;
  const std::wstring file = temp.WriteFile(L"words.txt", "alpha\r\nbeta\r\nbeta two\r\n");
  {
    Pindrake app(temp.path());
    ASSERT_TRUE(app.Form1());
    HWND results = SearchFileThroughTheOpenDialog(app, file, u"alpha");
    ASSERT_TRUE(results);
    ASSERT_TRUE(WaitFor("the first search's entry", [&] {
      return ListCount(results) == 1 && WindowText(results) == L"けっか";
    }, 20000, app.pid()));
    HWND text = BarText(results), button = RerunButton(results);
    ASSERT_TRUE(text && button);
    EXPECT_EQ(TextWithin(text, 5000), L"alpha");
    SendMessageW(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"beta"));
    EXPECT_TRUE(app.PressUntil("再検索 with the bar's text", button, [&] {
      return ListCount(results) == 2 && WindowText(results) == L"けっか";
    }));
    EXPECT_EQ(HistoryIn(text), (std::vector<std::wstring>{L"beta", L"alpha"}));
    PostMessageW(app.Form1(), WM_COMMAND, kExit, 0);  // never lost: given once
    ASSERT_TRUE(app.WaitEnded("the program's end"));
  }
  Pindrake again(temp.path());
  ASSERT_TRUE(again.Form1());
  ASSERT_TRUE(again.Choose(kResults));
  HWND results = again.WaitForWindow(L"Pindrake.uzr");
  ASSERT_TRUE(results);
  EXPECT_EQ(HistoryIn(BarText(results)), (std::vector<std::wstring>{L"beta", L"alpha"}));
  PostMessageW(again.Form1(), WM_COMMAND, kExit, 0);
  EXPECT_TRUE(again.WaitEnded("the program's end"));
}

}  // namespace
}  // namespace pd
