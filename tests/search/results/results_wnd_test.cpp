// The results window inside the test program: its controls and places, the list, the
// stop button, the three open modes (with a stand-in that records what it was given),
// Webvisit, and copying entries.
#include "search/results/results_wnd.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <optional>

#include "common/command_line.h"
#include "common/files110_win.h"
#include "common/layout.h"
#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/dialog_driver.h"
#include "support/result_hits.h"
#include "support/dpi_change_win.h"
#include "search/results/webvisit_binding_win.h"
#include "support/test_folder.h"
#include "search/results/results_test_support.h"

namespace pd::search::results {
namespace {

using namespace test;

TEST_F(ResultsTest, MadeHiddenWithItsControlsInPlace) {
  uzr w(Openers(), [&] { ++stops; });
  AddHits(w, {{u"C:\\a.txt", 1, 1, u"a"}});
  ASSERT_TRUE(w.Exists());
  EXPECT_FALSE(IsWindowVisible(w.hwnd()));
  EXPECT_EQ(WindowText(w.hwnd()), L"けっか");
  EXPECT_EQ(w.Mode(), OpenMode::Notepad);
  EXPECT_EQ(WindowText(w.Command1()), L"×");
  LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  std::vector<std::wstring> labels;
  for (HWND s : ChildrenOf(w.hwnd(), L"Static")) labels.push_back(WindowText(s));
  // Then the search bar's place and the status line, empty before any search.
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"関 連 ", L"メ モ 帳", L"Ｄ  Ｉ  Ｒ", L"", L""}));
  w.Show();
  EXPECT_TRUE(IsWindowVisible(w.hwnd()));
  // The list and the preview pane below it fill the window between the search bar and
  // the status line but for the column at the left, at any size.
  for (SIZE size : {SIZE{900, 400}, SIZE{300, 200}, SIZE{1000, 700}}) {
    SCOPED_TRACE(size.cx);
    SetWindowPos(w.hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(w.hwnd(), &client);
    const RECT list = PlaceInParent(w.List1()), pane = PlaceInParent(w.Pane().hwnd());
    const RECT bar = PlaceInParent(w.Bar().Text1()), status = PlaceInParent(w.Status().Label1());
    EXPECT_EQ(list.left, TwipsToPixels(360, w.Dpi()));
    EXPECT_EQ(bar.left, list.left);
    EXPECT_EQ(list.top, bar.bottom + TwipsToPixels(45, w.Dpi()));
    EXPECT_EQ(list.right, client.right);
    EXPECT_GT(list.bottom, list.top);
    EXPECT_EQ(pane.top, list.bottom);
    EXPECT_EQ(pane.left, list.left);
    EXPECT_EQ(pane.right, client.right);
    EXPECT_EQ(pane.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
  }
}

TEST_F(ResultsTest, OnAMonitorOfAnotherScaleItIsLaidOutAgain) {
  uzr w(Openers(), nullptr);
  w.Show();
  const int before = w.Dpi();
  const int dpi = before == 192 ? 144 : 192;
  SendDpiChanged(w.hwnd(), before, dpi);
  ASSERT_EQ(w.Dpi(), dpi);
  EXPECT_TRUE(SamePlace(PlaceInParent(w.Command1()), {0, 0, 255, 255}, dpi));
  RECT client{};
  GetClientRect(w.hwnd(), &client);
  RECT list = PlaceInParent(w.List1());
  EXPECT_EQ(list.left, TwipsToPixels(360, dpi));
  EXPECT_EQ(list.right, client.right);
  const RECT status = PlaceInParent(w.Status().Label1());
  EXPECT_EQ(PlaceInParent(w.Pane().hwnd()).top, list.bottom);
  EXPECT_EQ(PlaceInParent(w.Pane().hwnd()).bottom, status.top);
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(list.top, PlaceInParent(w.Bar().Text1()).bottom + TwipsToPixels(45, dpi));
  for (HWND control : {w.Command1(), w.List1(), w.Pane().hwnd(), w.Bar().Text1(), w.Status().Label1()})
    EXPECT_EQ(FontHeight(control), UiFontHeight(dpi));
}

TEST_F(ResultsTest, ClosingDestroysTheEntriesAndTheNextUseStartsAfresh) {
  uzr w(Openers(), nullptr);
  w.Show();
  AddHits(w, {{u"a", 1, 1, u"a"}, {u"b", 1, 1, u"b"}});
  w.SetTitle(u"C:\\x内検索中");
  EXPECT_EQ(w.EntryCount(), 2u);
  EXPECT_EQ(ListView_GetItemCount(w.List1()), 2);
  w.SetMode(OpenMode::Folder);
  SendMessageW(w.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(w.Exists());
  AddHits(w, {{u"c", 1, 1, u"c"}});
  ASSERT_TRUE(w.Exists());
  EXPECT_FALSE(IsWindowVisible(w.hwnd()));
  EXPECT_EQ(w.EntryCount(), 1u);
  EXPECT_EQ(w.Entry(0), u"c //(1):{1}c");
  EXPECT_EQ(WindowText(w.hwnd()), L"けっか");
  EXPECT_EQ(w.Mode(), OpenMode::Notepad);
  w.ClearList();
  EXPECT_EQ(w.EntryCount(), 0u);
}

TEST_F(ResultsTest, StopButtonRaisesTheFlagAndSaysSo) {
  uzr w(Openers(), [&] { ++stops; });
  w.Show();
  DialogDriver driver({{L"P i n d r a k e", PressOk}});
  // The click's notice, served at once: the box is modal inside it.
  PressButtonNow(w.Command1());
  EXPECT_EQ(stops, 1);
  ASSERT_EQ(driver.Taken().size(), 1u);
  EXPECT_EQ(driver.Taken()[0].text, L"検索を中止しました");
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST_F(ResultsTest, OpensTheHitInEachModeWithThePathExactly) {
  TestFolder dir;
  uzr w(Openers(), nullptr);
  const Text paths[] = {
      u"C:\\My Documents\\memo.txt", u"C:\\a,b=c&d^e%PATH%.txt", u"C:\\日本語\\\u0905 x.txt",
      u"C:\\tail\\\"q\".txt",
      u"C:\\odd\xD800name\\\xDC00.txt",  // unpaired surrogates: a name NTFS allows
  };
  for (const Text& p : paths) {
    SCOPED_TRACE(ToUtf8(p));
    w.ClearList();
    AddHits(w, {{p, 3, 1, u"line"}});
    w.SetMode(OpenMode::Notepad);
    EXPECT_EQ(Recorded(dir, [&] { return w.OpenEntry(0); }), std::vector<std::wstring>{ToWide(p)});
    w.SetMode(OpenMode::Folder);
    std::wstring folder = ToWide(p.substr(0, p.rfind(u'\\') + 1));
    EXPECT_EQ(Recorded(dir, [&] { return w.OpenEntry(0); }), std::vector<std::wstring>{folder});
    w.SetMode(OpenMode::Associated);
    associated.clear();
    EXPECT_TRUE(w.OpenEntry(0));
    EXPECT_EQ(associated, std::vector<Text>{p});
  }
  // No such entry: nothing opens.
  EXPECT_FALSE(w.OpenEntry(5));
}

TEST_F(ResultsTest, CtrlAAndCtrlCCopyTheEntriesOneALine) {
  uzr w(Openers(), nullptr);
  w.Show();
  AddHits(w, {{u"a", 1, 1, u"a"}, {u"b", 2, 1, u"b"}, {u"日本", 3, 2, u"日本"}});
  ASSERT_TRUE(GiveKeyboardTo(w));
  ASSERT_TRUE(SetClipboardUnicode(u"before"));
  EXPECT_TRUE(PressKeys({VK_CONTROL, 'A'}));
  EXPECT_TRUE(WaitFor("every entry selected", [&] { return ListView_GetSelectedCount(w.List1()) == 3u; }));
  EXPECT_TRUE(PressKeys({VK_CONTROL, 'C'}));
  EXPECT_TRUE(WaitFor("the copy", [&] { return ClipboardUnicode() != Text(u"before"); }));
  EXPECT_EQ(w.SelectedText(), u"a //(1):{1}a\r\nb //(2):{1}b\r\n日本 //(3):{2}日本\r\n");
  EXPECT_EQ(ClipboardUnicode(), w.SelectedText());
}

// 2,200 hits on a line of 16,000 units: some 70 MB of entries, past what a copy takes
// without asking.
TEST_F(ResultsTest, ACopyOfMuchTextAsksFirstAndCanCopyThePathsAlone) {
  uzr w(Openers(), nullptr);
  w.Show();
  const Text path = u"C:\\min\\app.js";
  const Text line(16000, u'f');
  engine::HitBatch batch;
  for (std::uint64_t column = 1; column <= 2200; ++column) batch.Add(1, column, line);
  w.AddHits(path, batch);
  ASSERT_TRUE(GiveKeyboardTo(w));
  EXPECT_TRUE(PressKeys({VK_CONTROL, 'A'}));
  ASSERT_TRUE(WaitFor("every entry selected", [&] { return ListView_GetSelectedCount(w.List1()) == 2200u; }));
  const std::size_t units = w.SelectedText().size();
  const HWND results = w.hwnd();
  const struct {
    const char* label;
    WPARAM button;
    std::optional<Text> clipboard;  // nullopt: all the entries
    bool closed;  // the window is closed while the question is up
  } rows[] = {
      {"cancel: the clipboard stays", IDCANCEL, Text(u"before"), false},
      {"no: the path alone", IDNO, path + u"\r\n", false},
      {"yes: every entry", IDYES, std::nullopt, false},
      // The close waits for the copy, and stops it: the list is never gone under it.
      {"yes, and the window closed meanwhile: the clipboard stays, then the window goes", IDYES,
       Text(u"before"), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(SetClipboardUnicode(u"before"));
    DialogDriver driver({{L"P i n d r a k e", [&](HWND box) {
                            // Sent, so it is handled before the answer: a message posted to
                            // the window is dropped by the box's loop once the box has ended.
                            if (row.closed) SendMessageW(results, WM_CLOSE, 0, 0);
                            SendCommand(box, static_cast<WORD>(row.button));
                          }}});
    EXPECT_TRUE(PressKeys({VK_CONTROL, 'C'}));
    EXPECT_TRUE(WaitFor("the question answered", [&] { return !driver.Taken().empty(); }));
    PumpFor(300);
    ASSERT_EQ(driver.Taken().size(), 1u);
    EXPECT_EQ(driver.Taken()[0].text, L"選んだ 2200 件は 68 MB の文字になります。すべてコピーしますか？\r\n\r\n"
                                      L"「いいえ」を選ぶと、パスだけをコピーします。");
    std::optional<Text> copied = ClipboardUnicode();
    ASSERT_TRUE(copied.has_value());
    if (row.clipboard) {
      EXPECT_EQ(*copied, *row.clipboard);
    } else {
      EXPECT_EQ(copied->size(), units);
      EXPECT_EQ(*copied, w.SelectedText());
    }
    if (row.closed) {
      EXPECT_TRUE(WaitFor("the window closed after the copy", [&] { return !w.Exists(); }));
    }
  }
}

TEST_F(ResultsTest, SystemOpenersStartTheRealNotepad) {
  HitOpeners system = SystemHitOpeners();
  EXPECT_TRUE(test::FileExists(ToWide(system.notepad)));
  EXPECT_TRUE(test::FileExists(ToWide(system.explorer)));
  TestFolder dir;
  std::wstring file = dir.WriteFile(L"a b.txt", "hello");
  ASSERT_TRUE(StartProgram(system.notepad, AsText(file)));
  HWND notepad = nullptr;
  // Its title names the file once it has loaded it.
  EXPECT_TRUE(WaitFor("Notepad with the file", [&] {
    notepad = FindWindowW(L"Notepad", nullptr);
    return notepad && WindowText(notepad).find(L"a b.txt") != std::wstring::npos;
  }));
  if (notepad) PostMessageW(notepad, WM_CLOSE, 0, 0);
}

TEST(Webvisit, OpensFromTheProgramFolderOnlyAndRetriesWhenAbsent) {
  // A file type whose "open" runs the recorder: the shell really starts the associated
  // program, and the recorder says with what.
  RegisteredFileType type(L".pdtest", L"PdTestFile", ToWide(RecorderPath()));
  TestFolder program, planted;
  // A copy of the real library in the current folder must never be picked up.
  std::wstring real = ToWide(ProgramFolderPath()) + L"Webvisit.dll";
  ASSERT_TRUE(CopyFileW(real.c_str(), (planted.path() + L"Webvisit.dll").c_str(), FALSE));
  wchar_t oldCurrent[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, oldCurrent);
  SetCurrentDirectoryW(planted.path().c_str());
  std::wstring doc = program.WriteFile(L"a doc, \u0905.pdtest", "x");
  {
    WebvisitBinding absent(ToText(program.path()));
    EXPECT_FALSE(absent.Open(AsText(doc)));
    EXPECT_FALSE(absent.Loaded());
    EXPECT_EQ(GetModuleHandleW(L"Webvisit.dll"), nullptr);
    // Put in place, the next call finds it.
    ASSERT_TRUE(CopyFileW(real.c_str(), (program.path() + L"Webvisit.dll").c_str(), FALSE));
    EXPECT_FALSE(absent.Open(AsText(program.path() + L"missing.pdtest")));  // the shell fails
    EXPECT_TRUE(absent.Loaded());
    EXPECT_EQ(Recorded(program, [&] { return absent.Open(AsText(doc)); }),
              std::vector<std::wstring>{doc});
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"Webvisit.dll"), loaded, MAX_PATH);
    EXPECT_EQ(_wcsicmp(loaded, (program.path() + L"Webvisit.dll").c_str()), 0) << loaded;
  }
  SetCurrentDirectoryW(oldCurrent);
}

TEST(Webvisit, ExportsBothEntriesWithTheShellResult) {
  HMODULE lib = LoadLibraryW((ToWide(ProgramFolderPath()) + L"Webvisit.dll").c_str());
  ASSERT_NE(lib, nullptr);
  auto ansi = reinterpret_cast<int(__stdcall*)(const char*)>(
      reinterpret_cast<void*>(GetProcAddress(lib, "Webvisit")));
  auto wide = reinterpret_cast<int(__stdcall*)(const wchar_t*)>(
      reinterpret_cast<void*>(GetProcAddress(lib, "WebvisitW")));
  ASSERT_TRUE(ansi && wide);
  EXPECT_EQ(ansi("Z:\\no\\such\\file.txt"), 1);
  EXPECT_EQ(wide(L"Z:\\no\\such\\file.txt"), 1);
  FreeLibrary(lib);
}

}  // namespace
}  // namespace pd::search::results
