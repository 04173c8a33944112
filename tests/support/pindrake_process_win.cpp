#include "support/pindrake_process_win.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/dialog_driver.h"
#include "support/screen_report_win.h"
#include "support/verified_input_win.h"

namespace pd::test {

namespace {

std::string Utf8(std::wstring_view w) { return ToUtf8(AsText(w)); }

bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

HWND VisibleButtonWithText(HWND parent, const wchar_t* text) {
  for (HWND b : ChildrenOf(parent, L"Button"))
    if (IsWindowVisible(b) && WindowText(b) == text) return b;
  return nullptr;
}

// A message to a window of another process that gives up when the program hangs, so
// that a hung program fails the test instead of stopping it.
LRESULT Ask(HWND window, UINT msg, WPARAM wp = 0, LPARAM lp = 0, LRESULT failed = -1) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) return failed;
  return static_cast<LRESULT>(result);
}

// A real click on a row of the results list, once the list is what is under the point.
void ClickRow(HWND results, HWND list, int row, MouseButton button, int clicks) {
  SetForegroundWindow(results);
  POINT at = RowPoint(list, row);
  WaitUntil([&] { return WindowFromPoint(at) == list; }, 3000);
  ClickAt(at, button, clicks);
}

}  // namespace

std::wstring PindrakeExe() {
  const char* path = std::getenv("PINDRAKE_EXE");
  return path ? WindowsPathOf(path) : L"";
}

Pindrake::Pindrake(const std::wstring& tempFolder) {
  std::wstring env;
  for (const wchar_t* p = GetEnvironmentStringsW(); *p; p += wcslen(p) + 1) {
    if (_wcsnicmp(p, L"TMP=", 4) == 0 || _wcsnicmp(p, L"TEMP=", 5) == 0) continue;
    env += p;
    env.push_back(L'\0');
  }
  std::wstring folder = tempFolder.substr(0, tempFolder.size() - 1);  // without the "\"
  env += L"TMP=" + folder + L'\0' + L"TEMP=" + folder + L'\0' + L'\0';
  std::wstring cmd = L"\"" + PindrakeExe() + L"\"";
  // In a job that ends whatever it started with it: a program it opened that stays (an
  // editor with a hit) would hold the test's output open, and the run would never end.
  job_.reset(CreateJobObjectW(nullptr, nullptr));
  if (job_) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, env.data(), nullptr, &si, &pi)) {
    process_.reset(pi.hProcess);
    if (job_ && !AssignProcessToJobObject(job_.get(), pi.hProcess)) job_.reset();
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    pid_ = pi.dwProcessId;
  }
}

Pindrake::~Pindrake() {
  if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
  job_.reset();  // and whatever it started
}

bool Pindrake::Ended(DWORD ms) const {
  return process_ && WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0;
}

bool Pindrake::WaitEnded(std::string_view what, DWORD ms) const {
  return WaitFor(what, [&] { return Ended(); }, ms, pid_);
}

DWORD Pindrake::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_.get(), &code);
  return code;
}

HWND Pindrake::Form1(DWORD ms) {
  WaitUntil([&] { return (form1_ = FindForm1()) != nullptr || Ended(); }, ms);
  return form1_;
}

void Pindrake::TrayRightButtonUp() { PostMessageW(Form1(), WM_MOUSEMOVE, 0, WM_RBUTTONUP); }

HWND Pindrake::OpenMenuByCallback() {
  HWND menu = nullptr;
  // Given again only while no menu is open; should the first callback still be on its way,
  // the second reaches the menu's own loop, which takes it as a mouse move.
  ActUntil(
      "Pindrake's menu, opened by the icon's right-button callback", [&] { TrayRightButtonUp(); },
      [&] { return (menu = PopupMenuOf(pid_)) != nullptr; },
      {.settleMs = 5000, .deadlineMs = 30000, .otherPid = pid_});
  return menu;
}

HWND Pindrake::WaitForMenu(DWORD ms) {
  HWND menu = nullptr;
  WaitFor("Pindrake's menu open", [&] { return (menu = PopupMenuOf(pid_)) != nullptr; }, ms, pid_);
  return menu;
}

HWND Pindrake::RightClickTrayIcon() {
  HWND menu = nullptr;
  ActUntil(
      "Pindrake's menu, opened by a real right click on its tray icon",
      [&] {
        POINT icon = TrayIconPoint();
        Xdotool(L"mousemove " + std::to_wstring(icon.x) + L" " + std::to_wstring(icon.y) +
                L" click 3");
      },
      [&] { return (menu = PopupMenuOf(pid_)) != nullptr; },
      {.settleMs = 3000, .deadlineMs = 30000, .otherPid = pid_});
  return menu;
}

bool Pindrake::WaitMenuClosed(DWORD ms) {
  return WaitFor("Pindrake's menu closed", [&] { return PopupMenuOf(pid_) == nullptr; }, ms, pid_);
}

bool Pindrake::CloseMenuWithEsc() {
  return ActUntil(
      "Pindrake's menu closed by Esc",
      [&] {
        if (HWND menu = PopupMenuOf(pid_)) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      },
      [&] { return PopupMenuOf(pid_) == nullptr; }, {.otherPid = pid_});
}

bool Pindrake::CloseMenuByClickingElsewhere(int x, int y) {
  return ActUntil(
      "Pindrake's menu closed by a real click at " + std::to_string(x) + "," + std::to_string(y),
      [&] {
        Xdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" click 1");
      },
      [&] { return PopupMenuOf(pid_) == nullptr; }, {.otherPid = pid_});
}

bool Pindrake::SnapshotThenChoose(UINT id) {
  return OpenMenuByCallback() && CloseMenuWithEsc() && Choose(id);
}

bool Pindrake::Choose(UINT id) {
  PostMessageW(Form1(), WM_COMMAND, id, 0);
  return Settle();
}

bool Pindrake::Responsive() {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(Form1(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

bool Pindrake::Settle() {
  DWORD quietSince = GetTickCount();
  return WaitFor(
      "Pindrake answering, with nobody holding the clipboard, for 400 ms",
      [&] {
        PumpFor(30);
        if (GetOpenClipboardWindow() != nullptr || !Responsive()) quietSince = GetTickCount();
        return GetTickCount() - quietSince >= 400;
      },
      10000, pid_);
}

bool Pindrake::WaitForTrayIcon(std::string_view what) {
  return WaitFor(what, [&] { return TrayIconExists(Form1()); }, 10000, pid_);
}

HWND Pindrake::WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD ms) {
  std::vector<HWND> found;
  std::string what = "a window of Pindrake of the class " + Utf8(cls);
  if (title) what += " titled \"" + Utf8(title) + "\"";
  WaitFor(what, [&] { return !(found = WindowsOf(pid_, cls, title)).empty(); }, ms, pid_);
  return found.empty() ? nullptr : found.front();
}

bool Pindrake::PressUntil(std::string_view what, HWND button, const std::function<bool()>& took) {
  if (!button) {
    ADD_FAILURE() << "no button for: " << what << "\n" << ScreenReport(pid_);
    return false;
  }
  return ActUntil(what, [&] { PressButton(button); }, took, {.otherPid = pid_});
}

bool Pindrake::AnswerBoxWithOk(HWND box) {
  std::string what = "the box \"" + Utf8(WindowText(box)) + "\" closed by its OK";
  return PressUntil(what, VisibleButtonWithText(box, L"OK"), [box] { return Gone(box); });
}

bool Pindrake::AnswerFileDialog(HWND dialog, const std::wstring& path) {
  std::string what = "the dialog \"" + Utf8(WindowText(dialog)) + "\" gone after the name " +
                     Utf8(path) + " and its OK";
  return ActUntil(
      what,
      [&] {
        // A box of the dialog's own is up when it is disabled: the report shows it.
        if (IsWindowEnabled(dialog)) TypeFileNameAndOk(dialog, path);
      },
      [&] { return Gone(dialog); }, {.settleMs = 1500, .deadlineMs = 30000, .otherPid = pid_});
}

bool Pindrake::ConfirmChooser(HWND chooser, const std::wstring& folder) {
  std::vector<HWND> edits = ChildrenOf(chooser, L"Edit");
  HWND ok = VisibleButtonWithText(chooser, L"OK");
  if (edits.empty() || !ok) {
    ADD_FAILURE() << "the folder chooser has no folder box or no OK\n" << ScreenReport(pid_);
    return false;
  }
  // A second OK that comes after the first hid the chooser only stores the same folder
  // again: the run starts once, when the chooser is hidden.
  return ActUntil(
      "the folder chooser hidden after the folder " + Utf8(folder) + " and its OK",
      [&] {
        SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        PressButton(ok);
      },
      [&] { return !IsWindowVisible(chooser); }, {.otherPid = pid_});
}

bool Pindrake::GiveListTheKeyboard(HWND results, HWND list, int row) {
  return ActUntil(
      "the results window in front, its list with the keyboard and row " + std::to_string(row) +
          " alone selected, by a real click on the row",
      [&] { ClickRow(results, list, row, MouseButton::Left, 1); },
      [&] {
        return GetForegroundWindow() == results && FocusOfThreadOf(list) == list &&
               RowSelected(list, row) && SelectedCount(list) == 1;
      },
      {.otherPid = pid_});
}

bool Pindrake::DoubleClickRow(HWND results, HWND list, int row) {
  if (RowSelected(list, row)) {
    ADD_FAILURE() << "row " << row << " is selected before its double click: a landing click "
                  << "could not be told from a lost one\n" << ScreenReport(pid_);
    return false;
  }
  // The first click of the pair selects the row. While it is not selected the click did
  // not land and nothing was opened; once it is, the click is never given again (a second
  // double click would open the entry twice). The settle time is long for that reason.
  return ActUntil(
      "row " + std::to_string(row) + " selected by a real double click on it",
      [&] { ClickRow(results, list, row, MouseButton::Left, 2); },
      [&] { return RowSelected(list, row); },
      {.settleMs = 5000, .deadlineMs = 30000, .otherPid = pid_});
}

HWND Pindrake::OpenRowMenu(HWND results, HWND list, int row) {
  HWND menu = nullptr;
  // A right click that landed before the row was where it said opens the menu on no row:
  // that menu is closed and the click given again.
  const bool open = ActUntil(
      "the context menu of row " + std::to_string(row) +
          ", the row selected, by a real right click on it",
      [&] {
        if (HWND wrong = PopupMenuOf(pid_)) {
          PostMessageW(wrong, WM_KEYDOWN, VK_ESCAPE, 0);
          WaitUntil([&] { return PopupMenuOf(pid_) == nullptr; }, 3000);
        }
        ClickRow(results, list, row, MouseButton::Right, 1);
      },
      [&] { return (menu = PopupMenuOf(pid_)) != nullptr && RowSelected(list, row); },
      {.settleMs = 3000, .deadlineMs = 30000, .otherPid = pid_});
  return open ? menu : nullptr;
}

HWND Pindrake::FindForm1() {
  HWND found = nullptr;
  while ((found = FindWindowExW(nullptr, found, L"Pindrake.Form1", nullptr))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(found, &owner);
    if (owner == pid_) return found;
  }
  return nullptr;
}

namespace {
void RemoveProgramSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VORLEN\\Pindrake"); }
}  // namespace

HWND SearchFileThroughTheOpenDialog(Pindrake& app, const std::wstring& file, TextView text) {
  if (!SetClipboardUnicode(text) || !app.SnapshotThenChoose(kTargetFirst + 2)) return nullptr;
  HWND dialog = app.WaitForWindow(L"#32770", L"開く");
  if (!dialog || !app.AnswerFileDialog(dialog, file)) return nullptr;
  return app.WaitForWindow(L"Pindrake.uzr");
}

FreshSettings::FreshSettings() { RemoveProgramSettings(); }
FreshSettings::~FreshSettings() { RemoveProgramSettings(); }

void PressWithControl(WORD key) { SendKeysOnce({VK_CONTROL, key}); }

int ItemCount(HWND list) { return static_cast<int>(Ask(list, LVM_GETITEMCOUNT)); }

int SelectedCount(HWND list) { return static_cast<int>(Ask(list, LVM_GETSELECTEDCOUNT)); }

bool RowSelected(HWND list, int row) {
  return (Ask(list, LVM_GETITEMSTATE, row, LVIS_SELECTED, 0) & LVIS_SELECTED) != 0;
}

HWND FocusOfThreadOf(HWND window) {
  GUITHREADINFO info{sizeof info};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

POINT RowPoint(HWND list, int row, int x) {
  // The row's place as the list knows it, asked in the list's own process (the rectangle
  // it fills in must be there); else where rows of the usual height would be.
  RECT frame{};
  GetWindowRect(list, &frame);
  const POINT estimate{frame.left + x, frame.top + 12 + row * 16};
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  UniqueHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
  if (!process) return estimate;
  void* remote = VirtualAllocEx(process.get(), nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  if (!remote) return estimate;
  RECT item{LVIR_BOUNDS, 0, 0, 0};
  SIZE_T moved = 0;
  const bool got =
      WriteProcessMemory(process.get(), remote, &item, sizeof item, &moved) &&
      Ask(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote), 0) != 0 &&
      ReadProcessMemory(process.get(), remote, &item, sizeof item, &moved) && moved == sizeof item;
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  if (!got || item.bottom <= item.top) return estimate;
  POINT at{item.left + x, (item.top + item.bottom) / 2};
  ClientToScreen(list, &at);
  return at;
}

}  // namespace pd::test
