#include "support/dialog_driver.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/screen_report_win.h"
#include "support/window_text.h"

namespace pd::test {

namespace {

constexpr int kFileNameBox = 1148;  // cmb13, the file-name box of the file dialogs
constexpr int kFileTypeBox = 1136;  // cmb1
constexpr DWORD kPollMs = 20;
// A dialog still there this long after serving its input did not take it.
constexpr DWORD kActAgainMs = 1000;
// A dialog still there this long after the first input is closed by force.
constexpr DWORD kStuckMs = 20000;
// The driver never waits on the dialog's thread longer than this: that thread may be the
// test's, waiting for the driver to end.
constexpr UINT kAnswerMs = 2000;

// Commands sent from this thread, and the newest one a dialog has served.
thread_local unsigned long tSent = 0, tServed = 0;

void CALLBACK Served(HWND, UINT, ULONG_PTR number, LRESULT) {
  if (number > tServed) tServed = static_cast<unsigned long>(number);
}

struct Found {
  HWND dialog = nullptr;
};

BOOL CALLBACK FindVisibleDialog(HWND hwnd, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770") {
    reinterpret_cast<Found*>(lp)->dialog = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The topmost visible dialog: a box that a dialog shows stands above it.
HWND VisibleDialog() {
  Found found;
  EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found.dialog;
}

SeenDialog Describe(HWND dialog) {
  SeenDialog seen;
  seen.title = TitleOf(dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    std::wstring kind = cls;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    if (!IsWindowVisible(child)) continue;
    if (kind == L"Button" && ((style & BS_TYPEMASK) == BS_PUSHBUTTON ||
                              (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
      ++seen.buttons;
    DWORD_PTR icon = 0;
    if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
        SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &icon) && icon)
      seen.hasIcon = true;
    if (kind == L"Static" && (style & SS_TYPEMASK) != SS_ICON && GetDlgCtrlID(child) == 0xFFFF)
      seen.text = TitleOf(child);
  }
  if (HWND type = GetDlgItem(dialog, kFileTypeBox)) seen.fileType = TextWithin(type, kAnswerMs);
  return seen;
}

// Leaves a dialog doing nothing: Cancel where it has one, else No (a question), else OK.
void Dismiss(HWND dialog) {
  for (WORD id : {WORD(IDCANCEL), WORD(IDNO), WORD(IDOK)}) {
    if (GetDlgItem(dialog, id)) {
      SendCommand(dialog, id);
      return;
    }
  }
  SendCommand(dialog, IDCANCEL);
}

// The dialog being acted on: what was done to it, when, and whether it has served it.
struct Acting {
  HWND dialog = nullptr;
  std::function<void(HWND)> act;
  DWORD first = 0, last = 0;
  unsigned long sent = 0;
  int times = 0;
  bool forced = false;

  void Do(HWND d, std::function<void(HWND)> what) {
    dialog = d;
    act = std::move(what);
    first = GetTickCount();
    times = 0;
    forced = false;
    Again();
  }
  void Again() {
    act(dialog);
    last = GetTickCount();
    sent = tSent;
    ++times;
  }
  bool Served() const { return tServed >= sent; }
};

}  // namespace

DialogDriver::DialogDriver(std::vector<Step> steps)
    : steps_(std::move(steps)), thread_([this] { Run(); }) {}

DialogDriver::~DialogDriver() {
  stop_ = true;
  // Served meanwhile: the driver may be waiting on a window of this thread.
  while (!finished_) PumpFor(5);
  thread_.join();
  for (const std::string& stuck : stuck_) ADD_FAILURE() << stuck;
}

void DialogDriver::Note(std::vector<SeenDialog>& list, const SeenDialog& seen) {
  std::lock_guard lock(mutex_);
  list.push_back(seen);
}

void DialogDriver::Run() {
  std::size_t next = 0;
  Acting acting;
  while (!stop_) {
    PumpFor(kPollMs);  // delivers the notices that a command was served
    HWND dialog = VisibleDialog();
    if (!dialog) continue;
    const DWORD now = GetTickCount();
    if (dialog == acting.dialog) {
      // Still there. While it serves the input (or a box it opened is up) it is busy;
      // once it has served it and stays, the input did not take: give it again.
      if (!acting.forced && now - acting.first >= kStuckMs) {
        std::lock_guard lock(mutex_);
        stuck_.push_back("the dialog \"" + ToUtf8(AsText(TitleOf(dialog))) + "\" was given its input " +
                         std::to_string(acting.times) + " times in " +
                         std::to_string(now - acting.first) + " ms and stayed; closed by force.\n" +
                         ScreenReport());
        acting.forced = true;
        acting.act = [](HWND d) {
          Dismiss(d);
          PostMessageW(d, WM_CLOSE, 0, 0);
        };
      }
      if (acting.Served() && IsWindowEnabled(dialog) && now - acting.last >= kActAgainMs) {
        std::printf("[ retried  ] the dialog \"%s\" stayed after serving its input; given again\n",
                    ToUtf8(AsText(TitleOf(dialog))).c_str());
        acting.Again();
      }
      continue;
    }
    // A dialog sets its title while it initialises: wait for it to read as expected.
    std::wstring title = TitleOf(dialog);
    if (title.empty()) continue;
    SeenDialog seen = Describe(dialog);
    // A dialog that no step expects (or not yet) is noted and dismissed.
    if (next >= steps_.size() || title != steps_[next].title) {
      Note(unexpected_, seen);
      acting.Do(dialog, Dismiss);
      continue;
    }
    Note(taken_, seen);
    acting.Do(dialog, steps_[next++].act);
  }
  finished_ = true;
}

std::vector<SeenDialog> DialogDriver::Taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

std::vector<SeenDialog> DialogDriver::Unexpected() const {
  std::lock_guard lock(mutex_);
  return unexpected_;
}

void SendCommand(HWND dialog, WORD id) {
  SendMessageCallbackW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)), Served, ++tSent);
}

void TypeFileNameAndOk(HWND dialog, const std::wstring& name) {
  HWND box = GetDlgItem(dialog, kFileNameBox);
  HWND edit = box ? FindWindowExW(box, nullptr, L"Edit", nullptr) : nullptr;
  if (!edit) edit = box;
  if (!edit) edit = GetDlgItem(dialog, 1152);  // edt1, older layouts
  DWORD_PTR done = 0;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()), SMTO_ABORTIFHUNG,
                      kAnswerMs, &done);
  SendCommand(dialog, IDOK);
}

void PressCancel(HWND dialog) { SendCommand(dialog, IDCANCEL); }

void PressOk(HWND dialog) { SendCommand(dialog, IDOK); }

}  // namespace pd::test
