#pragma once
// One running Pindrake.exe for the desktop tests, driven as a user and the shell would.
// Every input given to it is checked for its effect; one that a second time does no harm
// is given again while its effect is missing, until a deadline, and a deadline fails the
// test with what the screen showed (Pindrake's windows named too).
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "common/handle_win.h"
#include "common/text.h"

namespace pd::test {

// Command identifiers as Pindrake's menu carries them.
constexpr UINT kTargetFirst = 1010;
constexpr UINT kEditor = 1030;
constexpr UINT kResults = 1031;
constexpr UINT kExit = 1032;
constexpr UINT kAbout = 1033;

// The program under test, named by PINDRAKE_EXE (a Unix path).
std::wstring PindrakeExe();

class Pindrake {
 public:
  // Starts it with a temporary folder of the test's own.
  explicit Pindrake(const std::wstring& tempFolder);
  ~Pindrake();
  Pindrake(const Pindrake&) = delete;
  Pindrake& operator=(const Pindrake&) = delete;

  bool started() const { return static_cast<bool>(process_); }
  DWORD pid() const { return pid_; }
  HANDLE process() const { return process_.get(); }
  bool Ended(DWORD ms = 0) const;
  // Waits until the program has ended; at the deadline the test fails with the screen.
  bool WaitEnded(std::string_view what, DWORD ms = 10000) const;
  // The program's exit code once it ended (STILL_ACTIVE before).
  DWORD ExitCode() const;
  // The hidden main window, once it exists.
  HWND Form1(DWORD ms = 15000);
  // What the shell sends when the right button is released over the icon.
  void TrayRightButtonUp();
  // The menu the callback opens, given again while no menu came. Null at the deadline.
  HWND OpenMenuByCallback();
  HWND WaitForMenu(DWORD ms = 5000);
  // A real right click on the tray icon, as the user gives it (again, while the click
  // brought no menu: it came before the desktop was ready for it). Gives the menu.
  HWND RightClickTrayIcon();
  bool WaitMenuClosed(DWORD ms = 5000);
  // Esc to the open menu, again while it is still open.
  bool CloseMenuWithEsc();
  // A real click somewhere else on the desktop closes the menu; like a user, it clicks
  // again while the menu stays (the first click came before the menu was ready for it).
  bool CloseMenuByClickingElsewhere(int x, int y);
  // Opens the menu (taking the snapshot), closes it with Esc, then chooses the entry.
  bool SnapshotThenChoose(UINT id);
  // Chooses a fixed entry of the menu. Given once: a command posted to the main window is
  // never lost, and a second rewrite would rewrite the text again.
  bool Choose(UINT id);
  // The program answers a message.
  bool Responsive();
  // Waits until the program has handled what was posted to it: it answers, and nobody
  // holds the clipboard open, for a quiet moment. (An answer alone proves little: a sent
  // message is served before the posted ones.)
  bool Settle();

  // Waits until the program's icon is in the tray; at the deadline the test fails.
  bool WaitForTrayIcon(std::string_view what = "the tray icon");
  // A visible top-level window of the program, waited for; null at the deadline.
  HWND WaitForWindow(const wchar_t* cls, const wchar_t* title = nullptr, DWORD ms = 15000);
  // Presses a push button of one of its windows until `took` holds.
  bool PressUntil(std::string_view what, HWND button, const std::function<bool()>& took);
  // Answers a message box with its OK, again while the box stays.
  bool AnswerBoxWithOk(HWND box);
  // Types a full path into a file dialog's name box and gives its OK, again while the same
  // dialog stays visible and enabled (a command that came before it was ready is lost).
  bool AnswerFileDialog(HWND dialog, const std::wstring& path);
  // Types a folder into the folder chooser and presses its OK until the chooser is hidden.
  bool ConfirmChooser(HWND chooser, const std::wstring& folder);

  // The results window's list as a user works it, with real clicks.
  // A click on the row until the window is the foreground one, its list has the keyboard
  // and the row alone is selected.
  bool GiveListTheKeyboard(HWND results, HWND list, int row);
  // A real double click on the row; given again only while the row did not become the
  // selected one (the click did not land, so nothing was opened). The row must not be
  // selected before.
  bool DoubleClickRow(HWND results, HWND list, int row);
  // A real right click on the row until its context menu is open with the row selected.
  HWND OpenRowMenu(HWND results, HWND list, int row);

 private:
  HWND FindForm1();
  UniqueHandle job_;
  UniqueHandle process_;
  DWORD pid_ = 0;
  HWND form1_ = nullptr;
};

// The one-file search of `text` (put on the clipboard first) through the menu and the real
// open dialog; the results window, or null when a step failed.
HWND SearchFileThroughTheOpenDialog(Pindrake& app, const std::wstring& file, TextView text);

// A settings store as a new user has it: nothing stored yet (and nothing left after).
class FreshSettings {
 public:
  FreshSettings();
  ~FreshSettings();
};

// Real keys from this program reach the foreground window, as the user's would.
void PressWithControl(WORD key);

// What another process's list view shows, asked with messages that carry no pointer.
int ItemCount(HWND list);
int SelectedCount(HWND list);
bool RowSelected(HWND list, int row);
// The window of another thread that has its keyboard focus.
HWND FocusOfThreadOf(HWND window);
// A point on a row of a list (in another process), on the screen.
POINT RowPoint(HWND list, int row, int x = 60);

}  // namespace pd::test
