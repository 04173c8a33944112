/*
 * Keeps one chosen drive as a lower-case letter and mirrors it in a combo box. A choice by the
 * program (SetDrive) or the user (CBN_SELCHANGE) ends in Choose, which stores the letter, selects
 * its row and then raises OnChange. Rows follow the order of drives_, so an index serves both;
 * Refresh therefore renews the two together. Without a combo box the letter and the events still
 * work.
 */
#include "search/chooser/drive_list_wnd.h"

#include "common/wide_win.h"

namespace pd::search::chooser {

namespace {
constexpr wchar_t kClassName[] = L"Pindrake.DriveList";
constexpr int kComboId = 1;
constexpr int kDropDownRows = 8;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }
}  // namespace

DriveList::DriveList() {
  drives_ = ListDrives();
  wchar_t here[MAX_PATH + 1] = {};
  if (GetCurrentDirectoryW(MAX_PATH + 1, here) && here[0]) current_ = Lower(here[0]);
  // A current folder on a network share starts with "\", which matches no drive, so the first
  // drive is taken, or 0 when there are none.
  if (IndexOf(current_) < 0) current_ = drives_.empty() ? 0 : drives_.front().letter;
}

bool DriveList::Create(HWND parent, int id, const RECT& place) {
  ClassSpec cls{kClassName};
  int height = place.bottom - place.top;
  if (!WindowBase::Create(cls, L"", WS_CHILD | WS_VISIBLE,
                          WS_EX_CONTROLPARENT | WS_EX_NOPARENTNOTIFY, place.left, place.top,
                          place.right - place.left, height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
    return false;
  // A combo box's height includes its drop-down part: a place 20 pixels high gives 20 * 9 = 180.
  combo_ = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"COMBOBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           0, 0, place.right - place.left, height * (kDropDownRows + 1), hwnd(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!combo_) return false;
  Fill();
  return true;
}

Text DriveList::Drive() const {
  int i = IndexOf(current_);
  if (i >= 0) return drives_[static_cast<std::size_t>(i)].caption;
  // A chosen drive missing from drives_ still reads as its bare letter, such as "e:".
  return current_ ? Text{current_, u':'} : Text();
}

bool DriveList::SetDrive(TextView text) {
  if (text.empty()) return false;
  char16_t letter = Lower(text[0]);
  if (IndexOf(letter) < 0) Refresh();  // a drive may have come since the list was read
  if (IndexOf(letter) < 0) return false;
  Choose(letter);
  return true;
}

void DriveList::Choose(char16_t letter) {
  bool changed = letter != current_;
  current_ = letter;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this can't come back into Choose. An index of -1
  // clears the selection.
  if (combo_) SendMessageW(combo_, CB_SETCURSEL, IndexOf(letter), 0);
  if (changed && OnChange) OnChange();
}

int DriveList::IndexOf(char16_t letter) const {
  for (std::size_t i = 0; i < drives_.size(); ++i)
    if (drives_[i].letter == letter) return static_cast<int>(i);
  return -1;
}

void DriveList::Refresh() {
  drives_ = ListDrives();
  Fill();
}

void DriveList::Fill() {
  if (!combo_) return;
  SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
  for (const DriveEntry& d : drives_) {
    std::wstring caption = ToWide(d.caption);
    SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  }
  // A drive that has gone stays the list's drive, though it is no longer shown.
  SendMessageW(combo_, CB_SETCURSEL, IndexOf(current_), 0);
}

LRESULT DriveList::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kComboId) {
        if (HIWORD(wp) == CBN_DROPDOWN) {
          // Reading the drives as the list opens keeps the rows current; Fill selects the chosen
          // drive again without raising OnChange.
          Refresh();
        } else if (HIWORD(wp) == CBN_SELCHANGE) {
          int i = static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
          // CB_GETCURSEL gives -1 when no row is selected.
          if (i >= 0 && i < static_cast<int>(drives_.size()))
            Choose(drives_[static_cast<std::size_t>(i)].letter);
        }
      }
      return 0;
    case WM_SETFOCUS:
      if (combo_) SetFocus(combo_);
      return 0;
    case WM_SIZE:
      // Placed again (at another DPI): the closed list keeps the height, the drop-down below.
      if (combo_) MoveWindow(combo_, 0, 0, LOWORD(lp), HIWORD(lp) * (kDropDownRows + 1), TRUE);
      return 0;
    case WM_SETFONT:
    case WM_GETFONT:
      return combo_ ? SendMessageW(combo_, msg, wp, lp) : 0;
    case WM_NCDESTROY:
      // The child combo box is already destroyed by now; clearing the handle keeps later calls
      // from using it.
      combo_ = nullptr;
      break;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

}  // namespace pd::search::chooser
