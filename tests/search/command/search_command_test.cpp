// The search commands inside the test program, on real folder trees: the real folder
// chooser (filled and confirmed from a timer while it is modal, again while it stays up),
// the real results window,
// the worker thread, stop, cancel, a second search during a run, closing the window.
#include "search/search_command_wnd.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <functional>
#include <string_view>

#include "search/engine/thread_start.h"
#include "support/test_store_win.h"
#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/dialog_driver.h"
#include "support/result_hits.h"
#include "support/screen_report_win.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"

namespace pd::search {
namespace {

using namespace test;
using chooser::frmChooseDir;
using results::HitOpeners;
using results::uzr;

// Serves this thread's messages one at a time until cond holds; at the deadline the test
// fails with what the screen showed. One at a time, because a running scan posts its hand-overs
// without pause: a loop that empties the queue first would serve the whole run.
bool ServeUntil(std::string_view what, const std::function<bool()>& cond, DWORD ms = kLongestWaitMs) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (!cond()) {
    if (GetTickCount() - start >= ms) {
      ADD_FAILURE() << "gave up after " << ms << " ms waiting for: " << what << "\n" << ScreenReport();
      return false;
    }
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  return true;
}

// Serves messages until the running scan has ended.
bool WaitForEnd(const SearchCommands& searches) {
  return ServeUntil("the search run to end", [&] { return !searches.Running(); });
}

// Answers the folder chooser while it is up, from a timer of its modal loop: types the
// folder and presses OK, or presses Cancel. Either hides it; a chooser still shown a while
// after an answer did not take it and is answered again, until a deadline.
class ChooserAnswer {
 public:
  ChooserAnswer(frmChooseDir& chooser, std::wstring folder, bool ok = true) {
    self_ = this;
    chooser_ = &chooser;
    folder_ = std::move(folder);
    ok_ = ok;
    timer_ = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      if (self_) self_->Tick();
    });
  }
  ~ChooserAnswer() {
    KillTimer(nullptr, timer_);
    self_ = nullptr;
  }
  bool answered() const { return answered_; }

 private:
  static constexpr DWORD kAgainMs = 1000;     // an answer still without effect after this
  static constexpr DWORD kDeadlineMs = 20000; // the chooser shown this long is closed by force

  void Tick() {
    HWND window = chooser_->hwnd();
    const bool shown = window && IsWindowVisible(window);
    if (!shown) {
      // Answered and hidden: the answer took, and nothing is left to do.
      if (answered_) Stop();
      return;
    }
    const DWORD now = GetTickCount();
    if (!answered_) {
      firstAnswer_ = now;
    } else if (now - lastAnswer_ < kAgainMs) {
      return;
    } else if (now - firstAnswer_ >= kDeadlineMs) {
      ADD_FAILURE() << "the folder chooser was answered " << tries_ << " times in "
                    << now - firstAnswer_ << " ms and stayed up; hidden by force.\n"
                    << ScreenReport();
      ShowWindow(window, SW_HIDE);
      Stop();
      return;
    }
    answered_ = true;
    lastAnswer_ = now;
    ++tries_;
    if (ok_) {
      SetWindowTextW(chooser_->Text1(), folder_.c_str());
      PressButtonNow(chooser_->Command1());
    } else {
      PressButtonNow(chooser_->Command2());
    }
  }
  void Stop() {
    KillTimer(nullptr, timer_);
    timer_ = 0;
  }

  static inline ChooserAnswer* self_ = nullptr;
  frmChooseDir* chooser_ = nullptr;
  std::wstring folder_;
  bool ok_ = true;
  bool answered_ = false;
  int tries_ = 0;
  DWORD firstAnswer_ = 0, lastAnswer_ = 0;
  UINT_PTR timer_ = 0;
};

class SearchCommandTest : public ::testing::Test {
 protected:
  SearchCommandTest()
      : chooser(store.Fresh()),
        results(HitOpeners{}, [this] { abortSearch = -1; }),
        searches(results, chooser, abortSearch, store.Fresh()) {}

  // Runs a menu entry as the main window would, and waits for its scan to end.
  void RunEntry(int entry, const Text& clip, bool wait = true) {
    clipText = clip;
    searches.Run(entry, {nullptr, clipText, caseMode, chooserBusy, searchText, u"caption"});
    if (wait) WaitForEnd(searches);
  }
  std::vector<Text> Entries() const {
    std::vector<Text> out;
    for (std::size_t i = 0; i < results.EntryCount(); ++i) out.push_back(results.Entry(i));
    return out;
  }
  // The example tree: T with subfolders A and B (listed in that order), B with C.
  void MakeExampleTree() {
    dir.WriteFile(L"T\\t.txt", "needle in T\r\n");
    dir.WriteFile(L"T\\.hidden.txt", "needle hidden\r\n");
    dir.WriteFile(L"T\\A\\a.txt", "needle in A\r\n");
    dir.WriteFile(L"T\\B\\b.txt", "x\r\nneedle in B\r\n");
    dir.WriteFile(L"T\\B\\C\\c.txt", "needle in C\n");
    dir.WriteFile(L"T\\.dot\\d.txt", "needle in .dot\r\n");
  }
  Text T() const { return ToText(dir.path()) + u"T\\"; }

  TestStore store;
  TestFolder dir;
  std::atomic<std::int32_t> abortSearch{0};
  frmChooseDir chooser;
  uzr results;
  SearchCommands searches;
  Text clipText, searchText;
  std::int16_t caseMode = 0, chooserBusy = 0;
};

TEST_F(SearchCommandTest, TreeSearchGivesTheWalkOrderThroughTheRealChooser) {
  MakeExampleTree();
  ChooserAnswer answer(chooser, ToWide(T()));
  RunEntry(0, u"needle");
  EXPECT_TRUE(answer.answered());
  const std::vector<Text> expected = {
      T() + u"B\\C\\c.txt //(1):{1}needle in C", T() + u"B\\b.txt //(2):{1}needle in B",
      T() + u"A\\a.txt //(1):{1}needle in A",   T() + u".dot\\d.txt //(1):{1}needle in .dot",
      T() + u"t.txt //(1):{1}needle in T",
  };
  // Subfolders come from the last listed to the first; ".dot" sorts before "A".
  std::vector<Text> got = Entries();
  std::vector<Text> want = {expected[0], expected[1], expected[2], expected[3], expected[4]};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(IsWindowVisible(results.hwnd()));
  EXPECT_EQ(WindowText(results.hwnd()), L"けっか");
  EXPECT_EQ(searchText, u"needle");
}

TEST_F(SearchCommandTest, FolderSearchScansOnlyTheFolderOwnFilesAndSkipsDotNames) {
  MakeExampleTree();
  ChooserAnswer answer(chooser, ToWide(T()));
  RunEntry(1, u"NEEDLE");  // the stored case choice is "regardless of case"
  EXPECT_EQ(Entries(), std::vector<Text>{T() + u"t.txt //(1):{1}needle in T"});
}

TEST_F(SearchCommandTest, FileSearchUsesTheCaseChoiceOfTheLastFolderRun) {
  MakeExampleTree();
  Text file = T() + u"t.txt";
  searches.chooseFile = [&](HWND) { return file; };
  // The stored choice is exact, but no folder run has taken it yet: regardless of case.
  store.Fresh().SetInt(u"REC", u"O-o", 1);
  RunEntry(2, u"NEEDLE");
  EXPECT_EQ(Entries(), std::vector<Text>{file + u" //(1):{1}needle in T"});
  ChooserAnswer answer(chooser, ToWide(T()));
  RunEntry(1, u"NEEDLE");  // loads the exact case choice
  EXPECT_EQ(caseMode, 1);
  RunEntry(2, u"NEEDLE");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SearchCommandTest, TheBoxAndTheRunReadTheStoredCaseChoiceAlike) {
  MakeExampleTree();
  const struct {
    int stored;
    std::int16_t caseMode;  // 1: exactly as written
  } cases[] = {{1, 1}, {0, 0}, {65537, 0}, {-1, 0}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store.Fresh().SetInt(u"REC", u"O-o", c.stored);
    // The chooser reads the store when its window is made (as at the program's start).
    if (chooser.hwnd()) DestroyWindow(chooser.hwnd());
    ChooserAnswer answer(chooser, ToWide(T()));
    RunEntry(1, u"NEEDLE");
    EXPECT_EQ(caseMode, c.caseMode);
    EXPECT_EQ(SendMessageW(chooser.Check1(), BM_GETCHECK, 0, 0) == BST_CHECKED, c.caseMode == 1);
    EXPECT_EQ(Entries().size(), c.caseMode == 1 ? 0u : 1u);
  }
}

// A file with a NUL in its first bytes and the search text on its next line, beside a text
// file: each run reads the stored binary choice (the rows follow one another on one
// SearchCommands), and only a stored 1 leaves the file out.
TEST_F(SearchCommandTest, EachRunLeavesBinaryFilesOutOnlyWhenTheStoreSaysSo) {
  using namespace std::string_view_literals;
  dir.WriteFile(L"mixed\\b.dat", "BIN\x00\x01\x02\x03\r\nneedle in binary\r\n"sv);
  dir.WriteFile(L"mixed\\t.txt", "needle in text\r\n");
  const Text folder = ToText(dir.path()) + u"mixed\\";
  const Text binaryEntry = folder + u"b.dat //(2):{1}needle in binary";
  const Text textEntry = folder + u"t.txt //(1):{1}needle in text";
  const struct Row {
    const char* label;
    std::optional<int> stored;  // nothing: the value is removed
    bool skipped;
  } rows[] = {
      {"1 leaves binary files out", 1, true},
      {"nothing stored", std::nullopt, false},
      {"0 searches them", 0, false},
      {"any other value searches them", 2, false},
  };
  const std::wstring section = ToWide(store.Fresh().SectionKeyPath(chooser::kRecSection));
  const std::wstring key = ToWide(chooser::kSkipBinaryKey);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.stored) {
      ASSERT_TRUE(store.Fresh().SetInt(chooser::kRecSection, chooser::kSkipBinaryKey, *row.stored));
    } else {
      HKEY hkey = nullptr;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_SET_VALUE, &hkey) == ERROR_SUCCESS) {
        RegDeleteValueW(hkey, key.c_str());
        RegCloseKey(hkey);
      }
      ASSERT_EQ(store.Fresh().Get(chooser::kRecSection, chooser::kSkipBinaryKey, u"none"), u"none");
    }
    ChooserAnswer answer(chooser, ToWide(folder));
    RunEntry(1, u"needle");
    ASSERT_TRUE(answer.answered());
    std::vector<Text> want = row.skipped ? std::vector<Text>{textEntry}
                                         : std::vector<Text>{binaryEntry, textEntry};
    std::vector<Text> got = Entries();
    std::sort(got.begin(), got.end());  // the folder's own listing order is not the point
    EXPECT_EQ(got, want);
  }
}

// Each run reads the stored width-and-kana choice (the rows follow one another on one
// SearchCommands): the full-width search text finds the ASCII line only when it is on.
TEST_F(SearchCommandTest, EachRunFindsWidthAndKanaAsOneOnlyWhenTheStoreSaysSo) {
  dir.WriteFile(L"fold\\a.txt", "x\r\nid: ABC-123\r\n");
  const Text folder = ToText(dir.path()) + u"fold\\";
  const Text entry = folder + u"a.txt //(2):{5}id: ABC-123";
  const struct Row {
    const char* label;
    int stored;
    bool found;
  } rows[] = {{"nothing stored", -1, false}, {"on", 1, true}, {"off", 0, false}, {"on again", 1, true},
              {"2 is off", 2, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.stored >= 0) {
      ASSERT_TRUE(store.Fresh().SetInt(u"Settings", u"FoldWidthKana", row.stored));
    }
    ChooserAnswer answer(chooser, ToWide(folder));
    RunEntry(1, u"ＡＢＣ－１２３");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(Entries(), row.found ? std::vector<Text>{entry} : std::vector<Text>{});
  }
}

// A regular expression that does not compile: a box with PCRE2's message and its place,
// and nothing searched, for a folder search as for a one-file search.
TEST_F(SearchCommandTest, ABadRegularExpressionIsToldAndNothingIsSearched) {
  MakeExampleTree();
  ASSERT_TRUE(store.Fresh().SetInt(u"REC", u"Regex", 1));
  const struct Row {
    int entry;
    const char16_t* text;
    const char* why;
  } rows[] = {{1, u"(", "folder"}, {2, u"needle(", "file"}};
  searches.chooseFile = [&](HWND) { return T() + u"t.txt"; };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    DialogDriver boxes({{L"P i n d r a k e", PressOk}});
    ChooserAnswer answer(chooser, ToWide(T()));
    RunEntry(row.entry, row.text);
    ASSERT_EQ(boxes.Taken().size(), 1u);
    EXPECT_TRUE(boxes.Unexpected().empty());
    const std::wstring boxText = boxes.Taken()[0].text;
    EXPECT_NE(boxText.find(L"正規表現が正しくありません: "), std::wstring::npos) << ToUtf8(ToText(boxText.c_str()));
    EXPECT_NE(boxText.find(L"(位置 " + std::to_wstring(Text(row.text).size() + 1) + L")"), std::wstring::npos)
        << ToUtf8(ToText(boxText.c_str()));
    EXPECT_TRUE(Entries().empty());
  }
  // The same text as a plain text is searched.
  ASSERT_TRUE(store.Fresh().SetInt(u"REC", u"Regex", 0));
  RunEntry(2, u"needle");
  EXPECT_EQ(Entries().size(), 1u);
}

// A search entry chosen from the tray while a box of the results window is up.
TEST_F(SearchCommandTest, NoSearchStartsUnderABoxOfTheResultsWindow) {
  MakeExampleTree();
  {
    ChooserAnswer first(chooser, ToWide(T()));
    RunEntry(1, u"needle");
  }
  const std::vector<Text> listed = Entries();
  ASSERT_EQ(listed.size(), 1u);
  // The tray's entry, chosen from the box's own message loop.
  static std::function<void()> chooseEntry;
  static std::atomic<bool> tried{false};
  chooseEntry = [this] { RunEntry(0, u"needle", false); };
  tried = false;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    chooseEntry();
    tried = true;
  });
  ChooserAnswer unwanted(chooser, ToWide(T()));
  DialogDriver driver({{L"P i n d r a k e", [](HWND box) {
                          for (int i = 0; i < 2000 && !tried; ++i) Sleep(10);
                          PressOk(box);
                        }}});
  results.ShowIncomplete();  // a box of the window, modal until answered
  KillTimer(nullptr, timer);
  ASSERT_TRUE(tried.load()) << "the entry was not chosen while the box was up";
  EXPECT_FALSE(searches.Running());
  EXPECT_FALSE(unwanted.answered()) << "the chooser came up";
  EXPECT_EQ(Entries(), listed);
  EXPECT_EQ(driver.Taken().size(), 1u);
}

TEST_F(SearchCommandTest, CancelLeavesTheWindowShownAndEmpty) {
  MakeExampleTree();
  AddHits(results, {{u"old", 1, 1, u"old"}});
  results.SetTitle(u"before");
  ChooserAnswer answer(chooser, L"", false);
  RunEntry(0, u"needle");
  EXPECT_TRUE(answer.answered());
  EXPECT_TRUE(IsWindowVisible(results.hwnd()));
  EXPECT_EQ(results.EntryCount(), 0u);
  EXPECT_EQ(WindowText(results.hwnd()), L"before");
  EXPECT_FALSE(searches.Running());
}

TEST_F(SearchCommandTest, NothingRunsWhileTheChooserIsOpen) {
  MakeExampleTree();
  AddHits(results, {{u"kept", 1, 1, u"kept"}});
  chooserBusy = 1;
  for (int entry : {0, 1, 2}) RunEntry(entry, u"needle");
  EXPECT_EQ(Entries(), std::vector<Text>{u"kept //(1):{1}kept"});
}

// A tree whose hits fill what a run may hold for the list (2 MB) several times over, so
// that a run is still going when the test acts. Few files with many hits each: the shown
// results window costs some 30 ms a file, far more than a hit.
constexpr int kBigFolders = 2, kBigFiles = 5, kBigLines = 10000;
constexpr std::size_t kBigHits = std::size_t{kBigFolders} * kBigFiles * kBigLines;
void MakeBigTree(const TestFolder& dir) {
  std::string body;
  for (int line = 0; line < kBigLines; ++line) body += "some text and a needle here\r\n";
  for (int f = 0; f < kBigFolders; ++f)
    for (int i = 0; i < kBigFiles; ++i)
      dir.WriteFile(L"big\\f" + std::to_wstring(f) + L"\\n" + std::to_wstring(i) + L".txt", body);
}

// Sleeps without serving messages: the list takes nothing meanwhile, so the scan fills
// what it may hand over and then waits for the list.
void HoldTheList(DWORD ms) { Sleep(ms); }

TEST_F(SearchCommandTest, ARunThatFindsNothingInEveryFileSaysSoWithItsText) {
  dir.WriteFile(L"few\\a.txt", "one needle\r\n");
  const std::wstring folder = dir.path() + L"few";
  std::vector<Text> told;
  searches.nothingFound = [&](const Text& text) { told.push_back(text); };
  const struct Row {
    const char* label;
    Text text;
    bool stopped;  // the stop button raised before the run
    std::vector<Text> told;
  } rows[] = {
      {"no entry: the text is told", u"absent 日本", false, {u"absent 日本"}},
      {"an entry: nothing is told", u"needle", false, {}},
      {"a stopped run did not look everywhere: nothing is told", u"absent", true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    told.clear();
    if (row.stopped) {
      // The recent-documents entry keeps a raised flag: the run stops at once.
      searches.recentFolder = [&] { return ToText(folder) + u"\\"; };
      abortSearch = -1;
      RunEntry(3, row.text);
      abortSearch = 0;
    } else {
      ChooserAnswer answer(chooser, folder);
      RunEntry(1, row.text);
      ASSERT_TRUE(answer.answered());
    }
    EXPECT_EQ(told, row.told);
  }
}

TEST_F(SearchCommandTest, StopEndsTheRunEarlyWithItsHitsInOrder) {
  MakeBigTree(dir);
  ChooserAnswer answer(chooser, dir.path() + L"big");
  RunEntry(0, u"needle", false);
  ASSERT_TRUE(searches.Running());
  HoldTheList(1500);
  // While it scans, the title names a file of the tree.
  ServeUntil("the title to name the file being scanned", [&] {
    return WindowText(results.hwnd()).find(L"内検索中") != std::wstring::npos;
  }, 20000);
  std::wstring title = WindowText(results.hwnd());
  EXPECT_EQ(title.rfind(dir.path() + L"big\\", 0), 0u) << title;
  EXPECT_EQ(title.substr(title.size() - 4), L"内検索中");
  ASSERT_TRUE(searches.Running()) << "the run ended before the stop";
  abortSearch = -1;  // the stop button
  ASSERT_TRUE(WaitForEnd(searches));
  std::vector<Text> stopped = Entries();
  EXPECT_EQ(WindowText(results.hwnd()), L"けっか");
  ChooserAnswer again(chooser, dir.path() + L"big");
  RunEntry(0, u"needle");
  std::vector<Text> full = Entries();
  ASSERT_EQ(full.size(), kBigHits);
  EXPECT_GT(stopped.size(), 0u);
  EXPECT_LT(stopped.size(), full.size());
  // What the stopped run listed is the start of the full list, in the same order.
  EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), full.begin()));
}

TEST_F(SearchCommandTest, ARunTellsItsCountAsItGrowsAndThenThatItEnded) {
  MakeBigTree(dir);
  ChooserAnswer answer(chooser, dir.path() + L"big");
  std::vector<std::optional<std::size_t>> told;
  searches.progress = [&](std::optional<std::size_t> n) { told.push_back(n); };
  RunEntry(0, u"needle");
  ASSERT_EQ(results.EntryCount(), kBigHits);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.back(), std::nullopt);
  told.pop_back();
  for (std::size_t i = 0; i < told.size(); ++i) {
    ASSERT_TRUE(told[i].has_value()) << "an end told at " << i << " of a run still going";
    EXPECT_GT(*told[i], i ? *told[i - 1] : 0u);  // only new counts, and growing
    EXPECT_LE(*told[i], kBigHits);
  }
}

TEST_F(SearchCommandTest, AFullListEndsTheRunAndSaysSo) {
  MakeBigTree(dir);
  results.SetEntryBound(25000);  // a quarter of the tree's hits
  ChooserAnswer answer(chooser, dir.path() + L"big");
  DialogDriver driver({{L"P i n d r a k e", PressOk}});
  RunEntry(0, u"needle");
  EXPECT_GT(results.EntryCount(), 0u);
  EXPECT_LE(results.EntryCount(), 25000u);
  EXPECT_EQ(WindowText(results.hwnd()), L"けっか");
  ASSERT_EQ(driver.Taken().size(), 1u);
  EXPECT_EQ(driver.Taken()[0].text, L"一覧が 25000 件に達したので、検索を止めました。一覧は一部です。");
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST_F(SearchCommandTest, ANewSearchStopsTheRunningOne) {
  MakeBigTree(dir);
  dir.WriteFile(L"small\\s.txt", "one needle\r\n");
  ChooserAnswer answer(chooser, dir.path() + L"big");
  RunEntry(0, u"needle", false);
  HoldTheList(500);
  // The first hits listed, and the run still going when the second search comes.
  ServeUntil("the first run's first hits in the list", [&] { return results.EntryCount() > 0; });
  ASSERT_TRUE(searches.Running()) << "the first run ended before the second search";
  ChooserAnswer second(chooser, dir.path() + L"small");
  RunEntry(1, u"needle");
  EXPECT_EQ(Entries(), std::vector<Text>{ToText(dir.path()) + u"small\\s.txt //(1):{5}one needle"});
  PumpFor(300);
  EXPECT_EQ(results.EntryCount(), 1u);  // nothing of the first run comes later
}

// A wide tree of empty folders: a walk over it finds no file for a long while. The first
// folder the walk enters and the top folder (entered last) hold a hit each.
void MakeEmptyFolderTree(const TestFolder& dir, int wide, int deep) {
  for (int a = 0; a < wide; ++a) {
    std::wstring top = L"empty\\a" + std::to_wstring(1000 + a);
    for (int b = 0; b < deep; ++b) dir.MakeFolder(top + L"\\b" + std::to_wstring(1000 + b));
  }
  dir.WriteFile(L"empty\\a" + std::to_wstring(1000 + wide - 1) + L"\\zzz\\first.txt", "needle first\r\n");
  dir.WriteFile(L"empty\\last.txt", "needle last\r\n");
}

TEST_F(SearchCommandTest, ANewSearchDuringAWalkOfEmptyFoldersAnswersAtOnce) {
  constexpr int kWide = 100, kDeep = 100;  // 10,000 empty folders: a walk of seconds
  MakeEmptyFolderTree(dir, kWide, kDeep);
  Text file = ToText(dir.WriteFile(L"one.txt", "one needle\r\n"));
  searches.chooseFile = [&](HWND) { return file; };
  ChooserAnswer answer(chooser, dir.path() + L"empty");
  RunEntry(0, u"needle", false);
  ASSERT_TRUE(searches.Running());
  PumpFor(50);
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  RunEntry(2, u"needle", false);
  QueryPerformanceCounter(&t1);
  double ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
  std::printf("[ measure ] a new search during a walk of %d empty folders: Run returned in %.1f ms\n",
              kWide * kDeep, ms);
  EXPECT_LT(ms, 5000.0);  // generous: the window answers at once, the old walk ends by itself
  ASSERT_TRUE(WaitForEnd(searches));
  PumpFor(500);  // anything the old run still handed over would be listed by now
  EXPECT_EQ(Entries(), std::vector<Text>{file + u" //(1):{5}one needle"});
}

TEST_F(SearchCommandTest, ClosingTheWindowDuringARunSendsLaterHitsToANewHiddenOne) {
  const std::size_t total = kBigHits;
  MakeBigTree(dir);
  ChooserAnswer answer(chooser, dir.path() + L"big");
  RunEntry(0, u"needle", false);
  HoldTheList(1000);
  // Serve messages one at a time, just until the first batch is listed.
  ServeUntil("the first hits in the list", [&] { return results.EntryCount() > 0; });
  std::size_t before = results.EntryCount();
  HoldTheList(1000);
  ASSERT_TRUE(searches.Running());
  SendMessageW(results.hwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitForEnd(searches));
  ASSERT_TRUE(results.Exists());
  EXPECT_FALSE(IsWindowVisible(results.hwnd()));
  EXPECT_GT(before, 0u);
  EXPECT_EQ(results.EntryCount(), total - before);
  EXPECT_EQ(WindowText(results.hwnd()), L"けっか");
}

TEST_F(SearchCommandTest, EverySearchIsRefusedWhileTheOpenDialogChoosesItsFile) {
  MakeExampleTree();
  const Text file = T() + u"t.txt";
  struct Row {
    const char* label;
    int nested;
  };
  const Row rows[] = {{"folder tree", 0}, {"folder", 1}, {"file", 2}, {"recent documents", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    int recentAsked = 0, fileAsked = 0;
    searches.recentFolder = [&] {
      ++recentAsked;
      return T();
    };
    // Were the nested entry let through, its chooser would be answered with the tree.
    ChooserAnswer answer(chooser, ToWide(T()));
    searches.chooseFile = [&](HWND) {
      if (++fileAsked == 1) {
        // The dialog is up; its message loop serves the tray menu, which runs a search.
        PumpFor(50);
        Text nestedClip = u"needle";
        std::int16_t busy = 0;  // only a folder chooser raises it
        searches.Run(row.nested, {nullptr, nestedClip, caseMode, busy, searchText, u"nested"});
        PumpFor(300);
      }
      return file;
    };
    RunEntry(2, u"needle");
    EXPECT_FALSE(answer.answered());
    EXPECT_EQ(recentAsked, 0);
    EXPECT_EQ(fileAsked, 1);
    EXPECT_FALSE(searches.Running());
    EXPECT_EQ(Entries(), std::vector<Text>{file + u" //(1):{1}needle in T"});
  }
}

// What the program's message boxes said, expected or not.
std::vector<std::wstring> BoxTexts(const DialogDriver& driver) {
  std::vector<std::wstring> texts;
  for (const auto& list : {driver.Taken(), driver.Unexpected()})
    for (const SeenDialog& box : list) texts.push_back(box.text);
  return texts;
}

TEST_F(SearchCommandTest, ARunThatFailsSaysTheListIsAPartAndTheTitleStillEnds) {
  MakeExampleTree();
  const Text file = T() + u"t.txt";
  searches.chooseFile = [&](HWND) { return file; };
  constexpr auto kAll = std::numeric_limits<std::int64_t>::max();
  struct Row {
    const char* label;
    std::int64_t threadStarts;  // threads that can be made
    bool failed;
  };
  const Row rows[] = {
      {"every thread made", kAll, false},
      {"no thread for the scan", 0, true},
      {"no walk thread", 1, true},
      {"no scanning thread", 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    results.SetTitle(u"before");
    // A failed run's box is answered with OK; any other box is noted and dismissed.
    std::vector<DialogDriver::Step> steps;
    if (row.failed) steps.push_back({L"P i n d r a k e", PressOk});
    DialogDriver boxes(steps);
    engine::threadStartsLeft = row.threadStarts;
    RunEntry(2, u"needle");
    engine::threadStartsLeft = kAll;
    PumpFor(300);
    EXPECT_FALSE(searches.Running());
    EXPECT_EQ(WindowText(results.hwnd()), L"けっか");
    if (row.failed) {
      EXPECT_EQ(BoxTexts(boxes), std::vector<std::wstring>{L"検索を最後までできませんでした。一覧は一部です。"});
    } else {
      EXPECT_TRUE(BoxTexts(boxes).empty());
      EXPECT_EQ(Entries(), std::vector<Text>{file + u" //(1):{1}needle in T"});
    }
  }
}

TEST_F(SearchCommandTest, RecentDocumentsAppendWithoutClearing) {
  MakeExampleTree();
  searches.recentFolder = [&] { return T(); };
  AddHits(results, {{u"earlier", 1, 1, u"earlier"}});
  RunEntry(3, u"needle");
  EXPECT_EQ(Entries(),
            (std::vector<Text>{u"earlier //(1):{1}earlier", T() + u"t.txt //(1):{1}needle in T"}));
}

// The rows mark what the matcher matched: the run hands its search text's length over.
TEST_F(SearchCommandTest, EachHitIsMarkedAsTheRunMatchedIt) {
  // UTF-8 with double-byte characters before the hits, and a Shift-JIS file.
  dir.WriteFile(L"m\\u.txt", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Needle, nEEDLE\r\n");
  dir.WriteFile(L"m\\s.txt", "\x93\xFA\x96\x7B NEEDLE\r\n");
  Text file = ToText(dir.path()) + u"m\\u.txt";
  searches.chooseFile = [&](HWND) { return file; };
  auto marked = [&] {
    std::vector<Text> out;
    for (std::size_t i = 0; i < results.EntryCount(); ++i) {
      results::TextRange m = results.EntryMark(i);
      out.push_back(results.Entry(i).substr(m.begin, m.end - m.begin));
    }
    return out;
  };
  RunEntry(2, u"needle");  // regardless of case
  EXPECT_EQ(marked(), (std::vector<Text>{u"Needle", u"nEEDLE"}));
  RunEntry(2, u"ee");  // another run, another length
  EXPECT_EQ(marked(), (std::vector<Text>{u"ee", u"EE"}));
  ChooserAnswer answer(chooser, dir.path() + L"m");
  RunEntry(1, u"eedl");
  EXPECT_EQ(marked(), (std::vector<Text>{u"EEDL", u"eedl", u"EEDL"}));
}

}  // namespace
}  // namespace pd::search
