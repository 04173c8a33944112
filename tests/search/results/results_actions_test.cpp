// The results window through real input: Enter, the context menu (by mouse, Shift+F10
// and the menu key) and its every entry, and the list's own keys.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/wide_win.h"
#include "search/results/context_menu_answer.h"
#include "search/results/results_test_support.h"
#include "search/results/results_wnd.h"
#include "support/dialog_driver.h"
#include "support/result_hits.h"

namespace pd::search::results {
namespace {

using namespace test;

std::wstring FolderOf(const Text& path) { return ToWide(path.substr(0, path.rfind(u'\\') + 1)); }

void Choose(HWND list, std::initializer_list<int> selected, int focused) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (int i : selected) ListView_SetItemState(list, i, LVIS_SELECTED, LVIS_SELECTED);
  if (focused >= 0) ListView_SetItemState(list, focused, LVIS_FOCUSED, LVIS_FOCUSED);
}

int Focused(HWND list) { return ListView_GetNextItem(list, -1, LVNI_FOCUSED); }

class ResultsInputTest : public ResultsTest {
 protected:
  // Shown, filled and with the keyboard in its list.
  void Ready(uzr& w, std::initializer_list<HitRow> rows) {
    w.Show();
    AddHits(w, rows);
    ASSERT_TRUE(GiveKeyboardTo(w));
  }
  TestFolder dir;
};

const Text kA = u"C:\\one\\a.txt", kB = u"C:\\two\\日本語 b.txt", kC = u"C:\\three\\c.txt";

TEST_F(ResultsInputTest, EnterOpensTheChosenEntriesInTheSelectedMode) {
  uzr w(Openers(), nullptr);
  Ready(w, {{kA, 1, 1, u"x"}, {kB, 2, 1, u"x"}, {kC, 3, 1, u"x"}});
  struct Row {
    const char* label;
    std::initializer_list<int> selected;
    int focused;
    OpenMode mode;
    std::vector<std::wstring> want;  // sorted
  };
  const Row rows[] = {
      {"the focused, selected entry in Notepad", {1}, 1, OpenMode::Notepad, {ToWide(kB)}},
      {"the focused entry when none is selected", {}, 2, OpenMode::Folder, {FolderOf(kC)}},
      {"every selected entry, not the focused one", {0, 2}, 1, OpenMode::Notepad,
       {ToWide(kA), ToWide(kC)}},
      {"three at once", {0, 1, 2}, 0, OpenMode::Folder, {FolderOf(kA), FolderOf(kC), FolderOf(kB)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Choose(w.List1(), row.selected, row.focused);
    w.SetMode(row.mode);
    std::vector<std::wstring> want = row.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(RecordedByEach(dir, want.size(), [] { PressKeys({VK_RETURN}); }), want);
  }
  // In the association mode they go to the launcher in list order.
  Choose(w.List1(), {2, 0}, 2);
  w.SetMode(OpenMode::Associated);
  associated.clear();
  PressKeys({VK_RETURN});
  EXPECT_TRUE(WaitFor("two opened", [&] { return associated.size() == 2; }));
  EXPECT_EQ(associated, (std::vector<Text>{kA, kC}));
}

TEST_F(ResultsInputTest, EnterAsksBeforeOpeningMoreThanTen) {
  uzr w(Openers(), nullptr);
  w.Show();
  std::vector<Text> paths;
  for (int i = 0; i < 12; ++i) {
    paths.push_back(u"C:\\many\\" + ToText(std::to_wstring(i)) + u".txt");
    AddHits(w, {{paths.back(), 1, 1, u"x"}});
  }
  ASSERT_TRUE(GiveKeyboardTo(w));
  w.SetMode(OpenMode::Associated);
  auto select = [&](int count) {
    ListView_SetItemState(w.List1(), -1, 0, LVIS_SELECTED);
    for (int i = 0; i < count; ++i) ListView_SetItemState(w.List1(), i, LVIS_SELECTED, LVIS_SELECTED);
  };
  auto answer = [](WPARAM button) {
    return DialogDriver::Step{L"P i n d r a k e",
                              [button](HWND box) { SendCommand(box, static_cast<WORD>(button)); }};
  };
  struct Row {
    const char* label;
    int selected;
    bool asked;
    WPARAM button;
    std::size_t opened;
  };
  const Row rows[] = {
      {"ten: no question", 10, false, 0, 10},
      {"eleven, and the user says no", 11, true, IDNO, 0},
      {"eleven, and the user says yes", 11, true, IDYES, 11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    select(row.selected);
    associated.clear();
    DialogDriver driver(row.asked ? std::vector<DialogDriver::Step>{answer(row.button)}
                                  : std::vector<DialogDriver::Step>{});
    PressKeys({VK_RETURN});
    // The question is modal inside the key's handling: once it was taken, it is answered.
    EXPECT_TRUE(WaitFor("the question taken, or the entries opened", [&] {
      return row.asked ? !driver.Taken().empty() : associated.size() == row.opened;
    }));
    EXPECT_EQ(associated, std::vector<Text>(paths.begin(), paths.begin() + row.opened));
    EXPECT_TRUE(driver.Unexpected().empty());
    if (row.asked) {
      ASSERT_EQ(driver.Taken().size(), 1u);
      EXPECT_EQ(driver.Taken()[0].text, L"11 個のファイルをすべて開きます。よろしいですか？");
      EXPECT_EQ(driver.Taken()[0].buttons, 2);
    }
  }
}

DialogDriver::Step Answer(WPARAM button) {
  return DialogDriver::Step{L"P i n d r a k e",
                            [button](HWND box) { SendCommand(box, static_cast<WORD>(button)); }};
}

TEST_F(ResultsInputTest, EnterOpensEachFileOnceAndNeverMoreThanTheBound) {
  uzr w(Openers(), nullptr);
  w.Show();
  // Twelve hits of one file, then sixty files of a hit each.
  const Text one = u"C:\\one\\file.txt";
  for (int line = 1; line <= 12; ++line) AddHits(w, {{one, static_cast<std::uint64_t>(line), 1, u"x"}});
  std::vector<Text> many;
  for (int i = 0; i < 60; ++i) {
    many.push_back(u"C:\\many\\" + ToText(std::to_wstring(100 + i)) + u".txt");
    AddHits(w, {{many.back(), 1, 1, u"x"}});
  }
  ASSERT_TRUE(GiveKeyboardTo(w));
  w.SetMode(OpenMode::Associated);
  auto select = [&](int first, int count) {
    ListView_SetItemState(w.List1(), -1, 0, LVIS_SELECTED);
    for (int i = first; i < first + count; ++i)
      ListView_SetItemState(w.List1(), i, LVIS_SELECTED, LVIS_SELECTED);
  };
  // The twelve hits of one file: it opens once, with no question.
  select(0, 12);
  associated.clear();
  {
    DialogDriver driver({});
    PressKeys({VK_RETURN});
    EXPECT_TRUE(WaitFor("the file opened", [&] { return !associated.empty(); }));
    PumpFor(300);
    EXPECT_EQ(associated, std::vector<Text>{one});
    EXPECT_TRUE(driver.Taken().empty());
  }
  // Sixty files, and Yes: the question says so, and only the first fifty open.
  select(12, 60);
  associated.clear();
  DialogDriver driver({Answer(IDYES)});
  PressKeys({VK_RETURN});
  EXPECT_TRUE(WaitFor("the first fifty opened", [&] { return associated.size() >= 50; }));
  PumpFor(300);
  EXPECT_EQ(associated, std::vector<Text>(many.begin(), many.begin() + 50));
  ASSERT_EQ(driver.Taken().size(), 1u);
  EXPECT_EQ(driver.Taken()[0].text,
            L"60 個のファイルのうち、一覧の順に最初の 50 個を開きます。よろしいですか？");
}

TEST_F(ResultsInputTest, TheAssociationAsksBeforeOpeningAFileThatRuns) {
  uzr w(Openers(), nullptr);
  const Text tool = u"C:\\work\\tool.bat";
  Ready(w, {{tool, 1, 1, u"echo x"}});
  Choose(w.List1(), {0}, 0);
  const struct {
    const char* label;
    OpenMode mode;
    bool asked;
    WPARAM button;
    bool opened;
  } rows[] = {
      {"association, and the user says no", OpenMode::Associated, true, IDNO, false},
      {"association, and the user says yes", OpenMode::Associated, true, IDYES, true},
      {"Notepad never asks", OpenMode::Notepad, false, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    w.SetMode(row.mode);
    associated.clear();
    DialogDriver driver(row.asked ? std::vector<DialogDriver::Step>{Answer(row.button)}
                                  : std::vector<DialogDriver::Step>{});
    if (row.mode == OpenMode::Notepad) {
      EXPECT_EQ(RecordedByEach(dir, 1, [] { PressKeys({VK_RETURN}); }),
                std::vector<std::wstring>{ToWide(tool)});
    } else {
      PressKeys({VK_RETURN});
      EXPECT_TRUE(WaitFor("the question taken", [&] { return !driver.Taken().empty(); }));
      PumpFor(300);
      EXPECT_EQ(associated, row.opened ? std::vector<Text>{tool} : std::vector<Text>{});
    }
    ASSERT_EQ(driver.Taken().size(), row.asked ? 1u : 0u);
    if (row.asked) {
      EXPECT_EQ(driver.Taken()[0].text,
                L"「C:\\work\\tool.bat」は開くと中身が実行される種類のファイルです。開きますか？");
    }
    EXPECT_TRUE(driver.Unexpected().empty());
  }
}

TEST_F(ResultsInputTest, TheContextMenuDoesEachOfItsEntries) {
  uzr w(Openers(), nullptr);
  Ready(w, {{kA, 1, 1, u"first"}, {kA, 5, 2, u"again"}, {kB, 2, 1, u"x"}, {kC, 3, 1, u"y"}});
  HWND list = w.List1();
  std::wstring saved = dir.path() + L"結果.txt";
  std::wstring readOnly = dir.WriteFile(L"ro.txt", "kept");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  enum class Check { Records, Clipboard, File, SaveFails };
  struct Row {
    const char* label;
    Trigger trigger;
    std::initializer_list<int> selected;
    int focused;
    OpenMode mode;
    WORD key;
    Check check;
    std::vector<std::wstring> records;  // sorted
    Text clipboard;
  };
  const Row rows[] = {
      {"open, by a right click, in the selected mode", Trigger::RightClick, {}, -1,
       OpenMode::Folder, 'O', Check::Records, {FolderOf(kB)}, {}},
      {"Notepad whatever the mode, by Shift+F10", Trigger::ShiftF10, {3}, 3,
       OpenMode::Associated, 'N', Check::Records, {ToWide(kC)}, {}},
      {"the folder whatever the mode, by the menu key, for each chosen entry",
       Trigger::MenuKey, {0, 3}, 0, OpenMode::Notepad, 'F', Check::Records,
       {FolderOf(kC), FolderOf(kA)}, {}},
      {"copy, as Ctrl+C", Trigger::ShiftF10, {1, 2}, 2, OpenMode::Notepad, 'C', Check::Clipboard, {},
       kA + u" //(5):{2}again\r\n" + kB + u" //(2):{1}x\r\n"},
      {"copy the paths only, each once", Trigger::MenuKey, {0, 1, 2, 3}, 1, OpenMode::Notepad, 'P',
       Check::Clipboard, {}, kA + u"\r\n" + kB + u"\r\n" + kC + u"\r\n"},
      {"save the results", Trigger::RightClick, {}, -1, OpenMode::Notepad, 'S', Check::File, {}, {}},
      {"save the results where they can't go", Trigger::ShiftF10, {0}, 0, OpenMode::Notepad, 'S',
       Check::SaveFails, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Choose(list, row.selected, row.focused);
    w.SetMode(row.mode);
    associated.clear();
    ASSERT_TRUE(SetClipboardUnicode(u"before"));
    const int target = row.focused >= 0 ? row.focused : 2;  // the row a right click hits
    std::vector<DialogDriver::Step> steps;
    if (row.check == Check::File)
      steps.push_back({L"ファイル名を付けて保存", [&](HWND d) { TypeFileNameAndOk(d, saved); }});
    if (row.check == Check::SaveFails) {
      steps.push_back({L"ファイル名を付けて保存", [&](HWND d) { TypeFileNameAndOk(d, readOnly); }});
      steps.push_back({L"P i n d r a k e", [](HWND d) { PressOk(d); }});
    }
    DialogDriver driver(steps);
    // A right click chooses its row; a key leaves the entries chosen as they are. Either
    // way an entry is chosen, so the menu offers to open it.
    std::function<bool()> expected = [&] {
      const bool opens = !MenuAnswer::captions.empty() && MenuAnswer::captions[0].rfind(L"-", 0) != 0;
      if (row.trigger == Trigger::RightClick)
        return opens && ListView_GetItemState(list, target, LVIS_SELECTED) != 0;
      return opens &&
             static_cast<int>(ListView_GetSelectedCount(list)) == static_cast<int>(row.selected.size());
    };
    auto act = [&] { AnswerContextMenu(list, row.trigger, target, row.key, expected); };
    if (row.check == Check::Records) {
      std::vector<std::wstring> want = row.records;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(RecordedByEach(dir, want.size(), act), want)
          << "the menu: " << ToUtf8(AsText(MenuAnswer::Captions()));
      EXPECT_TRUE(associated.empty());
    } else {
      act();
      WaitFor("the dialogs the entry shows", [&] { return driver.Taken().size() == steps.size(); });
    }
    EXPECT_TRUE(driver.Unexpected().empty());
    if (row.check == Check::Clipboard) {
      EXPECT_EQ(ClipboardUnicode(), row.clipboard);
    }
    if (row.check == Check::File) {
      std::string bytes;
      EXPECT_TRUE(WaitFor("the saved file", [&] { return ReadFileBytes(saved, bytes); }));
      EXPECT_EQ(bytes, "\xEF\xBB\xBF" + ToUtf8(kA) + " //(1):{1}first\r\n" + ToUtf8(kA) +
                           " //(5):{2}again\r\n" + ToUtf8(kB) + " //(2):{1}x\r\n" + ToUtf8(kC) +
                           " //(3):{1}y\r\n");
    }
    if (row.check == Check::SaveFails) {
      ASSERT_EQ(driver.Taken().size(), 2u);
      EXPECT_EQ(driver.Taken()[1].text, L"「" + readOnly + L"」に保存できませんでした。");
      std::string bytes;
      EXPECT_TRUE(ReadFileBytes(readOnly, bytes));
      EXPECT_EQ(bytes, "kept");
    }
    // From the keyboard the menu stands under the focused row's text.
    if (row.trigger != Trigger::RightClick) {
      RECT r{};
      ListView_GetItemRect(list, row.focused, &r, LVIR_BOUNDS);
      POINT under{w.RowTextLeft(row.focused), r.bottom};
      ClientToScreen(list, &under);
      EXPECT_NEAR(MenuAnswer::place.left, under.x, 3);
      EXPECT_NEAR(MenuAnswer::place.top, under.y, 3);
    }
  }
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(MenuAnswer::captions,
            (std::vector<std::wstring>{L"開く(&O)\tEnter", L"メモ帳で開く(&N)", L"フォルダを開く(&F)",
                                       L"エディタで開く(&E)\tShift+Enter", L"", L"コピー(&C)\tCtrl+C",
                                       L"パスだけコピー(&P)", L"", L"結果をファイルに保存(&S)...", L"並べ替え(&R)", L"",
                                       L"✓プレビュー(&V)\tF8", L"全角/半角・かなを区別しない(&Z)",
                                       L"設定(&T)..."}));
}

// A close that comes while a save is under way waits for it, and stops it: the file stays
// as it was, no failure is told, and then the window goes.
TEST_F(ResultsInputTest, ClosingTheWindowDuringASaveStopsItAndKeepsTheFile) {
  uzr w(Openers(), nullptr);
  Ready(w, {{kA, 1, 1, u"first"}, {kB, 2, 1, u"x"}});
  Choose(w.List1(), {0}, 0);
  const std::wstring target = dir.WriteFile(L"kept.txt", "kept");
  const HWND results = w.hwnd();
  DialogDriver driver({{L"ファイル名を付けて保存", [&](HWND d) {
                          SendMessageW(results, WM_CLOSE, 0, 0);  // handled before the OK
                          TypeFileNameAndOk(d, target);
                        }}});
  EXPECT_TRUE(AnswerContextMenu(w.List1(), Trigger::ShiftF10, 0, 'S', [] { return true; }));
  EXPECT_TRUE(WaitFor("the window closed", [&] { return !w.Exists(); }));
  PumpFor(300);
  EXPECT_EQ(driver.Taken().size(), 1u);
  EXPECT_TRUE(driver.Unexpected().empty());
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(target, bytes));
  EXPECT_EQ(bytes, "kept");
  // Nothing of the stopped save is left beside it.
  WIN32_FIND_DATAW data;
  std::vector<std::wstring> files;
  UniqueFind find(FindFirstFileW((dir.path() + L"*").c_str(), &data));
  if (find) do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
  EXPECT_EQ(files, std::vector<std::wstring>{L"kept.txt"});
}

TEST_F(ResultsInputTest, WithNothingChosenTheMenuOffersOnlySaving) {
  uzr w(Openers(), nullptr);
  Ready(w, {{kA, 1, 1, u"x"}});
  Choose(w.List1(), {}, -1);
  EXPECT_TRUE(AnswerContextMenu(w.List1(), Trigger::MenuKey, 0, VK_ESCAPE, [] { return true; }));
  EXPECT_EQ(MenuAnswer::captions,
            (std::vector<std::wstring>{L"-開く(&O)\tEnter", L"-メモ帳で開く(&N)", L"-フォルダを開く(&F)",
                                       L"-エディタで開く(&E)\tShift+Enter", L"", L"-コピー(&C)\tCtrl+C",
                                       L"-パスだけコピー(&P)", L"", L"結果をファイルに保存(&S)...", L"並べ替え(&R)", L"",
                                       L"✓プレビュー(&V)\tF8", L"全角/半角・かなを区別しない(&Z)",
                                       L"設定(&T)..."}));
  EXPECT_TRUE(w.Exists());
}

TEST_F(ResultsInputTest, ARightClickOnNoRowOffersOnlySaving) {
  uzr w(Openers(), nullptr);
  Ready(w, {{kA, 1, 1, u"x"}, {kB, 2, 1, u"x"}});
  // A selection first: the click below the rows clears it, and the focused row it leaves
  // is not what the menu acts on.
  Choose(w.List1(), {1}, 1);
  EXPECT_TRUE(AnswerContextMenu(w.List1(), Trigger::RightClickOnNoRow, 1, VK_ESCAPE,
                                [&] { return ListView_GetSelectedCount(w.List1()) == 0; }));
  EXPECT_EQ(MenuAnswer::captions,
            (std::vector<std::wstring>{L"-開く(&O)\tEnter", L"-メモ帳で開く(&N)", L"-フォルダを開く(&F)",
                                       L"-エディタで開く(&E)\tShift+Enter", L"", L"-コピー(&C)\tCtrl+C",
                                       L"-パスだけコピー(&P)", L"", L"結果をファイルに保存(&S)...", L"並べ替え(&R)", L"",
                                       L"✓プレビュー(&V)\tF8", L"全角/半角・かなを区別しない(&Z)",
                                       L"設定(&T)..."}));
}

TEST_F(ResultsInputTest, TheListKeysWorkAsInAnyList) {
  uzr w(Openers(), nullptr);
  w.Show();
  const char16_t* names[] = {u"alpha", u"beta", u"Gamma", u"delta"};
  for (int i = 0; i < 40; ++i)
    AddHits(w, {{u"C:\\run\\" + Text(names[i / 10]) + ToText(std::to_wstring(i)) + u".txt", 1, 1, u"x"}});
  ASSERT_TRUE(GiveKeyboardTo(w));
  HWND list = w.List1();
  Choose(list, {0}, 0);
  const int page = ListView_GetCountPerPage(list);
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 40);
  struct Row {
    const char* label;
    std::initializer_list<WORD> keys;
    int focused;
  };
  const Row rows[] = {
      {"End: the last entry", {VK_END}, 39},
      {"Home: the first", {VK_HOME}, 0},
      {"Page Down: the page's last", {VK_NEXT}, page - 1},
      {"Page Up: back to the first", {VK_PRIOR}, 0},
      {"typing: the first entry whose file name begins with the letter, any case", {'G'}, 20},
      {"Esc does nothing (the next key still moves on from the same row)", {VK_ESCAPE}, 20},
      {"Down after it", {VK_DOWN}, 21},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    for (WORD key : row.keys) EXPECT_TRUE(PressKeys({key}));
    // The key has reached the list; its move is made as it is served.
    EXPECT_TRUE(WaitFor("the focus to move", [&] { return Focused(list) == row.focused; }, 3000));
    EXPECT_EQ(Focused(list), row.focused);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), row.focused);
    EXPECT_TRUE(IsWindowVisible(w.hwnd()));
    EXPECT_EQ(w.EntryCount(), 40u);
  }
  EXPECT_TRUE(PressKeys({VK_CONTROL, 'A'}));
  EXPECT_TRUE(WaitFor("every entry selected", [&] { return ListView_GetSelectedCount(list) == 40u; }));
}

// A click on a row with keys held, as real input.
void ClickRow(HWND list, int row, MouseButton button, std::initializer_list<WORD> held) {
  RECT r{};
  ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
  POINT at{40, (r.top + r.bottom) / 2};
  ClientToScreen(list, &at);
  WaitUntil([&] { return WindowFromPoint(at) == list; }, 3000);
  auto keys = [&](bool down) {
    std::vector<INPUT> in;
    for (WORD key : held) {
      INPUT event{};
      event.type = INPUT_KEYBOARD;
      event.ki.wVk = key;
      event.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
      in.push_back(event);
    }
    if (!down) std::reverse(in.begin(), in.end());
    if (!in.empty()) SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  };
  keys(true);
  ClickAt(at, button);
  keys(false);
}

// Ctrl+A makes one range of the list's selection however long the list; the clicks and
// keys that change a selection change it as in any list.
TEST_F(ResultsInputTest, EveryEntrySelectedStaysSoUntilAClickOrKeyChoosesOthers) {
  uzr w(Openers(), nullptr);
  w.Show();
  const int n = 3000;
  engine::HitBatch batch;
  for (int line = 1; line <= n; ++line) batch.Add(line, 1, u"x");
  w.AddHits(kA, batch);
  ASSERT_TRUE(GiveKeyboardTo(w));
  HWND list = w.List1();
  auto count = [&] { return static_cast<int>(ListView_GetSelectedCount(list)); };
  auto selected = [&](int row) { return ListView_GetItemState(list, row, LVIS_SELECTED) != 0; };
  auto selectAll = [&] {
    EXPECT_TRUE(PressKeys({VK_CONTROL, 'A'}));
    EXPECT_TRUE(WaitFor("every entry selected", [&] { return count() == ListView_GetItemCount(list); }));
  };

  selectAll();
  EXPECT_TRUE(selected(0) && selected(n - 1));
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 0);
  EXPECT_EQ(ListView_GetNextItem(list, n - 2, LVNI_SELECTED), n - 1);
  EXPECT_EQ(ListView_GetNextItem(list, n - 1, LVNI_SELECTED), -1);

  // Ctrl+click and Ctrl+Space take a row out and put it back; the rest stay.
  EXPECT_TRUE(ActUntil("Ctrl+click on row 2", [&] { ClickRow(list, 2, MouseButton::Left, {VK_CONTROL}); },
                       [&] { return count() == n - 1; }));
  EXPECT_FALSE(selected(2));
  EXPECT_EQ(Focused(list), 2);
  EXPECT_EQ(ListView_GetNextItem(list, 1, LVNI_SELECTED), 3);
  EXPECT_TRUE(PressKeys({VK_CONTROL, VK_SPACE}));
  EXPECT_TRUE(WaitFor("row 2 back", [&] { return count() == n && selected(2); }));
  EXPECT_TRUE(PressKeys({VK_CONTROL, VK_SPACE}));
  EXPECT_TRUE(WaitFor("row 2 out again", [&] { return count() == n - 1 && !selected(2); }));

  // What is copied is what is selected.
  Text want;
  for (int i = 0; i < n; ++i)
    if (i != 2) want += w.Entry(i) + u"\r\n";
  ASSERT_TRUE(SetClipboardUnicode(u"before"));
  EXPECT_TRUE(PressKeys({VK_CONTROL, 'C'}));
  EXPECT_TRUE(WaitFor("the copy", [&] { return ClipboardUnicode() != Text(u"before"); }));
  EXPECT_EQ(ClipboardUnicode(), want);

  // Entries a running search adds later are not selected.
  AddHits(w, {{kB, 1, 1, u"late"}});
  EXPECT_EQ(ListView_GetItemCount(list), n + 1);
  EXPECT_EQ(count(), n - 1);
  EXPECT_FALSE(selected(n));

  // A right click on a selected row keeps the selection for its menu.
  EXPECT_TRUE(AnswerContextMenu(list, Trigger::RightClick, 5, VK_ESCAPE, [&] {
    return MenuAnswer::captions.size() > 5 && MenuAnswer::captions[5].rfind(L"-", 0) != 0 &&
           count() == n - 1;
  }));
  EXPECT_EQ(count(), n - 1);

  // A plain click chooses its row alone.
  EXPECT_TRUE(ActUntil("a click on row 4", [&] { ClickRow(list, 4, MouseButton::Left, {}); },
                       [&] { return count() == 1 && selected(4); }));
  EXPECT_EQ(Focused(list), 4);

  // So does a plain navigation key.
  selectAll();
  EXPECT_TRUE(PressKeys({VK_DOWN}));
  EXPECT_TRUE(WaitFor("the next row alone", [&] { return count() == 1 && selected(5); }));

  // Shift+click selects from the last row chosen to the clicked one.
  selectAll();
  EXPECT_TRUE(ActUntil("Shift+click on row 8", [&] { ClickRow(list, 8, MouseButton::Left, {VK_SHIFT}); },
                       [&] { return count() == 4; }));
  for (int row : {5, 6, 7, 8}) EXPECT_TRUE(selected(row)) << row;

  // A new search's list starts with nothing selected.
  selectAll();
  w.ClearList();
  AddHits(w, {{kC, 1, 1, u"x"}});
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(selected(0));
}

// Shift+Enter, Shift+double-click and the menu's entry open the user's editor at each
// chosen hit; the menu's last entry opens the settings, owned by the window.
TEST_F(ResultsInputTest, TheEditorOpensAtTheHitAndTheSettingsFromTheMenu) {
  struct Call {
    Text path;
    std::uint64_t line, column;
    Text text;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  HitOpeners openers = Openers();
  openers.editor = [&](TextView path, std::uint64_t line, std::uint64_t column, TextView text) {
    calls.push_back({Text(path), line, column, Text(text)});
    return EditorStart{EditorStart::Started, u"editor.exe"};
  };
  uzr w(openers, nullptr);
  std::vector<HWND> settingsOwners;
  w.showSettings = [&](HWND owner) { settingsOwners.push_back(owner); };
  Ready(w, {{kA, 5, 2, u"again"}, {kB, 2, 7, u"日本語 の x"}, {kC, 3, 1, u"y"}});
  HWND list = w.List1();
  const Call a{kA, 5, 2, u"again"}, b{kB, 2, 7, u"日本語 の x"}, c{kC, 3, 1, u"y"};
  struct Row {
    const char* label;
    std::initializer_list<int> selected;
    int focused;
    std::function<void()> act;
    std::vector<Call> want;
  };
  const Row rows[] = {
      {"Shift+Enter: every chosen entry", {0, 2}, 0, [&] { EXPECT_TRUE(PressKeys({VK_SHIFT, VK_RETURN})); }, {a, c}},
      {"the menu's entry: the focused one when none is selected", {}, 1,
       [&] { EXPECT_TRUE(AnswerContextMenu(list, Trigger::ShiftF10, 1, 'E', [] { return true; })); }, {b}},
      {"Shift+double-click: the row clicked", {}, 0, [&] {
         RECT r{};
         ListView_GetItemRect(list, 2, &r, LVIR_BOUNDS);
         POINT at{40, (r.top + r.bottom) / 2};
         ClientToScreen(list, &at);
         INPUT shift{};
         shift.type = INPUT_KEYBOARD;
         shift.ki.wVk = VK_SHIFT;
         SendInput(1, &shift, sizeof shift);
         ClickAt(at, MouseButton::Left, 2);
         shift.ki.dwFlags = KEYEVENTF_KEYUP;
         SendInput(1, &shift, sizeof shift);
       }, {c}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    calls.clear();
    Choose(list, row.selected, row.focused);
    row.act();
    EXPECT_TRUE(WaitFor("the editor's opens", [&] { return calls.size() >= row.want.size(); }));
    PumpFor(200);
    EXPECT_EQ(calls, row.want);
  }
  EXPECT_TRUE(AnswerContextMenu(list, Trigger::ShiftF10, 0, 'T', [] { return true; }));
  EXPECT_TRUE(WaitFor("the settings", [&] { return !settingsOwners.empty(); }));
  EXPECT_EQ(settingsOwners, std::vector<HWND>{w.hwnd()});
}

// An editor that does not start is told in a box that names it, and the rest of the
// chosen entries wait; one that is gone (uninstalled, moved) offers the settings, owned
// by the window, where another can be chosen. An editor the user did not choose is no fault.
TEST_F(ResultsInputTest, AnEditorThatDoesNotStartIsToldAndAGoneOneOffersTheSettings) {
  const Text gone = u"C:\\Program Files\\EmEditor\\EmEditor.exe";
  const struct {
    const char* label;
    EditorStart start;
    WORD answer;  // 0: no box
    std::wstring told;
    int buttons;
    std::size_t settings;  // how often the settings opened
  } rows[] = {
      {"gone, and the settings opened", {EditorStart::ProgramMissing, gone}, IDYES,
       L"エディタ「C:\\Program Files\\EmEditor\\EmEditor.exe」が見つかりません。\r\n設定を開きますか?", 2, 1},
      {"gone, and no", {EditorStart::ProgramMissing, u"EmEditor"}, IDNO,
       L"エディタ「EmEditor」が見つかりません。\r\n設定を開きますか?", 2, 0},
      {"too long a command line", {EditorStart::TooLong, gone}, IDOK,
       L"エディタ「C:\\Program Files\\EmEditor\\EmEditor.exe」のコマンドラインが長すぎるため (32,767 文字まで)、"
       L"起動できませんでした。", 1, 0},
      {"not started", {EditorStart::Failed, gone}, IDOK,
       L"エディタ「C:\\Program Files\\EmEditor\\EmEditor.exe」を起動できませんでした。", 1, 0},
      {"none chosen", {EditorStart::NotChosen, u""}, 0, L"", 0, 0},
  };
  std::size_t calls = 0;
  EditorStart answer;
  HitOpeners openers = Openers();
  openers.editor = [&](TextView, std::uint64_t, std::uint64_t, TextView) {
    ++calls;
    return answer;
  };
  uzr w(openers, nullptr);
  std::vector<HWND> settingsOwners;
  w.showSettings = [&](HWND owner) { settingsOwners.push_back(owner); };
  Ready(w, {{kA, 5, 2, u"again"}, {kB, 2, 7, u"x"}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    calls = 0;
    answer = row.start;
    settingsOwners.clear();
    DialogDriver driver(row.answer ? std::vector<DialogDriver::Step>{Answer(row.answer)}
                                   : std::vector<DialogDriver::Step>{});
    Choose(w.List1(), {0, 1}, 0);
    EXPECT_TRUE(PressKeys({VK_SHIFT, VK_RETURN}));
    EXPECT_TRUE(WaitFor("the editor asked, and its box answered", [&] {
      return calls > 0 && (!row.answer || !driver.Taken().empty()) &&
             WindowsOf(GetCurrentProcessId(), L"#32770").empty() && settingsOwners.size() == row.settings;
    }));
    PumpFor(200);
    EXPECT_EQ(calls, 1u) << "the next entries wait";
    EXPECT_EQ(settingsOwners, std::vector<HWND>(row.settings, w.hwnd()));
    EXPECT_TRUE(driver.Unexpected().empty());
    if (!row.answer) continue;
    ASSERT_EQ(driver.Taken().size(), 1u);
    EXPECT_EQ(driver.Taken()[0].text, row.told);
    EXPECT_EQ(driver.Taken()[0].buttons, row.buttons);
  }
}

// The menu's check entries are the conditions table's rows marked for it: one, width and
// kana as one, which shows its condition's value and turns that over when chosen, by a key
// or by a right click, on a row or on none; no other condition changes.
TEST_F(ResultsInputTest, TheWidthAndKanaEntryShowsTheChoiceAndTurnsItOver) {
  uzr w(Openers(), nullptr);
  namespace conditions = search::conditions;
  conditions::SearchConditions value = conditions::DefaultConditions();
  const conditions::ConditionRow* fold = conditions::FindRow(u"Settings", u"FoldWidthKana");
  ASSERT_TRUE(fold);
  std::vector<std::pair<const conditions::ConditionRow*, bool>> told;
  int settingsShown = 0;
  w.conditionOn = [&](const conditions::ConditionRow& row) { return row.isOn(value); };
  w.setCondition = [&](const conditions::ConditionRow& row, bool on) {
    told.emplace_back(&row, on);
    row.turn(value, on);
  };
  w.showSettings = [&](HWND) { ++settingsShown; };
  Ready(w, {{kA, 1, 1, u"x"}, {kB, 2, 1, u"x"}});
  HWND list = w.List1();
  const struct {
    const char* label;
    Trigger trigger;
    const wchar_t* shown;  // the entry as the menu shows it
    bool turnedTo;
  } rows[] = {
      {"off, by Shift+F10", Trigger::ShiftF10, L"全角/半角・かなを区別しない(&Z)", true},
      {"on, by a right click on a row", Trigger::RightClick, L"✓全角/半角・かなを区別しない(&Z)", false},
      {"off again, by a right click on no row", Trigger::RightClickOnNoRow, L"全角/半角・かなを区別しない(&Z)",
       true},
      {"on, by the menu key", Trigger::MenuKey, L"✓全角/半角・かなを区別しない(&Z)", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    told.clear();
    const conditions::SearchConditions before = value;
    Choose(list, {0}, 0);
    EXPECT_TRUE(AnswerContextMenu(list, row.trigger, 1, 'Z', [] { return true; }));
    EXPECT_TRUE(WaitFor("the entry's choice", [&] { return !told.empty(); }));
    const auto& captions = MenuAnswer::captions;
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions[captions.size() - 2], row.shown) << ToUtf8(AsText(MenuAnswer::Captions()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, fold);
    EXPECT_EQ(told[0].second, row.turnedTo);
    conditions::SearchConditions expected = before;
    fold->turn(expected, row.turnedTo);
    EXPECT_TRUE(value == expected) << "only its own condition turned";
  }
  EXPECT_EQ(settingsShown, 0);
  EXPECT_EQ(w.EntryCount(), 2u) << "the list stays as it was";
}

}  // namespace
}  // namespace pd::search::results
