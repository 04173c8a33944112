// The real Pindrake.exe under Wine, driven from outside: its tray callback, the real
// clipboard, real files in its temporary folder, its message box, its exit.
#include <windows.h>
#include <psapi.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "common/app_settings.h"
#include "common/files110_win.h"
#include "common/handle_win.h"
#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/pindrake_process_win.h"
#include "support/screen_report_win.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"
#include "windows/settings_dlg_wnd.h"

namespace pd {
namespace {

using namespace test;

class PindrakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(PindrakeExe().empty()) << "PINDRAKE_EXE names the program under test";
  }
  TestFolder temp;
};

// The folder chooser of a tree search for `text`, put on the clipboard first and taken by
// the menu; null when a step failed.
HWND OpenTreeSearchChooser(Pindrake& app, TextView text) {
  if (!SetClipboardUnicode(text) || !app.SnapshotThenChoose(kTargetFirst + 0)) return nullptr;
  return app.WaitForWindow(L"Pindrake.frmChooseDir");
}

// The results window and its list once a run has ended (its title plain again) with
// `count` entries listed; both null when a step failed. The scan runs on a thread of its
// own: a loaded machine may still be at its last file.
struct RunResults {
  HWND window = nullptr, list = nullptr;
};
RunResults WaitForRunEnd(Pindrake& app, int count) {
  HWND results = app.WaitForWindow(L"Pindrake.uzr");
  if (!results || !app.Settle()) return {};
  const std::vector<HWND> lists = ChildrenOf(results, L"SysListView32");
  if (lists.empty()) return {};
  HWND list = lists[0];
  if (!WaitFor("the run's end: the results titled plainly, " + std::to_string(count) + " entries listed",
               [&] { return WindowText(results) == L"けっか" && ItemCount(list) == count; }, 20000, app.pid())) {
    ADD_FAILURE() << ItemCount(list) << " entries, titled " << ToUtf8(AsText(WindowText(results)));
    return {};
  }
  return {results, list};
}

TEST_F(PindrakeTest, RealRightClickOnTheTrayIconOpensTheMenu) {
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  ASSERT_TRUE(app.WaitForTrayIcon());
  ASSERT_TRUE(SetClipboardUnicode(u"a\r\nb"));
  ASSERT_TRUE(app.RightClickTrayIcon()) << "no menu after right clicks at " << TrayIconPoint().x
                                        << "," << TrayIconPoint().y;
  // A click elsewhere closes it.
  ASSERT_TRUE(app.CloseMenuByClickingElsewhere(200, 200));
  // The snapshot was taken: removing line breaks works on it.
  ASSERT_TRUE(app.Choose(kTargetFirst + 6));
  EXPECT_EQ(ClipboardUnicode(), Text(u"ab"));

  // Open it again: Esc closes it, the menu has the keyboard.
  ASSERT_TRUE(app.RightClickTrayIcon());
  EXPECT_TRUE(app.CloseMenuWithEsc());
}

TEST_F(PindrakeTest, RewritesThroughTheRealClipboard) {
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  struct Case {
    const char* name;
    UINT entry;
    Text clip;
    Text result;
  };
  const Case cases[] = {
      {"collapse spaces, remove tabs", 5, u"a\u3000\u3000b  c\td", u"a\u3000b cd"},
      {"remove line breaks", 6, u"ab\r\ncd\ref\n", u"abcdef"},
      {"wrap at 70 bytes", 7, Text(69, u'a') + u"あb   ", Text(69, u'a') + u"あ\r\nb\r\n"},
      {"quote", 8, u"ab\r\ncd", u">ab\r\n>cd"},
      {"outside the code page survives", 8, u"\U0001F600é\u0905", u">\U0001F600é\u0905"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetClipboardUnicode(c.clip));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + c.entry));
    EXPECT_EQ(ToUtf8(ClipboardUnicode().value_or(u"<no text>")), ToUtf8(c.result));
  }
}

TEST_F(PindrakeTest, PictureOnlyOrEmptyClipboardMakesEntriesDoNothing) {
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  for (bool picture : {true, false}) {
    SCOPED_TRACE(picture ? "picture only" : "empty");
    ASSERT_TRUE(picture ? SetClipboardPictureOnly() : EmptyClipboardNow());
    DWORD before = GetClipboardSequenceNumber();
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 6));
    EXPECT_EQ(GetClipboardSequenceNumber(), before);
    EXPECT_EQ(ClipboardUnicode(), std::nullopt);
  }
}

TEST_F(PindrakeTest, ARewriteLeavesABusyClipboardUntouched) {
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  ASSERT_TRUE(SetClipboardUnicode(u"a b"));
  ASSERT_TRUE(app.OpenMenuByCallback());
  ASSERT_TRUE(app.CloseMenuWithEsc());
  // Another program holds the clipboard open while the rewrite runs.
  ASSERT_TRUE(OpenClipboard(ClipboardOwner()));
  PostMessageW(app.Form1(), WM_COMMAND, kTargetFirst + 8, 0);
  PumpFor(200);
  bool answered = app.Responsive();  // gives up after about a second, never hangs
  CloseClipboard();
  EXPECT_TRUE(answered);
  EXPECT_EQ(ClipboardUnicode(), Text(u"a b"));
  EXPECT_FALSE(app.Ended());
}

TEST_F(PindrakeTest, SecondInstanceIsRefusedWithItsBox) {
  Pindrake first(temp.path());
  ASSERT_TRUE(first.Form1());
  std::wstring keep = temp.WriteFile(L"pdr0009.tmp", "x");  // would go if it cleaned up
  Pindrake second(temp.path());
  ASSERT_TRUE(second.started());
  HWND box = second.WaitForWindow(L"#32770", L"P i n d r a k e");
  ASSERT_TRUE(box);
  std::vector<std::wstring> texts;
  for (HWND s : ChildrenOf(box, L"Static"))
    if (IsWindowVisible(s) && !WindowText(s).empty()) texts.push_back(WindowText(s));
  EXPECT_EQ(texts, std::vector<std::wstring>{L"既に起動しています…(^^;;"});
  std::vector<HWND> buttons;
  for (HWND b : ChildrenOf(box, L"Button"))
    if (IsWindowVisible(b)) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(WindowText(buttons[0]), L"OK");
  ASSERT_TRUE(second.AnswerBoxWithOk(box));
  EXPECT_TRUE(second.WaitEnded("the refused instance ended after its box"));
  EXPECT_TRUE(FileExists(keep));
  EXPECT_FALSE(first.Ended());
  EXPECT_TRUE(TrayIconExists(first.Form1()));
}

TEST_F(PindrakeTest, OfInstancesStartedAtOnceExactlyOneRuns) {
  std::vector<std::unique_ptr<Pindrake>> apps;
  for (int i = 0; i < 4; ++i) apps.push_back(std::make_unique<Pindrake>(temp.path()));
  auto boxes = [&] {
    int n = 0;
    for (auto& a : apps) n += !WindowsOf(a->pid(), L"#32770", L"P i n d r a k e").empty();
    return n;
  };
  if (!WaitUntil([&] { return boxes() == 3; }, 20000)) {
    std::string report;
    for (auto& a : apps)
      report += "instance " + std::to_string(a->pid()) + (a->Ended() ? " ended" : " running") +
                ", main window " + (a->Form1(0) ? "there" : "none") + "\n" + ScreenReport(a->pid());
    FAIL() << boxes() << " refused after 20 s\n" << report;
  }
  int running = 0;
  for (auto& a : apps) running += a->Form1(0) != nullptr && !a->Ended();
  EXPECT_EQ(running, 1);
}

TEST_F(PindrakeTest, StartUpDeletesOnlyItsOwnTemporaryFiles) {
  struct Entry {
    const wchar_t* name;
    bool deleted;
  };
  const Entry files[] = {
      {L"pdr0001.tmp", true},    {L"PDRX.TMP", true},       {L"pdr.txt", false},
      {L"xpdr1.tmp", false},     {L"pdrnotes.tmpl", false}, {L"sub\\pdr3.tmp", false},
      {L"pdr日本.tmp", true},
  };
  for (const auto& f : files) temp.WriteFile(f.name, "x");
  std::wstring folderMatch = temp.MakeFolder(L"pdr2.tmp");
  std::wstring locked = temp.WriteFile(L"pdrlock.tmp", "x");
  HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);

  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  ASSERT_TRUE(app.WaitForTrayIcon());
  for (const auto& f : files) {
    SCOPED_TRACE(ToUtf8(AsText(f.name)));
    EXPECT_EQ(FileExists(temp.path() + f.name), !f.deleted);
  }
  EXPECT_TRUE(FileExists(folderMatch));
  EXPECT_TRUE(FileExists(locked));
  EXPECT_TRUE(WindowsOf(app.pid(), L"#32770").empty()) << "no message for a locked file";
  CloseHandle(hold);
}

// Selects every hit and copies them, with the keys a user presses, and gives the copied
// text (none when a step failed). The keys go to the foreground window's focus: a click
// on a row gives the list the keyboard first.
std::optional<Text> CopyEveryEntry(Pindrake& app, HWND results, HWND list) {
  if (!SetClipboardUnicode(u"before copy")) return std::nullopt;
  auto selectAll = [&] {
    return ActUntil(
        "every hit selected by Ctrl+A",
        [&] {
          if (GetForegroundWindow() != results || FocusOfThreadOf(list) != list)
            app.GiveListTheKeyboard(results, list, 0);
          PressWithControl('A');
        },
        [&] { return ItemCount(list) > 0 && SelectedCount(list) == ItemCount(list); }, {.otherPid = app.pid()});
  };
  if (!app.GiveListTheKeyboard(results, list, 0) || !selectAll()) return std::nullopt;
  // Copying again does no harm; the keys are given again while the clipboard holds no
  // other text (it may be open for a moment while the copy or the desktop's copy of it is
  // made: then it is read again).
  std::optional<Text> copied;
  bool ok = ActUntil(
      "the hits copied by Ctrl+C",
      [&] {
        if (SelectedCount(list) != ItemCount(list) || GetForegroundWindow() != results ||
            FocusOfThreadOf(list) != list)
          selectAll();
        PressWithControl('C');
      },
      [&] {
        copied = ClipboardUnicode();
        return copied && *copied != u"before copy";
      },
      {.otherPid = app.pid()});
  return ok ? copied : std::nullopt;
}

TEST_F(PindrakeTest, TreeSearchThroughTheChooserListsTheHitsInWalkOrder) {
  FreshSettings settings;
  temp.WriteFile(L"T\\t.txt", "needle in T\r\n");
  temp.WriteFile(L"T\\A\\a.txt", "needle in A\r\n");
  temp.WriteFile(L"T\\B\\b b.txt", "x\nneedle in B\n");
  std::wstring top = temp.path() + L"T";
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());

  // The folder chooser, titled with the entry's caption: type the folder, press OK.
  HWND chooser = OpenTreeSearchChooser(app, u"needle");
  ASSERT_TRUE(chooser);
  EXPECT_EQ(WindowText(chooser), L"needleをディレクトリ内から検出(子ディレクトリ含む)");
  ASSERT_TRUE(app.ConfirmChooser(chooser, top));

  // The results window shows the hits; its title is plain again once the scan ended.
  const auto [results, list] = WaitForRunEnd(app, 3);
  ASSERT_TRUE(list);

  std::optional<Text> copied = CopyEveryEntry(app, results, list);
  Text t = ToText(top) + u"\\";
  EXPECT_EQ(ToUtf8(copied.value_or(u"<no text>")),
            ToUtf8(t + u"B\\b b.txt //(2):{1}needle in B\r\n" + t +
                   u"A\\a.txt //(1):{1}needle in A\r\n" + t + u"t.txt //(1):{1}needle in T\r\n"));
}

// Searches the clipboard's text in one file through the real open dialog of entry 2 and
// gives the results window once the dialog is gone; null when a step failed.
// One line 「検索テストの行」 after an ASCII one, saved in each encoding a Japanese user's
// folders hold: each is read right, and neither the escapes of ISO-2022-JP nor EUC-JP
// read as half-width katakana give hits of their own.
TEST_F(PindrakeTest, EveryJapaneseEncodingIsReadRight) {
  FreshSettings settings;
  auto utf16 = [](std::u16string_view t, bool le) {
    std::string b;
    for (char16_t u : t) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      b += le ? std::string{lo, hi} : std::string{hi, lo};
    }
    return b;
  };
  const std::u16string_view text = u"first\r\n検索テストの行\r\n";
  const struct {
    const wchar_t* name;
    std::string bytes;
  } files[] = {
      {L"euc.txt", "first\r\n\xB8\xA1\xBA\xF7\xA5\xC6\xA5\xB9\xA5\xC8\xA4\xCE\xB9\xD4\r\n"},
      {L"iso.txt", "first\r\n\x1B$B8!:w%F%9%H$N9T\x1B(B\r\n"},
      {L"sjis.txt", "first\r\n\x8C\x9F\x8D\xF5\x83" "e\x83X\x83g\x82\xCC\x8Ds\r\n"},
      {L"u16be.txt", utf16(text, false)},
      {L"u16le.txt", utf16(text, true)},
      {L"u8.txt", ToUtf8(Text(text))},
  };
  for (const auto& f : files) temp.WriteFile(std::wstring(L"J\\") + f.name, f.bytes);
  const std::wstring top = temp.path() + L"J";
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  const struct {
    const char16_t* text;
    std::size_t entries;
  } searches[] = {  // no two runs in a row list as many: a stale list can't pass for the next
      {u"検索テスト", std::size(files)}, {u"ｹﾔ", 0}, {u"first", std::size(files)}, {u"9T", 0},
      {u"検索テスト", std::size(files)}, {u"$B", 0}};
  for (const auto& search : searches) {
    SCOPED_TRACE(ToUtf8(search.text));
    HWND chooser = OpenTreeSearchChooser(app, search.text);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(app.ConfirmChooser(chooser, top));
    HWND results = app.WaitForWindow(L"Pindrake.uzr");
    ASSERT_TRUE(results);
    ASSERT_TRUE(app.Settle());  // the run has begun: the last one's entries are gone
    HWND list = ChildrenOf(results, L"SysListView32").at(0);
    const auto count = static_cast<LRESULT>(search.entries);
    ASSERT_TRUE(WaitFor("the run's end: the results titled plainly, its entries listed",
                        [&] { return WindowText(results) == L"けっか" && ItemCount(list) == count; },
                        20000, app.pid()))
        << ItemCount(list) << " entries";
    if (!search.entries) continue;
    std::optional<Text> copied = CopyEveryEntry(app, results, list);
    ASSERT_TRUE(copied);
    Text want;
    const bool first = Text(search.text) == u"first";
    for (const auto& f : files)
      want += ToText(top) + u"\\" + Text(AsText(f.name)) +
              (first ? u" //(1):{1}first\r\n" : u" //(2):{1}検索テストの行\r\n");
    EXPECT_EQ(ToUtf8(*copied), ToUtf8(want));
  }
}

// The same search, then its results window and list once `rows` entries are listed (within
// `ms`) and the run has ended; false when a step failed.
bool SearchFileUntilListed(Pindrake& app, const std::wstring& file, TextView text, LRESULT rows,
                           DWORD ms, HWND& results, HWND& list) {
  results = SearchFileThroughTheOpenDialog(app, file, text);
  if (!results) return false;
  list = ChildrenOf(results, L"SysListView32").at(0);
  return WaitFor("the " + std::to_string(rows) + " entries listed",
                 [&] { return ItemCount(list) == rows; }, ms, app.pid()) &&
         WaitFor("the results titled plainly", [&] { return WindowText(results) == L"けっか"; },
                 10000, app.pid());
}

TEST_F(PindrakeTest, FileSearchThroughTheRealOpenDialog) {
  FreshSettings settings;
  std::wstring file = temp.WriteFile(L"one, two & three.txt", "a NEEDLE\r\nneedle\r\n");
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  HWND results = nullptr, list = nullptr;
  // Before any folder run the case is ignored: both lines are hits. (A loaded machine may
  // still be scanning when the dialog has gone.)
  EXPECT_TRUE(SearchFileUntilListed(app, file, u"needle", 2, 10000, results, list));
}

// Saves the results to `saved` as a user does: a real right click on the first row, the
// menu's access key (given again while the menu stays open: it went to a window not
// active yet), the real save dialog. False when a step failed.
bool SaveThroughTheRowMenu(Pindrake& app, HWND results, HWND list, const std::wstring& saved) {
  if (!app.OpenRowMenu(results, list, 0)) return false;
  if (!ActUntil(
          "the context menu closed by its access key s", [] { SendKeysOnce({'S'}); },
          [&] { return PopupMenuOf(app.pid()) == nullptr; }, {.otherPid = app.pid()}))
    return false;
  HWND dialog = app.WaitForWindow(L"#32770", L"ファイル名を付けて保存", 30000);
  return dialog && app.AnswerFileDialog(dialog, saved);
}

TEST_F(PindrakeTest, ARightClickOnAHitSavesTheResultsToAFile) {
  FreshSettings settings;
  std::wstring file = temp.WriteFile(L"メモ.txt", "\x93\xFA\x96\x7B needle\r\nx\r\nNeedle\r\n");
  std::wstring saved = temp.path() + L"結果.txt";
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  HWND results = nullptr, list = nullptr;
  ASSERT_TRUE(SearchFileUntilListed(app, file, u"needle", 2, 10000, results, list));
  ASSERT_TRUE(SaveThroughTheRowMenu(app, results, list, saved));
  std::string bytes;
  ASSERT_TRUE(WaitFor("the saved file", [&] { return ReadFileBytes(saved, bytes) && !bytes.empty(); },
                      10000, app.pid()));
  std::string path = ToUtf8(AsText(file));
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + path + " //(1):{4}\xE6\x97\xA5\xE6\x9C\xAC needle\r\n" + path +
                       " //(3):{1}Needle\r\n");
}

// The arguments the recording stand-in was started with, one a line, once it has written them.
std::vector<std::wstring> RecordedArgs(const std::wstring& file, DWORD pid) {
  std::string bytes;
  WaitFor("the editor's arguments", [&] { return ReadFileBytes(file, bytes) && !bytes.empty(); }, 30000, pid);
  std::wstring all(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  std::vector<std::wstring> args;
  for (std::size_t start = 0, nl; (nl = all.find(L'\n', start)) != std::wstring::npos; start = nl + 1)
    args.push_back(all.substr(start, nl - start));
  return args;
}

// The first hit of a file search opened by the row menu's エディタで開く.
bool OpenFirstHitInEditor(Pindrake& app, const std::wstring& file) {
  HWND results = nullptr, list = nullptr;
  if (!SearchFileUntilListed(app, file, u"needle", 1, 10000, results, list)) return false;
  if (!app.OpenRowMenu(results, list, 0)) return false;
  return ActUntil("the context menu closed by its access key e", [] { SendKeysOnce({'E'}); },
                  [&] { return PopupMenuOf(app.pid()) == nullptr; }, {.otherPid = app.pid()});
}

// With no editor chosen, the first エディタで開く asks for one in the settings; the one
// chosen there opens the hit at its line and column, and is still chosen after a restart;
// the README's command removes it with everything else.
TEST_F(PindrakeTest, AHitOpensInTheEditorChosenInTheSettingsAtItsLineAndColumn) {
  FreshSettings settings;
  // 日本 and a blank before the hit: its column is 4 in characters.
  const std::wstring file = temp.WriteFile(L"日本 メモ.txt", "x\r\n\x93\xFA\x96\x7B needle\r\n");
  const std::wstring record = temp.path() + L"record.txt";
  SetEnvironmentVariableW(L"PD_RECORD_FILE", record.c_str());
  const std::wstring recorder = ToWide(ProgramFolderPath()) + L"record_args.exe";
  const std::vector<std::wstring> want = {file, L"2", L"4"};
  {
    Pindrake app(temp.path());
    ASSERT_TRUE(app.Form1());
    ASSERT_TRUE(OpenFirstHitInEditor(app, file));
    HWND dialog = app.WaitForWindow(kSettingsDialogClass, L"Pindrake 設定", 30000);
    ASSERT_TRUE(dialog);
    HWND editors = GetDlgItem(dialog, kSettingsEditor);
    EXPECT_TRUE(WaitFor("the keyboard in the editor list", [&] { return FocusOfThreadOf(dialog) == editors; },
                        10000, app.pid()));
    SendMessageW(editors, CB_SETCURSEL, kEditorOther, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSettingsEditor, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(editors));
    SetWindowTextW(GetDlgItem(dialog, kSettingsProgram), recorder.c_str());
    SetWindowTextW(GetDlgItem(dialog, kSettingsArguments), L"%path% %line% %column%");
    DeleteFileW(record.c_str());
    ASSERT_TRUE(app.PressUntil("the settings' OK", GetDlgItem(dialog, IDOK),
                               [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    EXPECT_EQ(RecordedArgs(record, app.pid()), want);
    PostMessageW(app.Form1(), WM_COMMAND, kExit, 0);  // never lost: given once
    ASSERT_TRUE(app.WaitEnded("the program's exit"));
  }
  {
    Pindrake app(temp.path());
    ASSERT_TRUE(app.Form1());
    DeleteFileW(record.c_str());
    ASSERT_TRUE(OpenFirstHitInEditor(app, file));
    EXPECT_EQ(RecordedArgs(record, app.pid()), want);
    EXPECT_TRUE(WindowsOf(app.pid(), kSettingsDialogClass).empty()) << "no question the second time";
    PostMessageW(app.Form1(), WM_COMMAND, kExit, 0);
    ASSERT_TRUE(app.WaitEnded("the program's exit"));
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VORLEN\\Pindrake\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The README's command, run as the user runs it.
  std::wstring command = L"reg delete \"HKCU\\Software\\VORLEN\\Pindrake\" /f";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VORLEN\\Pindrake", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(PindrakeTest, AMinifiedScriptsManyHitsOnOneLineStaySmall) {
  // One line of 1 MB with 40,329 hits: each hit once held its own copy of the line.
  std::string line;
  const std::string piece = "function a(b){return b+1};";
  while (line.size() + piece.size() <= (1u << 20)) line += piece;
  FreshSettings settings;
  std::wstring file = temp.WriteFile(L"app.min.js", line);
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  HWND results = nullptr, list = nullptr;
  EXPECT_TRUE(SearchFileUntilListed(app, file, u"function", static_cast<LRESULT>(line.size() / piece.size()),
                                    kLongestWaitMs, results, list));
  PROCESS_MEMORY_COUNTERS memory{};
  ASSERT_TRUE(GetProcessMemoryInfo(app.process(), &memory, sizeof memory));
  const double peakMb = double(memory.PeakPagefileUsage) / (1 << 20);
  std::printf("[ measure ] Pindrake's peak commit while listing them: %.0f MB\n", peakMb);
  EXPECT_LT(peakMb, 100.0);
}

// Many hits on one long line, each entry carrying its own long piece of the line: the
// save and the copy of them hold no second copy of the whole (they used to hold two and
// more, on top of the clipboard's own).
TEST_F(PindrakeTest, SavingAndCopyingManyLongHitsHoldNoSecondCopy) {
  std::string line;
  while (line.size() < 200000) line += "function" + std::string(142, 'x');
  FreshSettings settings;
  std::wstring file = temp.WriteFile(L"long.min.js", line);
  std::wstring saved = temp.path() + L"saved.txt";
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  HWND results = nullptr, list = nullptr;
  ASSERT_TRUE(SearchFileUntilListed(app, file, u"function", static_cast<LRESULT>(line.size() / 150),
                                    kLongestWaitMs, results, list));
  auto memory = [&] {
    PROCESS_MEMORY_COUNTERS m{};
    GetProcessMemoryInfo(app.process(), &m, sizeof m);
    return m;
  };
  const PROCESS_MEMORY_COUNTERS listed = memory();
  ASSERT_GT(listed.PagefileUsage, 0u) << "no memory figures for another process here";

  // The save: written entry by entry.
  ASSERT_TRUE(SaveThroughTheRowMenu(app, results, list, saved));
  ASSERT_TRUE(WaitFor("the file saved", [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(saved.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0 &&
           FindWindowW(L"#32770", L"ファイル名を付けて保存") == nullptr;
  }, 30000, app.pid()));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(saved, bytes));
  const PROCESS_MEMORY_COUNTERS afterSave = memory();
  const double fileMb = double(bytes.size()) / (1 << 20);
  const double saveMb = (double(afterSave.PeakPagefileUsage) - double(listed.PagefileUsage)) / (1 << 20);
  std::printf("[ measure ] a results file of %.1f MB: peak commit %.1f MB above the listed list's\n",
              fileMb, saveMb);
  EXPECT_LE(afterSave.PeakPagefileUsage,
            std::max<SIZE_T>(listed.PeakPagefileUsage, listed.PagefileUsage + fileMb / 2 * (1 << 20)));

  // The copy: measured, then written once into the clipboard's memory.
  ASSERT_TRUE(SetClipboardUnicode(u"before copy"));
  ASSERT_TRUE(app.GiveListTheKeyboard(results, list, 0));
  std::optional<Text> copied;
  ASSERT_TRUE(ActUntil(
      "every hit copied by Ctrl+A, Ctrl+C",
      [&] {
        if (GetForegroundWindow() != results || FocusOfThreadOf(list) != list)
          app.GiveListTheKeyboard(results, list, 0);
        if (SelectedCount(list) != ItemCount(list)) PressWithControl('A');
        PressWithControl('C');
      },
      [&] {
        copied = ClipboardUnicode();
        return copied && *copied != u"before copy";
      },
      // Given again only when nothing came of it for long: a second copy made while the
      // first is still the clipboard's is a second copy in memory too.
      {.settleMs = 15000, .deadlineMs = 60000, .otherPid = app.pid()}));
  const PROCESS_MEMORY_COUNTERS afterCopy = memory();
  const double textMb = double(copied->size() * sizeof(char16_t)) / (1 << 20);
  const double copyMb = (double(afterCopy.PeakPagefileUsage) - double(afterSave.PagefileUsage)) / (1 << 20);
  std::printf("[ measure ] a copy of %.1f MB of text: peak commit %.1f MB above the list's\n",
              textMb, copyMb);
  EXPECT_GT(textMb, 20.0);  // enough for a second copy to show
  // The clipboard's own copy, and little more.
  EXPECT_LE(copyMb, textMb * 1.5);
}

// The width-and-kana choice as the program stores it; empty while none is stored.
std::wstring StoredFoldWidthKana() {
  wchar_t value[16] = {};
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\VORLEN\\Pindrake\\Settings", L"FoldWidthKana",
                   RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
    return L"";
  return value;
}

// Chooses the results list's context-menu entry 全角/半角・かなを区別しない as a user does:
// a real right click on the list (which may have no rows) opens the menu, its access key z
// chooses the entry. Given again while the menu stays open or the store does not hold
// `stored` yet.
bool ChooseFoldFromTheListMenu(Pindrake& app, HWND results, HWND list, const std::wstring& stored) {
  return ActUntil(
      "the results menu's 全角/半角・かなを区別しない chosen by its access key z",
      [&] {
        if (!PopupMenuOf(app.pid())) {
          SetForegroundWindow(results);
          ClickAt(CentreOf(list), MouseButton::Right);
          WaitUntil([&] { return PopupMenuOf(app.pid()) != nullptr; }, 3000);
        }
        if (PopupMenuOf(app.pid())) {
          SendKeysOnce({'Z'});
          WaitUntil([&] { return PopupMenuOf(app.pid()) == nullptr; }, 3000);
        }
      },
      [&] { return PopupMenuOf(app.pid()) == nullptr && StoredFoldWidthKana() == stored; },
      {.settleMs = 3000, .deadlineMs = 30000, .otherPid = app.pid()});
}

// A full-width, a hiragana and a half-width search text find nothing in lines of ASCII and
// full-width katakana, until the results menu's entry turns on finding width and kana as
// one; from the next search on they find them, each entry's column where its hit begins.
TEST_F(PindrakeTest, TheResultsMenuTurnsOnFindingWidthAndKanaAsOneForTheNextSearch) {
  FreshSettings settings;
  temp.WriteFile(L"W\\ascii.txt", "x\r\nABC-123 is the id\r\n");
  temp.WriteFile(L"W\\sjis.txt", "\x8E\xD0 \x83J\x83u\x83V\x83L\x83K\x83" "C\x83V\x83\x83\r\n");
  temp.WriteFile(L"W\\utf8.txt", ToUtf8(Text(u"検索: ケンサク\r\n")));
  const std::wstring folder = temp.path() + L"W";
  const Text w = ToText(folder) + u"\\";
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  const struct {
    const char16_t* text;
    bool fold;
    Text entries;  // as copied, one a line
  } searches[] = {
      {u"ＡＢＣ－１２３", false, u""},
      {u"けんさく", false, u""},
      {u"ＡＢＣ－１２３", true, w + u"ascii.txt //(2):{1}ABC-123 is the id\r\n"},
      {u"けんさく", true, w + u"utf8.txt //(1):{5}検索: ケンサク\r\n"},
      {u"ｶﾌﾞｼｷ", true, w + u"sjis.txt //(1):{3}社 カブシキガイシャ\r\n"},
  };
  HWND results = nullptr, list = nullptr;
  for (const auto& search : searches) {
    SCOPED_TRACE(ToUtf8(search.text));
    if (search.fold != (StoredFoldWidthKana() == L"1")) {
      ASSERT_TRUE(results) << "the menu is the results window's";
      ASSERT_TRUE(ChooseFoldFromTheListMenu(app, results, list, search.fold ? L"1" : L"0"));
    }
    ASSERT_TRUE(SetClipboardUnicode(search.text));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 1));
    HWND chooser = app.WaitForWindow(L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(app.ConfirmChooser(chooser, folder));
    results = app.WaitForWindow(L"Pindrake.uzr");
    ASSERT_TRUE(results);
    ASSERT_TRUE(app.Settle());  // the run has begun: the last one's entries are gone
    list = ChildrenOf(results, L"SysListView32").at(0);
    const LRESULT count = search.entries.empty() ? 0 : 1;
    ASSERT_TRUE(WaitFor("the run's end: the results titled plainly, its entries listed",
                        [&] { return WindowText(results) == L"けっか" && ItemCount(list) == count; },
                        20000, app.pid()))
        << ItemCount(list) << " entries";
    if (search.entries.empty()) continue;
    std::optional<Text> copied = CopyEveryEntry(app, results, list);
    ASSERT_TRUE(copied);
    EXPECT_EQ(ToUtf8(*copied), ToUtf8(search.entries));
  }
}

// The folder chooser's mask, typed in its 「ファイル(&M):」 box, sifts a tree search: only
// the files it takes are searched, and a folder it leaves out is never entered.
// The chooser's row: the mask keeps the search to the .txt files outside skip, and whole
// words leave out the line where the text goes on into a longer word.
TEST_F(PindrakeTest, TheChoosersMaskAndWholeWordsSiftATreeSearch) {
  FreshSettings settings;
  for (const wchar_t* name : {L"M\\a.txt", L"M\\b.log", L"M\\skip\\c.txt", L"M\\sub\\d.txt"})
    temp.WriteFile(name, "x\r\nthe needle here\r\nneedles and pins\r\n");
  const std::wstring top = temp.path() + L"M";
  Pindrake app(temp.path());
  ASSERT_TRUE(app.Form1());
  HWND chooser = OpenTreeSearchChooser(app, u"needle");
  ASSERT_TRUE(chooser);
  // The mask's box is the one after its label.
  HWND mask = nullptr;
  for (HWND label : ChildrenOf(chooser, L"Static"))
    if (WindowText(label) == L"ファイル(&M):") mask = GetWindow(label, GW_HWNDNEXT);
  ASSERT_TRUE(mask) << ScreenReport(app.pid());
  const std::wstring typed = L"*.txt;#skip";
  ASSERT_TRUE(ActUntil(
      "the mask *.txt;#skip in the chooser's file box",
      [&] { SendMessageW(mask, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str())); },
      [&] {
        // Asked of the box itself (the caption that GetWindowText reads across processes is
        // not the text of a combo box).
        wchar_t shown[64] = {};
        SendMessageW(mask, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(shown));
        return shown == typed;
      },
      {.otherPid = app.pid()}));
  HWND word = nullptr;
  for (HWND box : ChildrenOf(chooser, L"Button"))
    if (WindowText(box) == L"単語単位(&W)") word = box;
  ASSERT_TRUE(word) << ScreenReport(app.pid());
  ASSERT_TRUE(ActUntil(
      "the chooser's 単語単位 box checked",
      [&] { SendMessageW(word, BM_SETCHECK, BST_CHECKED, 0); },
      [&] { return SendMessageW(word, BM_GETCHECK, 0, 0) == BST_CHECKED; },
      {.otherPid = app.pid()}));
  ASSERT_TRUE(app.ConfirmChooser(chooser, top));

  const auto [results, list] = WaitForRunEnd(app, 2);
  ASSERT_TRUE(list);
  std::optional<Text> copied = CopyEveryEntry(app, results, list);
  ASSERT_TRUE(copied);
  // One hit a line, in the walk's order: compared as a set.
  std::vector<Text> lines;
  for (std::size_t from = 0; from < copied->size();) {
    const std::size_t end = std::min(copied->find(u"\r\n", from), copied->size());
    lines.push_back(copied->substr(from, end - from));
    from = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  const Text t = ToText(top) + u"\\";
  const std::vector<Text> expected{t + u"a.txt //(2):{5}the needle here", t + u"sub\\d.txt //(2):{5}the needle here"};
  EXPECT_EQ(lines, expected) << ToUtf8(*copied);
}

TEST_F(PindrakeTest, ExitRemovesTheIconAndEndsTheProcess) {
  Pindrake app(temp.path());
  HWND form1 = app.Form1();
  ASSERT_TRUE(form1);
  ASSERT_TRUE(app.WaitForTrayIcon());
  // A command posted to the main window is never lost: given once.
  PostMessageW(form1, WM_COMMAND, kExit, 0);
  EXPECT_TRUE(app.WaitEnded("the program ended by its menu's exit"));
  EXPECT_FALSE(TrayIconExists(form1));
}

TEST_F(PindrakeTest, TaskbarCreatedBringsTheIconBack) {
  Pindrake app(temp.path());
  HWND form1 = app.Form1();
  ASSERT_TRUE(form1);
  ASSERT_TRUE(app.WaitForTrayIcon());
  // The shell lost its icons, as when it restarts...
  NOTIFYICONDATAW gone{};
  gone.cbSize = NOTIFYICONDATAW_V1_SIZE;
  gone.hWnd = form1;
  gone.uID = 0;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
  ASSERT_FALSE(TrayIconExists(form1));
  // ...and announces that it is back.
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(app.WaitForTrayIcon("the tray icon back"));
}

}  // namespace
}  // namespace pd
