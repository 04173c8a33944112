#pragma once
// One running Pindrake.exe for the desktop tests, driven as a user and the shell would.
#include <windows.h>

#include <string>

#include "common/handle_win.h"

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
  // The program's exit code once it ended (STILL_ACTIVE before).
  DWORD ExitCode() const;
  // The hidden main window, once it exists.
  HWND Form1(DWORD ms = 15000);
  // What the shell sends when the right button is released over the icon.
  void TrayRightButtonUp();
  HWND WaitForMenu(DWORD ms = 5000);
  // A real right click on the tray icon, as the user gives it (again, if the first one
  // came before the desktop was ready for it). Gives the menu that opened.
  HWND RightClickTrayIcon();
  bool WaitMenuClosed(DWORD ms = 5000);
  // A real click somewhere else on the desktop closes the menu; like a user, it clicks
  // again when the first click came before the menu was ready for it.
  bool CloseMenuByClickingElsewhere(int x, int y);
  // Opens the menu (taking the snapshot), closes it with Esc, then chooses the entry.
  bool SnapshotThenChoose(UINT id);
  // Chooses a fixed entry of the menu.
  bool Choose(UINT id);
  // The program answers a message.
  bool Responsive();
  // Waits until the program has handled what was posted to it: it answers, and nobody
  // holds the clipboard open, for a quiet moment. (An answer alone proves little: a sent
  // message is served before the posted ones.)
  bool Settle();

 private:
  HWND FindForm1();
  UniqueHandle process_;
  DWORD pid_ = 0;
  HWND form1_ = nullptr;
};

// A settings store as a new user has it: nothing stored yet (and nothing left after).
class FreshSettings {
 public:
  FreshSettings();
  ~FreshSettings();
};

// Real keys from this program reach the foreground window, as the user's would.
void PressWithControl(WORD key);

}  // namespace pd::test
