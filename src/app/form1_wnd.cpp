#include "app/form1_wnd.h"

#include <commctrl.h>

#include "app/abort_search.h"
#include "app/menu_ids.h"
#include "app/popup_menu_win.h"
#include "app/tray_icon_win.h"
#include "app/tray_tip.h"
#include "common/clipboard_win.h"
#include "common/resource_ids.h"
#include "common/wide_win.h"
#include "textops/transforms.h"
#include "textops/wrap_win.h"

namespace pd {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.Form1";
constexpr int kTrayMenuPosition = 0;  // IDM_TSK in the menu bar
constexpr LPARAM kRightButtonUp = WM_RBUTTONUP;  // 517: what the shell reports in lParam
constexpr int kHotKeyId = 1;
// The menu waits for the hot key's Alt, Ctrl, Shift to be let go (a menu closes when Alt is
// released over it), looking every so often, and opens anyway after a while.
constexpr UINT_PTR kHotKeyTimer = 1;
constexpr UINT kHotKeyLookMs = 20;
constexpr DWORD kHotKeyWaitMs = 1000;

bool ModifiersDown() {
  for (int vk : {VK_MENU, VK_CONTROL, VK_SHIFT, VK_LWIN, VK_RWIN})
    if (GetAsyncKeyState(vk) < 0) return true;
  return false;
}

bool RegisterMenuKey(HWND owner, std::uint16_t hotKey) {
  const BYTE flags = HIBYTE(hotKey);
  UINT modifiers = MOD_NOREPEAT;
  if (flags & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
  if (flags & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
  if (flags & HOTKEYF_ALT) modifiers |= MOD_ALT;
  return RegisterHotKey(owner, kHotKeyId, modifiers, LOBYTE(hotKey)) != 0;
}

// A dialog or box of the program is up: the system's boxes and dialogs are of the dialog
// class, and a modal window of the program disables its owner (the hidden Form1 for the
// folder chooser). Hidden windows of the thread that are disabled by nature (its input
// method's) don't count.
bool ProgramDialogUp(HWND form1) {
  if (!IsWindowEnabled(form1)) return true;
  bool up = false;
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM found) -> BOOL {
    if (!IsWindowVisible(w)) return TRUE;
    wchar_t cls[8] = {};
    GetClassNameW(w, cls, 8);
    if (lstrcmpW(cls, L"#32770") == 0 || !IsWindowEnabled(w)) *reinterpret_cast<bool*>(found) = true;
    return !*reinterpret_cast<bool*>(found);
  }, reinterpret_cast<LPARAM>(&up));
  return up;
}

// The menu bar: one menu "task" holding every entry, top to bottom.
UniqueHmenu BuildMenuBar() {
  HMENU task = CreatePopupMenu();
  AppendMenuW(task, MF_STRING, IDM_TARGET_CLZ, L"このメニューを閉じる");
  AppendMenuW(task, MF_STRING | MF_GRAYED, IDM_TARGET_CLIP, L"");
  for (int i = 0; i < static_cast<int>(kTargetCount); ++i) {
    if (i == kHiddenTarget) continue;  // part of the array, never shown
    if (IsTargetSeparator(i))
      AppendMenuW(task, MF_SEPARATOR, IDM_TARGET_FIRST + i, nullptr);
    else
      AppendMenuW(task, MF_STRING, IDM_TARGET_FIRST + i, L"");
  }
  AppendMenuW(task, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(task, MF_STRING, IDM_EDT, L"簡易エディタ");
  AppendMenuW(task, MF_STRING, IDM_WINDOW, L"結果ウインドウ");
  AppendMenuW(task, MF_STRING, IDM_SETTINGS, L"設定(&T)...");
  AppendMenuW(task, MF_STRING, IDM_EXIT, L"終わる");
  AppendMenuW(task, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(task, MF_STRING, IDM_HELP_VER, L"バージョン情報");
  UniqueHmenu bar(CreateMenu());
  if (!bar || !AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(task), L"task"))
    DestroyMenu(task);  // the bar owns its submenu only once it holds it
  return bar;
}

void SetCaption(HMENU menu, UINT id, const Text& caption) {
  std::wstring text = ToWide(caption);
  MENUITEMINFOW info{sizeof info};
  info.fMask = MIIM_STRING;
  info.dwTypeData = text.data();
  SetMenuItemInfoW(menu, id, FALSE, &info);
}

HICON LoadProgramIcon(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PINDRAKE),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

Form1::Form1(Form1Commands commands) : commands_(std::move(commands)) {}

Form1::~Form1() = default;

bool Form1::Create() {
  ownedLarge_.reset(LoadProgramIcon(GetSystemMetrics(SM_CXICON)));
  ownedSmall_.reset(LoadProgramIcon(GetSystemMetrics(SM_CXSMICON)));
  largeIcon_ = ownedLarge_ ? ownedLarge_.get() : LoadIconW(nullptr, IDI_APPLICATION);
  smallIcon_ = ownedSmall_ ? ownedSmall_.get() : largeIcon_;
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
  ClassSpec cls{kClassName, largeIcon_, smallIcon_};
  cls.controls = false;  // hidden, only a menu bar: idling in the tray needs no comctl32
  // A hidden top-level window, not a message-only one: it must hear broadcasts.
  // The window owns the menu bar once it exists; until then the bar is ours to destroy.
  UniqueHmenu bar = BuildMenuBar();
  if (!WindowBase::Create(cls, L"Pindrake", WS_OVERLAPPEDWINDOW, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, bar.get()))
    return false;
  bar.release();
  return true;
}

void Form1::AddTrayIcon() { SetTrayIcon(hwnd(), smallIcon_, kTrayTip, NIM_ADD); }

void Form1::ShowSearchProgress(std::optional<std::size_t> entriesSoFar) {
  SetTrayTip(TrayTipFor(entriesSoFar));
}

void Form1::ShowNothingFound(TextView searchText) {
  ShowTrayBalloon(kTrayTip, NothingFoundNotice(searchText));
}

bool Form1::SetHotKey(std::uint16_t hotKey) {
  if (hotKey == hotKey_) return true;
  if (hotKey_) UnregisterHotKey(hwnd(), kHotKeyId);
  if (hotKey == 0 || RegisterMenuKey(hwnd(), hotKey)) {
    hotKey_ = hotKey;
    return true;
  }
  if (hotKey_) RegisterMenuKey(hwnd(), hotKey_);
  return false;
}

void Form1::OnHotKey() {
  if (ProgramDialogUp(hwnd())) return;
  hotKeyPressedAt_ = GetTickCount();
  SetTimer(hwnd(), kHotKeyTimer, kHotKeyLookMs, nullptr);
}

void Form1::OnHotKeyTimer() {
  if (ModifiersDown() && GetTickCount() - hotKeyPressedAt_ < kHotKeyWaitMs) return;
  KillTimer(hwnd(), kHotKeyTimer);
  if (!ProgramDialogUp(hwnd())) OnTrayRightButtonUp();
}

void Form1::AbandonSearchT() { AbortSearch = search::engine::kAbort; }

LRESULT Form1::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
    AddTrayIcon();
    return 0;
  }
  switch (msg) {
    case WM_MOUSEMOVE:
      // The tray icon's events: the shell's mouse message number stands where X would.
      if (static_cast<short>(LOWORD(lp)) == kRightButtonUp) OnTrayRightButtonUp();
      return 0;
    case WM_COMMAND: {
      UINT id = LOWORD(wp);
      if (id >= IDM_TARGET_FIRST && id < IDM_TARGET_FIRST + kTargetCount) {
        ChooseTarget(static_cast<int>(id - IDM_TARGET_FIRST));
      } else if (id == IDM_EDT) {
        if (commands_.showEditor) commands_.showEditor(*this);
      } else if (id == IDM_WINDOW) {
        if (commands_.showResults) commands_.showResults(*this);
      } else if (id == IDM_SETTINGS) {
        if (commands_.showSettings) commands_.showSettings(*this);
      } else if (id == IDM_HELP_VER) {
        if (commands_.showAbout) commands_.showAbout(*this);
      } else if (id == IDM_EXIT) {
        Exit();
      }
      return 0;
    }
    case WM_HOTKEY:
      if (wp == kHotKeyId) OnHotKey();
      return 0;
    case WM_TIMER:
      if (wp == kHotKeyTimer) OnHotKeyTimer();
      return 0;
    case WM_CLOSE:
      return 0;  // only the menu's exit ends the program
    default:
      return WindowBase::OnMessage(msg, wp, lp);
  }
}

void Form1::OnTrayRightButtonUp() {
  // A busy or empty clipboard gives the empty snapshot; the menu opens all the same.
  clipText_ = ReadClipboardText(hwnd()).value_or(Text());
  WriteCaptions();
  if (!PopupMenuAtCursor(hwnd(), kTrayMenuPosition)) PopupMenuAtCursor(hwnd(), kTrayMenuPosition);
}

void Form1::WriteCaptions() {
  captions_ = BuildMenuCaptions(clipText_);
  HMENU task = GetSubMenu(GetMenu(hwnd()), kTrayMenuPosition);
  SetCaption(task, IDM_TARGET_CLIP, captions_.header);
  for (int i = 0; i < static_cast<int>(kTargetCount); ++i)
    if (i != kHiddenTarget && !IsTargetSeparator(i))
      SetCaption(task, IDM_TARGET_FIRST + i, captions_.targets[i]);
}

void Form1::ChooseTarget(int index) {
  if (clipText_.empty()) return;
  Text result;
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
      if (commands_.search) commands_.search(*this, index);
      return;
    case 5: result = CollapseSpacesAndRemoveTabs(clipText_); break;
    case 6: result = RemoveLineBreaks(clipText_); break;
    case 7: result = WrapClipText(clipText_); break;
    case 8: result = QuoteWithMark(clipText_); break;
    case 10:
      if (commands_.save) commands_.save(*this);
      if (commands_.commandEnded) commands_.commandEnded(*this);
      return;
    default:
      return;
  }
  // Put back also when unchanged or empty; a busy clipboard keeps its old content.
  ReplaceClipboardText(hwnd(), result);
  if (commands_.commandEnded) commands_.commandEnded(*this);
}

void Form1::Exit() {
  SetTrayIcon(hwnd(), smallIcon_, kTrayTip, NIM_DELETE);
  // Ends at once: no window runs its closing handling.
  ExitProcess(0);
}

}  // namespace pd
