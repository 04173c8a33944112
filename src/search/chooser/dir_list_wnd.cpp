#include "search/chooser/dir_list_wnd.h"

#include <commctrl.h>

#include "common/control_subclass_win.h"
#include "common/wide_win.h"
#include "search/chooser/chooser_rules.h"
#include "search/chooser/folder_lookup_win.h"

namespace pd::search::chooser {

namespace {
constexpr wchar_t kClassName[] = L"Pindrake.DirList";
constexpr int kListId = 1;
constexpr int kIndentPerLevel = 2;  // blanks before a name, per level below the root

Text Indented(std::size_t level, const Text& name) {
  return Text(level * kIndentPerLevel, u' ') + name;
}

// Enter in the list opens the selected folder, as a double click does; without this the
// dialog's keyboard handling would take Enter for itself.
LRESULT ListKeys(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void*) {
  HWND list = next.hwnd();
  if (msg == WM_GETDLGCODE && lp) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return next(msg, wp, lp) | DLGC_WANTMESSAGE;
  }
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(list));
    return 0;
  }
  return next(msg, wp, lp);
}
}  // namespace

DirList::DirList() {
  if (auto start = ResolveListableFolder(u".")) {
    path_ = *start;
    ancestors_ = chooser::PathAncestors(path_);
    for (const Text& name : ListSubfolders(path_).value_or(std::vector<Text>{}))
      subfolders_.push_back(chooser::JoinPath(path_, name));
  }
}

bool DirList::Create(HWND parent, int id, const RECT& place, bool visible) {
  ClassSpec cls{kClassName};
  DWORD style = WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  if (!WindowBase::Create(cls, L"", style, WS_EX_CONTROLPARENT | WS_EX_NOPARENTNOTIFY, place.left,
                          place.top, place.right - place.left, place.bottom - place.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
    return false;
  RECT client;
  GetClientRect(hwnd(), &client);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, L"LISTBOX", L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                              LBS_NOINTEGRALHEIGHT,
                          0, 0, client.right, client.bottom, hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!list_) return false;
  AddSubclass(list_, &ListKeys);
  Fill();
  return true;
}

bool DirList::SetPath(TextView path) {
  std::optional<Text> folder = ResolveListableFolder(path);
  if (!folder) return false;
  std::optional<std::vector<Text>> names = ListSubfolders(*folder);
  if (!names) return false;
  bool changed = *folder != path_;
  path_ = *folder;
  ancestors_ = chooser::PathAncestors(path_);
  subfolders_.clear();
  for (const Text& name : *names) subfolders_.push_back(chooser::JoinPath(path_, name));
  Fill();
  if (changed && OnChange) OnChange();
  return true;
}

Text DirList::SubfolderPath(int i) const {
  if (i < 0 || i >= SubfolderCount()) return {};
  return subfolders_[static_cast<std::size_t>(i)];
}

void DirList::Fill() {
  if (!list_) return;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  for (std::size_t level = 0; level < ancestors_.size(); ++level) {
    std::wstring item = ToWide(Indented(level, chooser::LastName(ancestors_[level])));
    SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  for (const Text& sub : subfolders_) {
    std::wstring item = ToWide(Indented(ancestors_.size(), chooser::LastName(sub)));
    SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  if (!ancestors_.empty()) SendMessageW(list_, LB_SETCURSEL, ancestors_.size() - 1, 0);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void DirList::EnterItem(int item) {
  if (item < 0) return;
  auto index = static_cast<std::size_t>(item);
  Text target;
  if (index < ancestors_.size())
    target = ancestors_[index];
  else if (index - ancestors_.size() < subfolders_.size())
    target = subfolders_[index - ancestors_.size()];
  else
    return;
  // A folder that has gone away since it was listed leaves the list where it is.
  SetPath(target);
}

LRESULT DirList::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kListId && HIWORD(wp) == LBN_DBLCLK)
        EnterItem(static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)));
      return 0;
    case WM_SIZE:
      if (list_) MoveWindow(list_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_SETFONT:
    case WM_GETFONT:
      return list_ ? SendMessageW(list_, msg, wp, lp) : 0;
    case WM_SETFOCUS:
      if (list_) SetFocus(list_);
      return 0;
    case WM_NCDESTROY:
      list_ = nullptr;
      break;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

}  // namespace pd::search::chooser
