// The results window's search bar and status line with the real search commands, on small
// real folders: 再検索 by its keys and its button with an edited text, the history across
// a new window and new commands on the same store, the status line's figures and
// conditions, a stop, an unreadable file and the box a click on the line shows.
#include "search/search_command_wnd.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/handle_win.h"
#include "common/wide_win.h"
#include "search/conditions/history.h"
#include "support/desktop_driver_win.h"
#include "support/dialog_driver.h"
#include "support/test_folder.h"
#include "support/test_store_win.h"
#include "support/verified_input_win.h"
#include "support/window_text.h"

namespace pd::search {
namespace {

using namespace test;
using results::uzr;

constexpr wchar_t kBoxTitle[] = L"P i n d r a k e";

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The results window and the commands on one store, as the program makes them.
struct Searching {
  Searching(const TestStore& store, std::atomic<std::int32_t>& abort)
      : chooser(store.Fresh()),
        results(results::HitOpeners{}, [&abort] { abort = -1; }),
        searches(results, chooser, abort, store.Fresh()) {}
  chooser::frmChooseDir chooser;
  uzr results;
  SearchCommands searches;
};

class SearchBarTest : public ::testing::Test {
 protected:
  SearchBarTest() : s(std::make_unique<Searching>(store, abortSearch)) {}

  uzr& results() { return s->results; }
  SearchCommands& searches() { return s->searches; }
  Text Folder() const { return ToText(dir.path()) + u"f\\"; }

  // The recent-documents search (menu entry 3) over the test's folder, as the tray runs it.
  void RunRecent(const Text& clip) {
    clipText = clip;
    searches().recentFolder = [this] { return ToText(dir.path()) + u"f"; };
    searches().Run(3, {nullptr, clipText, caseMode, chooserBusy, searchText, u"caption"});
    WaitForEnd();
  }
  bool WaitForEnd() {
    return WaitFor("the search to end", [&] { return !searches().Running(); }, kLongestWaitMs);
  }
  std::vector<Text> Entries() {
    std::vector<Text> out;
    for (std::size_t i = 0; i < results().EntryCount(); ++i) out.push_back(results().Entry(i));
    std::sort(out.begin(), out.end());  // the folder's listing order is not the point
    return out;
  }
  std::wstring Status() { return test::WindowTextOf(results().Status().Label1()); }
  HWND BarEdit() {
    COMBOBOXINFO info{sizeof info};
    GetComboBoxInfo(results().Bar().Text1(), &info);
    return info.hwndItem;
  }
  std::vector<std::wstring> HistoryShown() {
    std::vector<std::wstring> out;
    HWND combo = results().Bar().Text1();
    const auto n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      item.resize(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
      out.push_back(item);
    }
    return out;
  }
  bool Keyboard(HWND to) {
    return ActUntil(
        "the keyboard in the results window",
        [&] {
          SetForegroundWindow(results().hwnd());
          SetFocus(to);
        },
        [&] { return GetForegroundWindow() == results().hwnd() && GetFocus() == to; }, {.settleMs = 500});
  }
  // Types lower-case ASCII letters, one real key each.
  bool Type(const std::wstring& letters) {
    for (wchar_t c : letters)
      if (!PressKeys({static_cast<WORD>(std::towupper(c))})) return false;
    return true;
  }

  TestStore store;
  TestFolder dir;
  std::atomic<std::int32_t> abortSearch{0};
  std::unique_ptr<Searching> s;
  Text clipText, searchText;
  std::int16_t caseMode = 0, chooserBusy = 0;
};

TEST_F(SearchBarTest, EachKeyAndTheButtonRunTheSearchAgainWithTheTextAsItStands) {
  dir.WriteFile(L"f\\a.txt", "alpha\r\nbeta\r\n");
  dir.WriteFile(L"f\\b.txt", "beta gamma\r\n");
  dir.WriteFile(L"f\\c.txt", "delta\r\n");
  RunRecent(u"alpha");
  ASSERT_EQ(Entries(), std::vector<Text>{Folder() + u"a.txt //(1):{1}alpha"});
  EXPECT_EQ(test::WindowTextOf(results().Bar().Text1()), L"alpha");
  EXPECT_EQ(test::WindowTextOf(results().Bar().Place1()), L"最近使ったファイル");
  const struct Row {
    const char* how;
    std::wstring text;
    bool typedInText;  // the keys stay in the text; else they go back to the list first
    std::function<void()> run;
    std::vector<Text> want;
  } rows[] = {
      {"Enter in the text", L"beta", true, [] { PressKeys({VK_RETURN}); },
       {Folder() + u"a.txt //(2):{1}beta", Folder() + u"b.txt //(1):{1}beta gamma"}},
      {"F5 in the list", L"gamma", false, [] { PressKeys({VK_F5}); }, {Folder() + u"b.txt //(1):{6}beta gamma"}},
      {"F5 in the text", L"delta", true, [] { PressKeys({VK_F5}); }, {Folder() + u"c.txt //(1):{1}delta"}},
      {"Alt+G in the list", L"alpha", false, [] { PressKeys({VK_MENU, 'G'}); },
       {Folder() + u"a.txt //(1):{1}alpha"}},
      {"the button", L"gamma", false, [&] { PressButton(results().Bar().Button1()); },
       {Folder() + u"b.txt //(1):{6}beta gamma"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // Ctrl+F puts the keys in the text, all of it chosen: the letters typed replace it.
    ASSERT_TRUE(Keyboard(results().List1()));
    ASSERT_TRUE(PressKeys({VK_CONTROL, 'F'}));
    ASSERT_TRUE(WaitFor("the keys in the text", [&] { return GetFocus() == BarEdit(); }));
    ASSERT_TRUE(Type(row.text));
    ASSERT_EQ(test::WindowTextOf(results().Bar().Text1()), row.text);
    if (!row.typedInText) ASSERT_TRUE(Keyboard(results().List1()));
    const std::vector<Text> before = Entries();
    row.run();
    EXPECT_TRUE(WaitFor("the entries of the search again",
                        [&] { return !searches().Running() && Entries() == row.want; }));
    EXPECT_EQ(test::WindowTextOf(results().hwnd()), L"けっか");
    EXPECT_EQ(test::WindowTextOf(results().Bar().Place1()), L"最近使ったファイル");
    EXPECT_EQ(Status().rfind(std::to_wstring(row.want.size()) + L" 件 (3 ファイル中 " +
                                 std::to_wstring(row.want.size() == 2 ? 2 : 1) + L" ファイル) ・ ", 0),
              0u)
        << ToUtf8(ToText(Status().c_str()));
  }
}

TEST_F(SearchBarTest, TheHistoryIsNewestFirstTwentyAtMostAndKeptForTheNextWindow) {
  dir.WriteFile(L"f\\a.txt", "alpha\r\n");
  RunRecent(u"alpha");
  searches().Rerun(u"beta");
  WaitForEnd();
  searches().Rerun(u"alpha");  // to the front again, not twice
  WaitForEnd();
  EXPECT_EQ(HistoryShown(), (std::vector<std::wstring>{L"alpha", L"beta"}));
  // An empty text runs nothing and keeps nothing.
  searches().Rerun(u"");
  EXPECT_FALSE(searches().Running());
  EXPECT_EQ(results().EntryCount(), 1u);
  EXPECT_EQ(HistoryShown(), (std::vector<std::wstring>{L"alpha", L"beta"}));

  // A new window and new commands on the same store, as after a restart.
  s.reset();
  s = std::make_unique<Searching>(store, abortSearch);
  results().Show();
  EXPECT_EQ(HistoryShown(), (std::vector<std::wstring>{L"alpha", L"beta"}));
  for (int i = 0; i < 25; ++i) {
    const Text text = u"t" + ToText(std::to_wstring(i).c_str());
    if (i == 0) RunRecent(text);
    else searches().Rerun(text);
    WaitForEnd();
  }
  const std::vector<std::wstring> shown = HistoryShown();
  ASSERT_EQ(shown.size(), conditions::kSearchTextHistoryKeys);
  EXPECT_EQ(shown.front(), L"t24");
  EXPECT_EQ(shown.back(), L"t5");
}

TEST_F(SearchBarTest, TheStatusLineGivesTheRunsFiguresAndTheConditionsThatWereOn) {
  dir.WriteFile(L"f\\a.txt", "x x\r\nx\r\n");
  dir.WriteFile(L"f\\b.txt", "one x\r\n");
  dir.WriteFile(L"f\\c.txt", "none\r\n");
  dir.WriteFile(L"f\\d.txt", "");
  dir.WriteFile(L"f\\e.txt", "xxx\r\n");
  RunRecent(u"x");
  ASSERT_EQ(results().EntryCount(), 7u);
  const std::wstring plain = Status();
  EXPECT_EQ(plain.rfind(L"7 件 (5 ファイル中 3 ファイル) ・ ", 0), 0u) << ToUtf8(ToText(plain.c_str()));
  EXPECT_TRUE(EndsWith(plain, L" 秒"));

  const struct Row {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    const wchar_t* named;
  } rows[] = {
      {"whole words", u"REC", u"Word", L" 秒 ・ 単語"},
      {"regular expressions", u"REC", u"Regex", L" 秒 ・ 正規表現"},
      {"width and kana", u"Settings", u"FoldWidthKana", L" 秒 ・ 全角半角かな"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Read again from the store at each search, as a menu search reads them.
    ASSERT_TRUE(store.Fresh().SetInt(row.section, row.key, 1));
    searches().Rerun(u"x");
    WaitForEnd();
    const std::wstring status = Status();
    EXPECT_NE(status.find(row.named), std::wstring::npos) << ToUtf8(ToText(status.c_str()));
    ASSERT_TRUE(store.Fresh().SetInt(row.section, row.key, 0));
  }
  // Case told apart (the recent-documents search takes it from the tray's choice); the
  // mask is not this search's, so it is not named.
  ASSERT_TRUE(store.Fresh().Set(u"REC", u"Mask", u"*.txt"));
  caseMode = 1;
  RunRecent(u"x");
  EXPECT_TRUE(EndsWith(Status(), L" 秒 ・ 大文字小文字")) << ToUtf8(ToText(Status().c_str()));
}

TEST_F(SearchBarTest, AStopIsShownAndTheNextSearchLowersIt) {
  dir.WriteFile(L"f\\a.txt", "x\r\n");
  abortSearch = -1;  // as the × leaves it: the recent-documents search does not lower it
  RunRecent(u"x");
  EXPECT_NE(Status().find(L"・ 中止"), std::wstring::npos) << ToUtf8(ToText(Status().c_str()));
  EXPECT_EQ(results().EntryCount(), 0u);
  searches().Rerun(u"x");
  WaitForEnd();
  EXPECT_EQ(Status().find(L"中止"), std::wstring::npos) << ToUtf8(ToText(Status().c_str()));
  EXPECT_EQ(results().EntryCount(), 1u);
}

TEST_F(SearchBarTest, TheStopButtonStopsASearchStartedFromTheBar) {
  // Enough files that the run is still going when the × comes.
  for (int i = 0; i < 3000; ++i) dir.WriteFile(L"f\\" + std::to_wstring(i) + L".txt", "x\r\n");
  dir.WriteFile(L"f\\a.txt", "alpha\r\n");
  RunRecent(u"alpha");
  ASSERT_EQ(results().EntryCount(), 1u);
  searches().Rerun(u"x");
  ASSERT_TRUE(searches().Running());
  EXPECT_EQ(Status().rfind(L"検索中 ", 0), 0u) << ToUtf8(ToText(Status().c_str()));
  {
    DialogDriver boxes({{kBoxTitle, PressOk}});
    PressButtonNow(results().Command1());  // its box: 検索を中止しました
    EXPECT_EQ(boxes.Taken().size(), 1u);
  }
  ASSERT_TRUE(WaitForEnd());
  EXPECT_LT(results().EntryCount(), 3000u);
  EXPECT_NE(Status().find(L"・ 中止"), std::wstring::npos) << ToUtf8(ToText(Status().c_str()));
  // Closed, the window's figures go with its entries; the bar keeps the search.
  SendMessageW(results().hwnd(), WM_CLOSE, 0, 0);
  ASSERT_FALSE(results().Exists());
  results().Show();
  EXPECT_EQ(Status(), L"");
  EXPECT_EQ(test::WindowTextOf(results().Bar().Text1()), L"x");
}

// While a box of the results window is up, 再検索 is refused; it is asked for from a timer
// of the box's own loop, as a key would be, before the box is answered.
SearchCommands* gSearches = nullptr;
const uzr* gResults = nullptr;
std::atomic<bool> gTriedUnderBox{false};
bool gRanUnderBox = false;

TEST_F(SearchBarTest, AnUnreadableFileIsCountedAndAClickOnTheLineListsIt) {
  dir.WriteFile(L"f\\a.txt", "x\r\n");
  const std::wstring locked = dir.WriteFile(L"f\\locked.txt", "x\r\n");
  {
    // Open with no sharing: no other open of it, for reading or not, succeeds.
    UniqueHandle hold(CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hold);
    RunRecent(u"x");
  }
  EXPECT_EQ(Entries(), std::vector<Text>{Folder() + u"a.txt //(1):{1}x"});
  const std::wstring status = Status();
  EXPECT_EQ(status.rfind(L"1 件 (2 ファイル中 1 ファイル) ・ ", 0), 0u) << ToUtf8(ToText(status.c_str()));
  EXPECT_TRUE(EndsWith(status, L" 秒 ・ 読めなかったファイル 1")) << ToUtf8(ToText(status.c_str()));

  results().Show();
  gSearches = &searches();
  gResults = &results();
  gTriedUnderBox = false;
  gRanUnderBox = false;
  DialogDriver boxes({{kBoxTitle, [](HWND box) {
                         WaitUntil([] { return gTriedUnderBox.load(); }, 10000);
                         PressOk(box);
                       }}});
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!gSearches || !gResults->HasOwnBoxUp()) return;
    gSearches->Rerun(u"x");
    gRanUnderBox = gRanUnderBox || gSearches->Running();
    gTriedUnderBox = true;
  });
  const HWND line = results().Status().Label1();
  EXPECT_TRUE(ActUntil("a click on the status line", [&] { ClickAt(CentreOf(line)); },
                       [&] { return !boxes.Taken().empty(); }));
  KillTimer(nullptr, timer);
  gSearches = nullptr;
  EXPECT_TRUE(gTriedUnderBox);
  EXPECT_FALSE(gRanUnderBox);
  ASSERT_EQ(boxes.Taken().size(), 1u);
  EXPECT_TRUE(boxes.Unexpected().empty());
  EXPECT_EQ(boxes.Taken()[0].text, L"開けなかったか読めなかったファイル: 1\r\n" + locked);
  EXPECT_EQ(results().EntryCount(), 1u);
}

// While a menu search's folder chooser is up, 再検索 is refused: from a timer of the
// chooser's own loop, which then cancels it.
chooser::frmChooseDir* gChooser = nullptr;
bool gChooserTried = false, gRanUnderChooser = false;

TEST_F(SearchBarTest, WhileTheFolderChooserIsUpNoSearchStartsFromTheBar) {
  dir.WriteFile(L"f\\a.txt", "x\r\n");
  RunRecent(u"x");
  ASSERT_EQ(results().EntryCount(), 1u);
  gSearches = &searches();
  gChooser = &s->chooser;
  gChooserTried = gRanUnderChooser = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!gChooser || !gChooser->hwnd() || !IsWindowVisible(gChooser->hwnd()) || gChooserTried) return;
    gSearches->Rerun(u"x");
    gRanUnderChooser = gSearches->Running();
    gChooserTried = true;
    PressButtonNow(gChooser->Command2());  // Cancel
  });
  clipText = u"x";
  searches().Run(1, {nullptr, clipText, caseMode, chooserBusy, searchText, u"caption"});
  KillTimer(nullptr, timer);
  gSearches = nullptr;
  gChooser = nullptr;
  EXPECT_TRUE(gChooserTried);
  EXPECT_FALSE(gRanUnderChooser);
  EXPECT_FALSE(searches().Running());
}

TEST_F(SearchBarTest, ABadRegularExpressionIsToldInTheBoxAndNothingIsSearched) {
  dir.WriteFile(L"f\\a.txt", "x(\r\n");
  RunRecent(u"x");
  ASSERT_TRUE(store.Fresh().SetInt(u"REC", u"Regex", 1));
  DialogDriver boxes({{kBoxTitle, PressOk}});
  searches().Rerun(u"x(");
  ASSERT_EQ(boxes.Taken().size(), 1u);
  EXPECT_NE(boxes.Taken()[0].text.find(L"正規表現が正しくありません: "), std::wstring::npos);
  EXPECT_FALSE(searches().Running());
  EXPECT_EQ(results().EntryCount(), 0u);
  // The text as a plain text, with the conditions as they now stand, is searched.
  ASSERT_TRUE(store.Fresh().SetInt(u"REC", u"Regex", 0));
  searches().Rerun(u"x(");
  WaitForEnd();
  EXPECT_EQ(results().EntryCount(), 1u);
}

}  // namespace
}  // namespace pd::search
