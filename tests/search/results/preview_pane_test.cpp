// The results window's preview pane, filled by a real search of files in every encoding:
// the focused entry's lines, their numbers, the marks of their hits (read back from the
// pane's own painting) and the encoding's name; a hit in the last line and far into a
// long line; files gone or changed since; the toggle by F8 and by the menu, remembered for
// the next window; and a slow read that the focus left, never shown.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/handle_win.h"
#include "common/strings.h"
#include "common/wide_win.h"
#include "search/engine/file_system.h"
#include "search/engine/search_run.h"
#include "search/results/context_menu_answer.h"
#include "search/results/results_test_support.h"
#include "search/results/results_wnd.h"
#include "search/results/window_picture.h"
#include "support/dpi_change_win.h"
#include "support/test_store_win.h"

namespace pd::search::results {
namespace {

using namespace test;

// Line n of every file: "L<n> あいう検", with " needle" on every seventh line and the last.
constexpr int kLines = 30;
bool HasHit(int n) { return n % 7 == 0 || n == kLines; }
Text LineText(int n) {
  const std::string num = "L" + std::to_string(n) + " ";
  return Text(num.begin(), num.end()) + u"あいう検" + (HasHit(n) ? u" needle" : u"");
}
constexpr std::uint64_t kHitColumn = 10;  // where "needle" begins in a line

std::string Utf16(const Text& t, bool le) {
  std::string out;
  for (char16_t u : t) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

struct EncodedFile {
  const wchar_t* name;
  const char16_t* encodingName;
  const char* kana;  // "あいう検" in the encoding (byte encodings)
  const char* mark;
  int utf16 = 0;     // 1: little-endian, 2: big-endian
};

const EncodedFile kFiles[] = {
    {L"sjis.txt", u"Shift-JIS", "\x82\xA0\x82\xA2\x82\xA4\x8C\x9F", ""},
    {L"euc.txt", u"EUC-JP", "\xA4\xA2\xA4\xA4\xA4\xA6\xB8\xA1", ""},
    {L"jis.txt", u"ISO-2022-JP", "\x1B$B$\"$$$&8!\x1B(B", ""},
    {L"utf8.txt", u"UTF-8", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE6\xA4\x9C", ""},
    {L"utf8bom.txt", u"UTF-8 (BOM)", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE6\xA4\x9C", "\xEF\xBB\xBF"},
    {L"utf16le.txt", u"UTF-16 LE (BOM)", "", "\xFF\xFE", 1},
    {L"utf16be.txt", u"UTF-16 BE (BOM)", "", "\xFE\xFF", 2},
};

std::string FileBytes(const EncodedFile& f) {
  std::string out = f.mark;
  for (int n = 1; n <= kLines; ++n) {
    const char* end = n == kLines ? "" : "\r\n";  // the last line has no line end
    if (f.utf16) {
      out += Utf16(LineText(n) + Text(end, end + std::strlen(end)), f.utf16 == 1);
    } else {
      out += "L" + std::to_string(n) + " " + f.kana + (HasHit(n) ? " needle" : "") + end;
    }
  }
  return out;
}

class PreviewPaneTest : public ResultsTest {
 protected:
  // Searches the folder for "needle" as the program does, and lists the hits.
  void Search(uzr& w) {
    engine::SearchRequest req{engine::PlaceKind::Folder, ToText(dir.path()), u"needle", {1}, 2};
    engine::AbortFlag abort{0};
    std::mutex lock;
    std::vector<std::pair<Text, engine::HitBatch>> got;
    engine::SearchSink sink;
    sink.hits = [&](const Text& path, engine::HitBatch& hits) {
      std::lock_guard<std::mutex> hold(lock);
      got.emplace_back(path, std::move(hits));
    };
    ASSERT_EQ(engine::SearchRun(req, abort).Run(sink), engine::RunEnd::Finished);
    w.SetHitLength(6);
    for (auto& [path, hits] : got) w.AddHits(path, hits);
  }
  // Shown with the folder's hits listed, the keyboard in its list, its settings the test's.
  void Open(uzr& w) {
    w.SetSettingsStore(store.Fresh());
    w.Show();
    Search(w);
    w.ShowCount();
    ASSERT_TRUE(GiveKeyboardTo(w));
  }
  // The entry of the file's hit in line `line`.
  int EntryOf(const uzr& w, TextView name, std::uint64_t line) {
    for (std::size_t i = 0; i < w.EntryCount(); ++i) {
      const Text e = w.Entry(i);
      if (e.find(Text(u"\\") + Text(name) + u" //(" + DecimalText(line) + u")") != Text::npos)
        return static_cast<int>(i);
    }
    ADD_FAILURE() << "no entry for line " << line << " of " << ToUtf8(name);
    return -1;
  }
  // Focuses the entry and waits until the pane shows it.
  bool Focus(uzr& w, int item) {
    ListView_SetItemState(w.List1(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(w.List1(), item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return WaitFor("the pane to show the focused entry", [&] {
      return !w.Pane().Reading() &&
             w.Pane().Header().find(Text(u"\\") + FileNameOf(w, item) + u"    ") != Text::npos;
    });
  }
  static Text FileNameOf(const uzr& w, int item) {
    const Text e = w.Entry(static_cast<std::size_t>(item));
    const Text path = e.substr(0, e.find(u" //("));
    return path.substr(path.rfind(u'\\') + 1);
  }
  TestFolder dir;
  TestStore store;
};

TEST_F(PreviewPaneTest, ShowsTheFocusedHitsLinesInEveryEncoding) {
  for (const EncodedFile& f : kFiles) dir.WriteFile(f.name, FileBytes(f));
  uzr w(Openers(), nullptr);
  ASSERT_NO_FATAL_FAILURE(Open(w));
  ASSERT_TRUE(w.PreviewOn());
  ASSERT_TRUE(IsWindowVisible(w.Pane().hwnd()));
  const std::size_t rows = w.Pane().Rows();
  ASSERT_GE(rows, 5u) << "the pane holds a few lines";
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  for (const EncodedFile& f : kFiles) {
    for (int hit : {14, kLines}) {
      SCOPED_TRACE(ToUtf8(AsText(std::wstring_view(f.name))) + ", the hit in line " + std::to_string(hit));
      const int item = EntryOf(w, AsText(std::wstring_view(f.name)), static_cast<std::uint64_t>(hit));
      ASSERT_GE(item, 0);
      ASSERT_TRUE(Focus(w, item));
      const PreviewPane& pane = w.Pane();
      const Preview& shown = pane.Shown();
      ASSERT_EQ(shown.status, Preview::Status::Shown) << ToUtf8(pane.Message());
      // The header: the path, the encoding, the file's hits in the list.
      const Text header = pane.Header();
      EXPECT_NE(header.find(Text(u"    ") + f.encodingName + u"    "), Text::npos) << ToUtf8(header);
      EXPECT_EQ(header.substr(header.size() - 4), u" 5 件") << ToUtf8(header);
      // The hit's line in the middle, or at the end when it is the last.
      const int first = std::max(1, std::min(hit - static_cast<int>(rows / 2), kLines - static_cast<int>(rows) + 1));
      ASSERT_EQ(shown.lines.size(), std::min<std::size_t>(rows, kLines));
      EXPECT_EQ(shown.lines[shown.hitRow].number, static_cast<std::uint64_t>(hit));
      WindowPicture picture(pane.hwnd());
      ASSERT_TRUE(picture.Valid());
      for (std::size_t r = 0; r < shown.lines.size(); ++r) {
        const int n = first + static_cast<int>(r);
        EXPECT_EQ(shown.lines[r].number, static_cast<std::uint64_t>(n));
        EXPECT_EQ(shown.lines[r].text, LineText(n));
        // Every hit of the lines shown is marked, and only those.
        const std::vector<TextRange> marks = pane.Marks(r);
        if (HasHit(n)) {
          ASSERT_EQ(marks.size(), 1u) << "line " << n;
          EXPECT_EQ(shown.lines[r].text.substr(marks[0].begin, marks[0].end - marks[0].begin), u"needle");
          EXPECT_GT(picture.CountIn(pane.RowRect(r), highlight), 20) << "line " << n;
        } else {
          EXPECT_TRUE(marks.empty()) << "line " << n;
          EXPECT_EQ(picture.CountIn(pane.RowRect(r), highlight), 0) << "line " << n;
        }
      }
    }
  }
}

TEST_F(PreviewPaneTest, AHitFarIntoALongLineStaysInViewAndGoneOrChangedFilesAreTold) {
  const std::string longLine = std::string(30000, 'x') + " needle " + std::string(1000, 'y');
  dir.WriteFile(L"long.txt", "one\r\n" + longLine + "\r\nlast needle");
  const std::wstring gone = dir.WriteFile(L"gone.txt", "a needle\r\n");
  const std::wstring changed = dir.WriteFile(L"changed.txt", "x\r\nb needle\r\n");
  uzr w(Openers(), nullptr);
  ASSERT_NO_FATAL_FAILURE(Open(w));
  {
    SCOPED_TRACE("far into a long line");
    ASSERT_TRUE(Focus(w, EntryOf(w, u"long.txt", 2)));
    const Preview& shown = w.Pane().Shown();
    ASSERT_EQ(shown.status, Preview::Status::Shown);
    ASSERT_EQ(shown.lines.size(), 3u);
    const PreviewLine& line = shown.lines[shown.hitRow];
    EXPECT_EQ(line.number, 2u);
    EXPECT_EQ(line.text.front(), u'…');
    EXPECT_EQ(line.text.back(), u'…');
    const std::vector<TextRange> marks = w.Pane().Marks(shown.hitRow);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(line.text.substr(marks[0].begin, 6), u"needle");
  }
  {
    SCOPED_TRACE("the last line, without a line end");
    ASSERT_TRUE(Focus(w, EntryOf(w, u"long.txt", 3)));
    const Preview& shown = w.Pane().Shown();
    ASSERT_EQ(shown.status, Preview::Status::Shown);
    EXPECT_EQ(shown.hitRow, 2u);
    EXPECT_EQ(shown.lines.back().text, u"last needle");
    EXPECT_EQ(shown.lines.front().text, u"one");
  }
  // Since the search one file went and another lost a line.
  ASSERT_TRUE(DeleteFileW(gone.c_str()));
  dir.WriteFile(L"changed.txt", "b needle\r\n");
  for (const auto& [name, status] : {std::pair{u"gone.txt", Preview::Status::Unreadable},
                                     std::pair{u"changed.txt", Preview::Status::Changed}}) {
    SCOPED_TRACE(ToUtf8(name));
    const int item = EntryOf(w, name, name == Text(u"gone.txt") ? 1 : 2);
    ListView_SetItemState(w.List1(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(w.List1(), item, LVIS_FOCUSED, LVIS_FOCUSED);
    ASSERT_TRUE(WaitFor("the pane's message", [&] {
      return !w.Pane().Reading() && w.Pane().Message() == PreviewMessage(status);
    }));
    EXPECT_TRUE(w.Pane().Shown().lines.empty());
    EXPECT_NE(w.Pane().Header().find(name), Text::npos);
  }
}

TEST_F(PreviewPaneTest, F8AndTheMenuTurnItOffAndOnAndTheNextWindowRemembers) {
  dir.WriteFile(L"a.txt", "x\r\nneedle\r\n");
  auto listFills = [](const uzr& w) {
    // The list reaches down to the status line.
    return !IsWindowVisible(w.Pane().hwnd()) &&
           PlaceInParent(w.List1()).bottom == PlaceInParent(w.Status().Label1()).top;
  };
  auto stored = [&] { return store.Fresh().GetInt(u"Settings", u"Preview", -1); };
  {
    uzr w(Openers(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(w));
    ASSERT_TRUE(Focus(w, 0));
    ASSERT_TRUE(PressKeys({VK_F8}));
    ASSERT_TRUE(WaitFor("F8 to turn the pane off", [&] { return !w.PreviewOn(); }));
    EXPECT_TRUE(listFills(w));
    EXPECT_EQ(stored(), 0);
    const struct {
      const wchar_t* shown;
      bool after;
    } rows[] = {{L"プレビュー(&V)\tF8", true}, {L"✓プレビュー(&V)\tF8", false}, {L"プレビュー(&V)\tF8", true}};
    for (const auto& row : rows) {
      ASSERT_TRUE(AnswerContextMenu(w.List1(), Trigger::ShiftF10, 0, 'V', [] { return true; }));
      ASSERT_TRUE(WaitFor("the menu to turn the pane over", [&] { return w.PreviewOn() == row.after; }));
      const auto& captions = MenuAnswer::captions;
      EXPECT_NE(std::find(captions.begin(), captions.end(), row.shown), captions.end())
          << ToUtf8(AsText(MenuAnswer::Captions()));
      EXPECT_EQ(stored(), row.after ? 1 : 0);
      EXPECT_EQ(IsWindowVisible(w.Pane().hwnd()) != 0, row.after);
    }
    // Turned on again, it shows the focused entry.
    EXPECT_TRUE(WaitFor("the focused entry shown", [&] {
      return !w.Pane().Reading() && w.Pane().Shown().status == Preview::Status::Shown;
    }));
    ASSERT_TRUE(PressKeys({VK_F8}));
    ASSERT_TRUE(WaitFor("F8 to turn the pane off", [&] { return !w.PreviewOn(); }));
    DestroyWindow(w.hwnd());
  }
  uzr again(Openers(), nullptr);
  again.SetSettingsStore(store.Fresh());
  again.Show();
  EXPECT_FALSE(again.PreviewOn());
  EXPECT_TRUE(listFills(again));
  ASSERT_NO_FATAL_FAILURE(Open(again));
  ASSERT_TRUE(PressKeys({VK_F8}));
  ASSERT_TRUE(WaitFor("F8 to turn the pane on", [&] { return again.PreviewOn(); }));
  EXPECT_TRUE(IsWindowVisible(again.Pane().hwnd()));
  EXPECT_EQ(stored(), 1);
}

TEST_F(PreviewPaneTest, AReadTheFocusLeftIsNeverShownAndTheWindowNeverWaits) {
  dir.WriteFile(L"slow.txt", "needle slow\r\n");
  dir.WriteFile(L"quick.txt", "needle quick\r\n");
  UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<int> slowOpens{0};
  uzr w(Openers(), nullptr);
  // The slow file's open waits until the test lets it go (20 s at most).
  HANDLE gate = release.get();
  w.Pane().SetOpener([gate, &slowOpens](const Text& path) {
    if (path.find(u"slow.txt") != Text::npos) {
      ++slowOpens;
      WaitForSingleObject(gate, 20000);
    }
    return engine::SystemFileSystem().Open(path);
  });
  ASSERT_NO_FATAL_FAILURE(Open(w));
  const int slow = EntryOf(w, u"slow.txt", 1), quick = EntryOf(w, u"quick.txt", 1);
  ListView_SetItemState(w.List1(), slow, LVIS_FOCUSED, LVIS_FOCUSED);
  ASSERT_TRUE(WaitFor("the slow read to begin", [&] { return slowOpens == 1; }));
  ListView_SetItemState(w.List1(), quick, LVIS_FOCUSED, LVIS_FOCUSED);
  // The window answers while the worker waits.
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(w.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer), 0);
  EXPECT_TRUE(w.Pane().Reading());
  SetEvent(release.get());
  bool slowShown = false;
  ASSERT_TRUE(WaitFor("the quick file shown", [&] {
    slowShown = slowShown || w.Pane().Header().find(u"slow.txt") != Text::npos;
    return !w.Pane().Reading() && w.Pane().Header().find(u"quick.txt") != Text::npos;
  }));
  PumpFor(300);  // a late result of the slow read would come meanwhile
  EXPECT_FALSE(slowShown || w.Pane().Header().find(u"slow.txt") != Text::npos);
  ASSERT_EQ(w.Pane().Shown().lines.size(), 1u);
  EXPECT_EQ(w.Pane().Shown().lines[0].text, u"needle quick");
  EXPECT_EQ(w.Pane().Dropped(), 1u);
}

}  // namespace
}  // namespace pd::search::results
