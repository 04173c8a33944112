#include "search/results/search_bar_win.h"

#include <algorithm>

#include "common/control_subclass_win.h"
#include "common/window_base_wnd.h"
#include "common/wide_win.h"

namespace pd::search::results {

namespace {

void Command(HWND control, int id) {
  HWND window = GetAncestor(control, GA_ROOT);
  if (window) SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

bool Pressed(int vk) { return GetKeyState(vk) < 0; }

// The window's keys; true when the message was one of them.
bool WindowKey(HWND control, UINT msg, WPARAM wp) {
  if (msg == WM_KEYDOWN && wp == VK_F5 && !Pressed(VK_CONTROL) && !Pressed(VK_SHIFT)) {
    Command(control, kRerunId);
    return true;
  }
  if (msg == WM_KEYDOWN && wp == 'F' && Pressed(VK_CONTROL) && !Pressed(VK_MENU)) {
    Command(control, kFindTextId);
    return true;
  }
  if (msg == WM_SYSKEYDOWN && wp == 'G') {
    Command(control, kRerunId);
    return true;
  }
  // The characters of the keys taken: no beep, no menu, no search in the list by them.
  return (msg == WM_SYSCHAR && (wp == 'g' || wp == 'G')) || (msg == WM_CHAR && wp == 0x06 && Pressed(VK_CONTROL));
}

LRESULT WindowKeys(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void*) {
  if (WindowKey(next.hwnd(), msg, wp)) return 0;
  return next(msg, wp, lp);
}

LRESULT TextKeys(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void*) {
  HWND edit = next.hwnd();
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    // The list's choice, if it is dropped, is the text first.
    HWND combo = GetParent(edit);
    if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    Command(edit, kRerunId);
    return 0;
  }
  if (msg == WM_CHAR && (wp == L'\r' || wp == L'\n')) return 0;  // no beep
  if (WindowKey(edit, msg, wp)) return 0;
  return next(msg, wp, lp);
}

HWND EditOf(HWND combo) {
  COMBOBOXINFO info{sizeof info};
  return combo && GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

}  // namespace

void ForwardWindowKeys(HWND control) {
  if (control) AddSubclass(control, &WindowKeys);
}

void ForwardBarTextKeys(HWND combo) {
  if (HWND edit = EditOf(combo)) AddSubclass(edit, &TextKeys);
}

void SearchBar::Attach(HWND text, HWND place, HWND button) {
  text_ = text;
  place_ = place;
  button_ = button;
  if (text_) SendMessageW(text_, CB_LIMITTEXT, 0, 0);  // as long as the clipboard's
  Fill();
}

void SearchBar::Show(TextView text, TextView place, std::vector<Text> history) {
  shownText_ = Text(text);
  placeText_ = Text(place);
  history_ = std::move(history);
  Fill();
}

void SearchBar::Fill() {
  if (!text_) return;
  SendMessageW(text_, CB_RESETCONTENT, 0, 0);
  for (const Text& entry : history_)
    SendMessageW(text_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(entry).c_str()));
  SetWindowTextW(text_, ToWide(shownText_).c_str());
  if (place_) SetWindowTextW(place_, ToWide(placeText_).c_str());
}

Text SearchBar::CurrentText() const { return text_ ? WindowTextOf(text_) : shownText_; }

void SearchBar::FocusText() {
  if (!text_) return;
  SetFocus(text_);
  SendMessageW(text_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

int SearchBar::Place(int left, int top, int right, int buttonWidth, int gap) {
  if (!text_) return 0;
  RECT closed{};
  GetWindowRect(text_, &closed);
  const int height = closed.bottom - closed.top;  // the closed box's, which its font decides
  const int width = std::max(0, right - left);
  const int buttonLeft = std::max(left, right - buttonWidth);
  // The text takes three fifths of what the button leaves, the place the rest.
  const int free = std::max(0, buttonLeft - left - 2 * gap);
  const int textWidth = free * 3 / 5;
  // A dropped list of about ten entries.
  MoveWindow(text_, left, top, textWidth, height * 10, TRUE);
  if (place_) MoveWindow(place_, left + textWidth + gap, top, std::max(0, free - textWidth), height, TRUE);
  if (button_) MoveWindow(button_, buttonLeft, top, std::min(buttonWidth, width), height, TRUE);
  return height;
}

}  // namespace pd::search::results
