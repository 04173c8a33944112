// A new user's first session with the real Pindrake.exe, every menu entry in turn, from
// a fresh settings store: copy a Japanese sentence, open the menu, each rewrite, save,
// each search with a hit opened in each mode, a stop, the editor with a dropped file, the
// about box, exit. Each step checks its outcome and leaves a screenshot in PD_SHOTS_DIR.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/data_object.h"
#include "common/codepage.h"
#include "common/version.h"
#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/pindrake_process_win.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"

namespace pd {
namespace {

using namespace test;

// The whole virtual desktop as the user sees it, saved as <name>.png.
void Shot(const std::string& name) {
  const char* dir = std::getenv("PD_SHOTS_DIR");
  if (!dir) return;
  std::string file = std::string(dir) + "/" + name + ".png";
  std::remove(file.c_str());
  PumpFor(400);  // let the windows finish painting
  // import is a Unix program and takes the Unix path as given.
  std::wstring cmd = L"Z:\\usr\\bin\\import -window root -crop 1024x768+0+0 " + ToWide(FromUtf8(file));
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
  }
  std::wstring winFile = WindowsPathOf(file);
  std::string bytes, last;
  // A picture for the reader, not a check of the program: one that does not come is said.
  if (!WaitUntil([&] {
        bool stable = ReadFileBytes(winFile, bytes) && bytes.size() > 1000 && bytes == last;
        last = bytes;
        return stable;
      }, 10000))
    std::printf("[ shot ] %s.png was not written within 10 s\n", name.c_str());
}

// A control's text in another process (GetWindowText would give only its caption).
std::wstring ControlText(HWND control) {
  wchar_t buf[2048] = {};
  SendMessageW(control, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf));
  return buf;
}

HWND ChildWithText(HWND parent, const wchar_t* cls, const wchar_t* text) {
  for (HWND c : ChildrenOf(parent, cls))
    if (WindowText(c) == text) return c;
  return nullptr;
}

// Any visible top-level window, of any process, whose title holds this text.
HWND WindowTitled(const std::wstring& part) {
  struct Q {
    std::wstring part;
    HWND found = nullptr;
  } q{part};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto& q = *reinterpret_cast<Q*>(lp);
        if (IsWindowVisible(w) && WindowText(w).find(q.part) != std::wstring::npos) {
          q.found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&q));
  return q.found;
}

// Opens the first row with a real double click. The click is seen to land first: another
// row is chosen with a click, then the double click makes the first row the chosen one.
bool OpenFirstRow(Pindrake& app, HWND results, HWND list) {
  return app.GiveListTheKeyboard(results, list, 1) && app.DoubleClickRow(results, list, 0);
}

// A window of another program, closed; waited for until it has gone.
void CloseAndWaitGone(HWND window, const char* what, DWORD otherPid) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  WaitFor(what, [&] { return !IsWindow(window) || !IsWindowVisible(window); }, 15000, otherPid);
}

TEST(Walkthrough, EveryMenuEntryAsANewUserWouldUseIt) {
  ASSERT_FALSE(PindrakeExe().empty()) << "PINDRAKE_EXE names the program under test";
  const char* recorderEnv = std::getenv("PD_RECORDER");
  ASSERT_TRUE(recorderEnv) << "PD_RECORDER names the recording stand-in";
  std::wstring recorder = WindowsPathOf(recorderEnv);
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  FreshSettings settings;
  TestFolder temp;
  RegisteredFileType type(L".pdwalk", L"PdWalkFile", recorder);
  // The user's documents: the sentence's word in a Shift-JIS file and a UTF-8 one.
  std::wstring docs = temp.path() + L"文書";
  temp.WriteFile(L"文書\\メモ\\note.pdwalk", codepage::Encode(u"今日は便利な道具の話\r\n"));
  temp.WriteFile(L"文書\\日記 2026.txt", "\xEF\xBB\xBF" "便利です\n便利便利\n");
  std::wstring note = docs + L"\\メモ\\note.pdwalk";

  // Where the recorder, started through the program, says what it was given.
  std::wstring record = temp.path() + L"record.txt";
  SetEnvironmentVariableW(L"PD_RECORD_FILE", record.c_str());

  Pindrake app(temp.path());
  HWND form1 = app.Form1();
  ASSERT_TRUE(form1) << "started: " << app.started() << ", exit code " << app.ExitCode();
  ASSERT_TRUE(app.WaitForTrayIcon());

  const Text sentence = u"ピンドレイク\u3000\u3000は  便利\tです\r\n次の行";
  {
    SCOPED_TRACE("the menu, from a real right click on the icon");
    ASSERT_TRUE(SetClipboardUnicode(sentence));
    ASSERT_TRUE(app.RightClickTrayIcon());
    Shot("01-menu");
    ASSERT_TRUE(app.CloseMenuByClickingElsewhere(300, 300));
  }
  struct Rewrite {
    const char* name;
    int entry;
    Text result;
  };
  const Rewrite rewrites[] = {
      {"collapse spaces, remove tabs", 5, u"ピンドレイク\u3000は 便利です\r\n次の行"},
      {"remove line breaks", 6, u"ピンドレイク\u3000\u3000は  便利\tです次の行"},
      {"wrap at 70 bytes", 7, sentence + u"\r\n"},
      {"quote", 8, u">ピンドレイク\u3000\u3000は  便利\tです\r\n>次の行"},
  };
  for (const auto& r : rewrites) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(SetClipboardUnicode(sentence));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + r.entry));
    EXPECT_EQ(ToUtf8(ClipboardUnicode().value_or(u"<none>")), ToUtf8(r.result));
    // The menu opened again quotes the rewritten text.
    ASSERT_TRUE(app.OpenMenuByCallback());
    Shot("02-rewrite-" + std::to_string(r.entry));
    ASSERT_TRUE(app.CloseMenuWithEsc());
  }
  {
    SCOPED_TRACE("save");
    ASSERT_TRUE(SetClipboardUnicode(sentence));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 10));
    HWND dialog = app.WaitForWindow(L"#32770", L"ファイル名を付けて保存");
    ASSERT_TRUE(dialog);
    Shot("03-save-dialog");
    std::wstring target = temp.path() + L"保存した文";
    ASSERT_TRUE(app.AnswerFileDialog(dialog, target));
    std::string bytes;
    ASSERT_TRUE(WaitFor("the saved file", [&] { return ReadFileBytes(target, bytes) && !bytes.empty(); },
                        10000, app.pid()));
    EXPECT_EQ(bytes, codepage::Encode(sentence));
  }
  HWND results = nullptr, list = nullptr;
  {
    SCOPED_TRACE("search a folder tree through the chooser");
    ASSERT_TRUE(SetClipboardUnicode(u"便利"));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 0));
    HWND chooser = app.WaitForWindow(L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    SendMessageW(ChildrenOf(chooser, L"Edit").at(0), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(docs.c_str()));
    Shot("04-folder-chooser");
    ASSERT_TRUE(app.ConfirmChooser(chooser, docs));
    results = app.WaitForWindow(L"Pindrake.uzr");
    ASSERT_TRUE(results);
    ASSERT_TRUE(app.Settle());
    list = ChildrenOf(results, L"SysListView32").at(0);
    // The scan runs on a thread of its own: a loaded machine may still be at a file.
    WaitFor("the tree's four hits listed, the results titled plainly",
            [&] { return ItemCount(list) == 4 && WindowText(results) == L"けっか"; }, 30000, app.pid());
    ASSERT_TRUE(app.Settle());
    // メモ\note.pdwalk first (its folder is walked before the top folder's own files).
    EXPECT_EQ(ItemCount(list), 4);
    EXPECT_EQ(WindowText(results), L"けっか");
    // A row of 日記 chosen, so that the preview shows its lines with their hits.
    ASSERT_TRUE(ActUntil("the third row chosen", [&] { ClickAt(RowPoint(list, 2)); }, [&] { return RowSelected(list, 2); }));
    ASSERT_TRUE(app.Settle());
    Sleep(300);  // the pane reads the file on a thread of its own
    Shot("05-results");
  }
  {
    SCOPED_TRACE("open a hit in each mode");
    std::vector<HWND> options;
    for (HWND b : ChildrenOf(results, L"Button"))
      if ((GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) options.push_back(b);
    ASSERT_EQ(options.size(), 3u);
    // Notepad, selected from the start. The program opened is waited for, never asked for
    // again: a second double click would open a second one.
    ASSERT_TRUE(OpenFirstRow(app, results, list));
    HWND notepad = nullptr;
    EXPECT_TRUE(WaitFor("Notepad with note.pdwalk",
                        [&] { return (notepad = WindowTitled(L"note.pdwalk")) != nullptr; }, 30000,
                        app.pid()));
    Shot("06-opened-in-notepad");
    // Its title names メモ帳: it is gone before a window titled メモ is looked for.
    if (notepad) CloseAndWaitGone(notepad, "Notepad closed", app.pid());
    // The folder in Explorer.
    ASSERT_TRUE(ChooseOption(options[2], app.pid()));
    ASSERT_TRUE(app.Settle());
    ASSERT_TRUE(OpenFirstRow(app, results, list));
    HWND explorer = nullptr;
    EXPECT_TRUE(WaitFor("Explorer showing the folder メモ",
                        [&] { return (explorer = WindowTitled(L"メモ")) != nullptr; }, 30000,
                        app.pid()));
    Shot("07-opened-folder");
    if (explorer) CloseAndWaitGone(explorer, "Explorer closed", app.pid());
    // The associated program, through Webvisit.dll.
    ASSERT_TRUE(ChooseOption(options[0], app.pid()));
    ASSERT_TRUE(app.Settle());
    ASSERT_TRUE(OpenFirstRow(app, results, list));
    std::string bytes;
    EXPECT_TRUE(WaitFor("the recorder's record of what it was given",
                        [&] { return ReadFileBytes(record, bytes) && !bytes.empty(); }, 30000,
                        app.pid()));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2),
              note + L"\n");
  }
  {
    SCOPED_TRACE("search one folder, then one file through the open dialog");
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 1));
    HWND chooser = app.WaitForWindow(L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(app.ConfirmChooser(chooser, docs));
    ASSERT_TRUE(app.Settle());
    WaitFor("the folder's three hits listed, the results titled plainly",
            [&] { return ItemCount(list) == 3 && WindowText(results) == L"けっか"; }, 30000, app.pid());
    ASSERT_TRUE(app.Settle());
    EXPECT_EQ(ItemCount(list), 3);  // the top folder's own file
    Shot("08-folder-search");
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 2));
    HWND open = app.WaitForWindow(L"#32770", L"開く");
    ASSERT_TRUE(open);
    ASSERT_TRUE(app.AnswerFileDialog(open, note));
    ASSERT_TRUE(app.Settle());
    WaitFor("the file's hit listed, the results titled plainly",
            [&] { return ItemCount(list) == 1 && WindowText(results) == L"けっか"; }, 30000, app.pid());
    ASSERT_TRUE(app.Settle());
    EXPECT_EQ(ItemCount(list), 1);
    Shot("09-file-search");
  }
  {
    SCOPED_TRACE("stop a search");
    std::string body;
    for (int i = 0; i < 300; ++i) body += "便利な行\r\n";
    std::string sjis = codepage::Encode(FromUtf8(body));
    // Far more than the window lists before the click lands, even on a busy machine.
    constexpr int kFiles = 2000;
    for (int f = 0; f < kFiles; ++f)
      temp.WriteFile(L"大きな木\\d" + std::to_wstring(f % 20) + L"\\f" + std::to_wstring(f) + L".txt", sjis);
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 0));
    HWND chooser = app.WaitForWindow(L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    std::wstring big = temp.path() + L"大きな木";
    ASSERT_TRUE(app.ConfirmChooser(chooser, big));
    ASSERT_TRUE(WaitFor("the first hits of the big tree listed", [&] { return ItemCount(list) > 0; },
                        30000, app.pid()));
    // What the window showed, for the message should the stop not come.
    auto state = [&] {
      std::wstring title = WindowText(results);
      return std::to_string(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) + " entries, title " +
             ToUtf8(Text(title.begin(), title.end()));
    };
    std::string atClick = state();
    // The button's notice itself: a BM_CLICK is lost when its window is not the active one
    // (the chooser has just gone, and a loaded machine may not have activated the list yet).
    // Given once: the notice posted is never lost, and a second would show a second box.
    HWND stopButton = ChildWithText(results, L"Button", L"×");
    ASSERT_TRUE(stopButton);
    PressButton(stopButton);
    HWND box = app.WaitForWindow(L"#32770", L"P i n d r a k e", 30000);
    ASSERT_TRUE(box) << "at the click: " << atClick << "; now: " << state();
    EXPECT_TRUE(ChildWithText(box, L"Static", L"検索を中止しました"));
    Shot("10-search-stopped");
    ASSERT_TRUE(app.AnswerBoxWithOk(box));
    // The run ends at the window's next look at it; a loaded machine may take a while.
    ASSERT_TRUE(WaitFor("the stopped run's end: the results titled plainly",
                        [&] { return WindowText(results) == L"けっか"; }, 30000, app.pid()))
        << state();
    // Once stopped, nothing more arrives.
    LRESULT listed = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    PumpFor(1000);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), listed);
    EXPECT_LT(listed, kFiles * 300);
  }
  {
    SCOPED_TRACE("the editor takes a dropped file");
    ASSERT_TRUE(app.Choose(kEditor));
    HWND editor = app.WaitForWindow(L"Pindrake.form2", L"簡易エディタ");
    ASSERT_TRUE(editor);
    HWND text1 = ChildrenOf(editor, L"Edit").at(0);
    // The drop lands where the cursor is. It is given again only while it landed on no
    // target (the box was not under the cursor yet): a drop taken adds the path again.
    DWORD effect = DROPEFFECT_NONE;
    ActUntil(
        "the file dropped on the editor's box",
        [&] {
          POINT centre = CentreOf(text1);
          SetCursorPos(centre.x, centre.y);
          WaitUntil([&] {
            POINT at{};
            return GetCursorPos(&at) && WindowFromPoint(at) == text1;
          }, 3000);
          OneFormatData* data = OneFormatData::FileList({note});
          DropAtOnce source;
          DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
          data->Release();
        },
        [&] { return effect != DROPEFFECT_NONE; }, {.settleMs = 500, .otherPid = app.pid()});
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(WaitFor("the dropped path in the editor", [&] { return ControlText(text1) == note; },
                        10000, app.pid()));
    Shot("11-editor");
    CloseAndWaitGone(editor, "the editor closed", app.pid());
  }
  {
    SCOPED_TRACE("the about box");
    ASSERT_TRUE(app.Choose(kAbout));
    HWND about = app.WaitForWindow(L"Pindrake.frmAbout", L"P i n d r a k eのﾊﾞｰｼﾞｮﾝ情報");
    ASSERT_TRUE(about);
    EXPECT_TRUE(ChildWithText(about, L"Static", L"V e r s i o n " PD_VERSION_STRING_W));
    Shot("12-about");
    EXPECT_TRUE(app.PressUntil("the about box closed by its OK", ChildWithText(about, L"Button", L"OK"),
                               [&] { return !IsWindow(about) || !IsWindowVisible(about); }));
  }
  {
    SCOPED_TRACE("exit");
    // A command posted to the main window is never lost: given once.
    PostMessageW(form1, WM_COMMAND, kExit, 0);
    EXPECT_TRUE(app.WaitEnded("the program ended by its menu's exit"));
    EXPECT_FALSE(TrayIconExists(form1));
    Shot("13-after-exit");
  }
  OleUninitialize();
}

}  // namespace
}  // namespace pd
