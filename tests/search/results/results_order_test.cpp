// The results list in search order and in path order through its context menu, what the
// rows show and what a copy, an open and typing see in either; the order and the left
// strip's choice kept in the store for the next window; the keyboard at a search's start.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "common/wide_win.h"
#include "search/results/results_test_support.h"
#include "search/results/results_wnd.h"
#include "support/desktop_driver_win.h"
#include "support/result_hits.h"
#include "support/test_store_win.h"
#include "support/test_window_win.h"

namespace pd::search::results {
namespace {

using namespace test;

// In the search's order: each file's hits together, as a search hands them over.
const HitRow kFound[] = {
    {u"C:\\データ\\b.txt", 2, 1, u"x"},       {u"C:\\データ\\b.txt", 5, 3, u"ab x"},
    {u"C:\\ｶﾅ.txt", 1, 1, u"x"},              {u"C:\\データ\\a\\日本.txt", 1, 1, u"x"},
    {u"C:\\Data\\Ｚ.txt", 1, 1, u"x"},        {u"C:\\data\\x.txt", 3, 2, u"xx"},
    {u"C:\\データ-1.txt", 4, 1, u"x"},
};
// The same in path order, as the system compares names: regardless of case ("Data" is
// "data"), a folder's files before a name its name begins, then line and column; ASCII
// before kana, full-width letters after ASCII ones, half-width kana last.
const int kByPath[] = {5, 4, 3, 0, 1, 6, 2};

std::vector<Text> Rows(HWND list) {
  std::vector<Text> rows;
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[512] = {};
    ListView_GetItemText(list, i, 0, text, 512);
    rows.push_back(ToText(text));
  }
  return rows;
}

std::vector<Text> EntriesOf(const int* order, std::size_t count) {
  std::vector<Text> texts;
  for (std::size_t i = 0; i < count; ++i) {
    const HitRow& h = kFound[order ? order[i] : static_cast<int>(i)];
    texts.push_back(h.path + u" //(" + ToText(std::to_wstring(h.line)) + u"):{" +
                    ToText(std::to_wstring(h.column)) + u"}" + h.lineText);
  }
  return texts;
}

void Fill(uzr& w) {
  for (const HitRow& h : kFound) {
    engine::HitBatch batch;
    batch.Add(h.line, h.column, h.lineText);
    w.AddHits(h.path, batch);
  }
}

// This program's visible menus: the context menu, and its submenu once that is open.
std::size_t OpenMenus() { return WindowsOf(GetCurrentProcessId(), L"#32768").size(); }

// Chooses an entry of the context menu's 並べ替え (access key R) by its access key, from
// the keyboard (Shift+F10), again while the window's order is not the one chosen.
bool ChooseOrder(uzr& w, WORD key, EntryOrder want) {
  static int stage = 0, ticks = 0;
  static WORD entryKey = 0;
  return ActUntil(
      "the order chosen in the context menu's 並べ替え",
      [&] {
        WaitUntil([] { return OpenMenus() == 0; }, 3000);
        stage = ticks = 0;
        entryKey = key;
        // The menu's loop runs inside the key's dispatch, so the wait below waits for it
        // to end: a key the menu lost would hold it open for good. Past two seconds the
        // menus are closed, and the choice is given again.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
          if (stage > 0 && stage < 3 && ++ticks > 40) stage = 3;
          if (stage == 0 && OpenMenus() == 1) {
            SendKeysOnce({'R'});
            stage = 1;
          } else if (stage == 1 && OpenMenus() >= 2) {
            SendKeysOnce({entryKey});
            stage = 2;
          } else if (stage == 3 && OpenMenus() > 0) {
            SendKeysOnce({VK_ESCAPE});
          }
        });
        SendKeysOnce({VK_SHIFT, VK_F10});
        WaitUntil([] { return stage >= 2 && OpenMenus() == 0; }, 3000);
        KillTimer(nullptr, timer);
        // A menu left open (a key that came too early) is closed before the next try.
        for (int i = 0; i < 3 && OpenMenus() > 0; ++i) {
          SendKeysOnce({VK_ESCAPE});
          PumpFor(100);
        }
      },
      [&] { return w.Order() == want && OpenMenus() == 0; }, {.settleMs = 300});
}

class ResultsOrderTest : public ResultsTest {
 protected:
  TestStore store;
  TestFolder dir;
};

TEST_F(ResultsOrderTest, BothOrdersShowTheirRowsAndCopyOpenAndTypeThroughThem) {
  uzr w(Openers(), nullptr, store.Fresh());
  w.Show();
  Fill(w);
  HWND list = w.List1();
  ASSERT_TRUE(GiveKeyboardTo(w));
  EXPECT_EQ(w.Order(), EntryOrder::Search);  // the default
  EXPECT_EQ(Rows(list), EntriesOf(nullptr, std::size(kFound)));

  ASSERT_TRUE(ChooseOrder(w, 'P', EntryOrder::Path));
  const std::vector<Text> byPath = EntriesOf(kByPath, std::size(kByPath));
  EXPECT_EQ(Rows(list), byPath);
  for (std::size_t i = 0; i < byPath.size(); ++i) EXPECT_EQ(w.Entry(i), byPath[i]);
  // A copy of every row writes them as shown.
  ASSERT_TRUE(GiveKeyboardTo(w));
  ASSERT_TRUE(PressKeys({VK_CONTROL, 'A'}));
  ASSERT_TRUE(WaitFor("every row selected",
                      [&] { return ListView_GetSelectedCount(list) == static_cast<UINT>(byPath.size()); }));
  ASSERT_TRUE(EmptyClipboardNow());
  ASSERT_TRUE(PressKeys({VK_CONTROL, 'C'}));
  Text copied;
  for (const Text& row : byPath) copied += row + u"\r\n";
  EXPECT_TRUE(WaitFor("the copy", [&] { return ClipboardUnicode() == copied; }));
  // What the selection covers, row by row.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(w.SelectedText(), byPath[1] + u"\r\n" + byPath[3] + u"\r\n");
  // A row opens its own entry's file.
  w.SetMode(OpenMode::Associated);
  associated.clear();
  ASSERT_TRUE(w.OpenEntry(0));
  EXPECT_EQ(associated, std::vector<Text>{kFound[kByPath[0]].path});
  // Typing a name goes to its first row as shown.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  ASSERT_TRUE(GiveKeyboardTo(w));
  ASSERT_TRUE(PressKeys({'B'}));
  EXPECT_TRUE(WaitFor("b.txt's first row focused", [&] { return ListView_GetNextItem(list, -1, LVNI_FOCUSED) == 3; }));

  // Back to the search's order, the focused entry still focused.
  ASSERT_TRUE(ChooseOrder(w, 'S', EntryOrder::Search));
  EXPECT_EQ(Rows(list), EntriesOf(nullptr, std::size(kFound)));
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 0);  // b.txt's line 2
}

TEST_F(ResultsOrderTest, ARunKeepsTheSearchOrderAndItsEndPutsTheListInTheOrderChosen) {
  uzr w(Openers(), nullptr, store.Fresh());
  w.Show();
  w.SetOrder(EntryOrder::Path);
  w.RunStarted();
  Fill(w);
  EXPECT_EQ(Rows(w.List1()), EntriesOf(nullptr, std::size(kFound)));
  // Chosen during the run, the order waits for its end.
  w.SetOrder(EntryOrder::Search);
  w.SetOrder(EntryOrder::Path);
  EXPECT_EQ(Rows(w.List1()), EntriesOf(nullptr, std::size(kFound)));
  ListView_SetItemState(w.List1(), 2, LVIS_FOCUSED, LVIS_FOCUSED);  // ｶﾅ.txt
  w.RunEnded();
  EXPECT_EQ(Rows(w.List1()), EntriesOf(kByPath, std::size(kByPath)));
  EXPECT_EQ(ListView_GetNextItem(w.List1(), -1, LVNI_FOCUSED), 6);
  // The next run starts in the search's order again.
  w.ClearList();
  w.RunStarted();
  Fill(w);
  EXPECT_EQ(Rows(w.List1()), EntriesOf(nullptr, std::size(kFound)));
}

TEST_F(ResultsOrderTest, TheOrderAndTheLeftStripsChoiceComeBackInANewWindow) {
  struct Row {
    const char* label;
    int option;  // the left strip's option clicked (-1: none)
    OpenMode mode;
  };
  const Row rows[] = {
      {"関連", 0, OpenMode::Associated},
      {"DIR", 2, OpenMode::Folder},
      {"メモ帳", 1, OpenMode::Notepad},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    {
      uzr w(Openers(), nullptr, store.Fresh());
      w.Show();
      ASSERT_TRUE(ChooseOption(GetDlgItem(w.hwnd(), 110 + row.option)));
      ASSERT_TRUE(WaitFor("the choice stored", [&] {
        return store.Fresh().GetInt(u"Results", u"Mode", -1) == static_cast<int>(row.mode);
      }));
      w.SetOrder(row.option == 2 ? EntryOrder::Path : EntryOrder::Search);
    }
    // A new window, as after a restart, with the same store.
    uzr again(Openers(), nullptr, store.Fresh());
    again.Show();
    EXPECT_EQ(again.Mode(), row.mode);
    EXPECT_EQ(again.Order(), row.option == 2 ? EntryOrder::Path : EntryOrder::Search);
    Fill(again);
    if (row.option == 2) {
      EXPECT_EQ(Rows(again.List1()), EntriesOf(kByPath, std::size(kByPath)));
    }
  }
  // Nothing stored, or what no window stores, gives the defaults.
  for (const wchar_t* stored : {L"", L"7", L"-1", L"x"}) {
    SCOPED_TRACE(ToUtf8(AsText(std::wstring_view(stored))));
    store.Fresh().Set(u"Results", u"Mode", AsText(std::wstring_view(stored)));
    store.Fresh().Set(u"Results", u"Order", AsText(std::wstring_view(stored)));
    uzr w(Openers(), nullptr, store.Fresh());
    w.Show();
    EXPECT_EQ(w.Mode(), OpenMode::Notepad);
    EXPECT_EQ(w.Order(), EntryOrder::Search);
  }
}

TEST_F(ResultsOrderTest, ASearchsStartGivesTheListTheKeyboard) {
  uzr w(Openers(), nullptr, store.Fresh());
  w.Show();
  // Another window took the keyboard, as an open dialog does until it ends.
  HiddenWindow other;
  ShowWindow(other.hwnd(), SW_SHOW);
  ASSERT_TRUE(ActUntil(
      "the other window active", [&] { SetForegroundWindow(other.hwnd()); },
      [&] { return GetForegroundWindow() == other.hwnd(); }, {.settleMs = 500}));
  SetFocus(other.hwnd());
  w.TakeKeyboard();
  EXPECT_TRUE(WaitFor("the results active with the keyboard in the list",
                      [&] { return GetForegroundWindow() == w.hwnd() && GetFocus() == w.List1(); }));
}

}  // namespace
}  // namespace pd::search::results
