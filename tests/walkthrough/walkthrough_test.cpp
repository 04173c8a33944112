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
  WaitUntil([&] {
    bool stable = ReadFileBytes(winFile, bytes) && bytes.size() > 1000 && bytes == last;
    last = bytes;
    return stable;
  }, 10000);
}

// A control's text in another process (GetWindowText would give only its caption).
std::wstring ControlText(HWND control) {
  wchar_t buf[2048] = {};
  SendMessageW(control, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf));
  return buf;
}

HWND WaitForWindow(DWORD pid, const wchar_t* cls, const wchar_t* title = nullptr) {
  std::vector<HWND> found;
  WaitUntil([&] { return !(found = WindowsOf(pid, cls, title)).empty(); }, 15000);
  return found.empty() ? nullptr : found.front();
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

void RealDoubleClick(HWND list, int row) {
  RECT r{};
  GetWindowRect(list, &r);
  int rowHeight = 16;
  Xdotool(L"mousemove " + std::to_wstring(r.left + 60) + L" " +
          std::to_wstring(r.top + 4 + rowHeight / 2 + row * rowHeight) + L" click --repeat 2 1");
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
  ASSERT_TRUE(WaitUntil([&] { return TrayIconExists(form1); }));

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
    app.TrayRightButtonUp();
    HWND menu = app.WaitForMenu();
    ASSERT_TRUE(menu);
    Shot("02-rewrite-" + std::to_string(r.entry));
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(app.WaitMenuClosed());
  }
  {
    SCOPED_TRACE("save");
    ASSERT_TRUE(SetClipboardUnicode(sentence));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 10));
    HWND dialog = WaitForWindow(app.pid(), L"#32770", L"ファイル名を付けて保存");
    ASSERT_TRUE(dialog);
    Shot("03-save-dialog");
    std::wstring target = temp.path() + L"保存した文";
    HWND nameBox = GetDlgItem(dialog, 0x47C);
    HWND edit = nameBox ? FindWindowExW(nameBox, nullptr, L"Edit", nullptr) : nullptr;
    SendMessageW(edit ? edit : nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    std::string bytes;
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(target, bytes) && !bytes.empty(); }));
    EXPECT_EQ(bytes, codepage::Encode(sentence));
  }
  HWND results = nullptr, list = nullptr;
  {
    SCOPED_TRACE("search a folder tree through the chooser");
    ASSERT_TRUE(SetClipboardUnicode(u"便利"));
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 0));
    HWND chooser = WaitForWindow(app.pid(), L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    SendMessageW(ChildrenOf(chooser, L"Edit").at(0), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(docs.c_str()));
    Shot("04-folder-chooser");
    PostMessageW(ChildWithText(chooser, L"Button", L"OK"), BM_CLICK, 0, 0);
    results = WaitForWindow(app.pid(), L"Pindrake.uzr");
    ASSERT_TRUE(results);
    ASSERT_TRUE(app.Settle());
    list = ChildrenOf(results, L"SysListView32").at(0);
    // メモ\note.pdwalk first (its folder is walked before the top folder's own files).
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(WindowText(results), L"けっか");
    Shot("05-results");
  }
  {
    SCOPED_TRACE("open a hit in each mode");
    std::vector<HWND> options;
    for (HWND b : ChildrenOf(results, L"Button"))
      if ((GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) options.push_back(b);
    ASSERT_EQ(options.size(), 3u);
    // Notepad, selected from the start.
    RealDoubleClick(list, 0);
    HWND notepad = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (notepad = WindowTitled(L"note.pdwalk")) != nullptr; }));
    Shot("06-opened-in-notepad");
    if (notepad) PostMessageW(notepad, WM_CLOSE, 0, 0);
    // The folder in Explorer.
    PostMessageW(options[2], BM_CLICK, 0, 0);
    app.Settle();
    RealDoubleClick(list, 0);
    HWND explorer = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (explorer = WindowTitled(L"メモ")) != nullptr; }));
    Shot("07-opened-folder");
    if (explorer) PostMessageW(explorer, WM_CLOSE, 0, 0);
    // The associated program, through Webvisit.dll.
    PostMessageW(options[0], BM_CLICK, 0, 0);
    app.Settle();
    RealDoubleClick(list, 0);
    std::string bytes;
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(record, bytes) && !bytes.empty(); }));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2),
              note + L"\n");
  }
  {
    SCOPED_TRACE("search one folder, then one file through the open dialog");
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 1));
    HWND chooser = WaitForWindow(app.pid(), L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    SendMessageW(ChildrenOf(chooser, L"Edit").at(0), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(docs.c_str()));
    PostMessageW(ChildWithText(chooser, L"Button", L"OK"), BM_CLICK, 0, 0);
    WaitUntil([&] { return !IsWindowVisible(chooser); });
    ASSERT_TRUE(app.Settle());
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);  // the top folder's own file
    Shot("08-folder-search");
    ASSERT_TRUE(app.SnapshotThenChoose(kTargetFirst + 2));
    HWND open = WaitForWindow(app.pid(), L"#32770", L"開く");
    ASSERT_TRUE(open);
    HWND nameBox = GetDlgItem(open, 0x47C);
    HWND edit = nameBox ? FindWindowExW(nameBox, nullptr, L"Edit", nullptr) : nullptr;
    SendMessageW(edit ? edit : nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(note.c_str()));
    PostMessageW(open, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return WindowsOf(app.pid(), L"#32770", L"開く").empty(); });
    ASSERT_TRUE(app.Settle());
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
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
    HWND chooser = WaitForWindow(app.pid(), L"Pindrake.frmChooseDir");
    ASSERT_TRUE(chooser);
    std::wstring big = temp.path() + L"大きな木";
    SendMessageW(ChildrenOf(chooser, L"Edit").at(0), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(big.c_str()));
    PostMessageW(ChildWithText(chooser, L"Button", L"OK"), BM_CLICK, 0, 0);
    WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; });
    // What the window showed, for the message should the stop not come.
    auto state = [&] {
      std::wstring title = WindowText(results);
      return std::to_string(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) + " entries, title " +
             ToUtf8(Text(title.begin(), title.end()));
    };
    std::string atClick = state();
    // The button's notice itself: a BM_CLICK is lost when its window is not the active one
    // (the chooser has just gone, and a loaded machine may not have activated the list yet).
    HWND stopButton = ChildWithText(results, L"Button", L"×");
    ASSERT_TRUE(stopButton);
    PostMessageW(results, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(stopButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(stopButton));
    HWND box = WaitForWindow(app.pid(), L"#32770", L"P i n d r a k e");
    ASSERT_TRUE(box) << "at the click: " << atClick << "; now: " << state();
    EXPECT_TRUE(ChildWithText(box, L"Static", L"検索を中止しました"));
    Shot("10-search-stopped");
    PostMessageW(ChildWithText(box, L"Button", L"OK"), BM_CLICK, 0, 0);
    // The run ends at the window's next look at it; a loaded machine may take a while.
    ASSERT_TRUE(WaitUntil([&] { return WindowText(results) == L"けっか"; }, 30000)) << state();
    // Once stopped, nothing more arrives.
    LRESULT listed = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    PumpFor(1000);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), listed);
    EXPECT_LT(listed, kFiles * 300);
  }
  {
    SCOPED_TRACE("the editor takes a dropped file");
    ASSERT_TRUE(app.Choose(kEditor));
    HWND editor = WaitForWindow(app.pid(), L"Pindrake.form2", L"簡易エディタ");
    ASSERT_TRUE(editor);
    HWND text1 = ChildrenOf(editor, L"Edit").at(0);
    RECT r{};
    GetWindowRect(text1, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpFor(200);
    OneFormatData* data = OneFormatData::FileList({note});
    DropAtOnce source;
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
    data->Release();
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(WaitUntil([&] { return ControlText(text1) == note; }));
    Shot("11-editor");
    PostMessageW(editor, WM_CLOSE, 0, 0);
  }
  {
    SCOPED_TRACE("the about box");
    ASSERT_TRUE(app.Choose(kAbout));
    HWND about = WaitForWindow(app.pid(), L"Pindrake.frmAbout", L"P i n d r a k eのﾊﾞｰｼﾞｮﾝ情報");
    ASSERT_TRUE(about);
    EXPECT_TRUE(ChildWithText(about, L"Static", L"V e r s i o n " PD_VERSION_STRING_W));
    Shot("12-about");
    PostMessageW(ChildWithText(about, L"Button", L"OK"), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about) || !IsWindowVisible(about); }));
  }
  {
    SCOPED_TRACE("exit");
    PostMessageW(form1, WM_COMMAND, kExit, 0);
    EXPECT_TRUE(app.Ended(10000));
    EXPECT_FALSE(TrayIconExists(form1));
    Shot("13-after-exit");
  }
  OleUninitialize();
}

}  // namespace
}  // namespace pd
