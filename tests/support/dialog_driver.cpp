#include "support/dialog_driver.h"

#include <chrono>

#include "support/window_text.h"

namespace pd::test {

namespace {

constexpr int kFileNameBox = 1148;  // cmb13, the file-name box of the file dialogs
constexpr int kFileTypeBox = 1136;  // cmb1
constexpr auto kPoll = std::chrono::milliseconds(20);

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

HWND VisibleDialog() {
  Found found;
  EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found.dialog;
}

SeenDialog Describe(HWND dialog) {
  SeenDialog seen;
  seen.title = WindowTextOf(dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    std::wstring kind = cls;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    if (!IsWindowVisible(child)) continue;
    if (kind == L"Button" && ((style & BS_TYPEMASK) == BS_PUSHBUTTON ||
                              (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
      ++seen.buttons;
    if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
        SendMessageW(child, STM_GETICON, 0, 0) != 0)
      seen.hasIcon = true;
    if (kind == L"Static" && (style & SS_TYPEMASK) != SS_ICON && GetDlgCtrlID(child) == 0xFFFF)
      seen.text = WindowTextOf(child);
  }
  if (HWND type = GetDlgItem(dialog, kFileTypeBox)) seen.fileType = WindowTextOf(type);
  return seen;
}

// A message box has OK (maybe alone); a file dialog is left by Cancel.
void Dismiss(HWND dialog, const SeenDialog& seen) {
  if (!seen.text.empty()) PressOk(dialog);
  else PressCancel(dialog);
}

}  // namespace

DialogDriver::DialogDriver(std::vector<Step> steps)
    : steps_(std::move(steps)), thread_([this] { Run(); }) {}

DialogDriver::~DialogDriver() {
  stop_ = true;
  thread_.join();
}

void DialogDriver::Run() {
  std::size_t next = 0;
  HWND last = nullptr;
  while (!stop_) {
    std::this_thread::sleep_for(kPoll);
    HWND dialog = VisibleDialog();
    if (!dialog || dialog == last) continue;
    // A dialog sets its title while it initialises: wait for it to read as expected.
    std::wstring title = WindowTextOf(dialog);
    // A dialog that no step expects (or not yet) is noted and dismissed.
    if (next >= steps_.size() || title != steps_[next].title) {
      if (title.empty()) continue;
      SeenDialog seen = Describe(dialog);
      {
        std::lock_guard lock(mutex_);
        unexpected_.push_back(seen);
      }
      last = dialog;
      Dismiss(dialog, seen);
      continue;
    }
    SeenDialog seen = Describe(dialog);
    {
      std::lock_guard lock(mutex_);
      taken_.push_back(seen);
    }
    last = dialog;
    steps_[next++].act(dialog);
  }
}

std::vector<SeenDialog> DialogDriver::Taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

std::vector<SeenDialog> DialogDriver::Unexpected() const {
  std::lock_guard lock(mutex_);
  return unexpected_;
}

void TypeFileNameAndOk(HWND dialog, const std::wstring& name) {
  HWND box = GetDlgItem(dialog, kFileNameBox);
  HWND edit = box ? FindWindowExW(box, nullptr, L"Edit", nullptr) : nullptr;
  if (!edit) edit = box;
  if (!edit) edit = GetDlgItem(dialog, 1152);  // edt1, older layouts
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void PressCancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

void PressOk(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

}  // namespace pd::test
