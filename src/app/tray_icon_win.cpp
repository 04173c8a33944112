#include "app/tray_icon_win.h"

#include <algorithm>
#include <iterator>

namespace pd {

NOTIFYICONDATAW TrayIconData{};

namespace {
// The tip, a NUL, then blanks to the field's end.
void WriteTip(TextView tip) {
  constexpr std::size_t kTipChars = 64;
  std::size_t n = std::min(tip.size(), kTipChars - 1);
  std::fill(std::begin(TrayIconData.szTip), std::begin(TrayIconData.szTip) + kTipChars, L' ');
  std::copy_n(tip.begin(), n, TrayIconData.szTip);
  TrayIconData.szTip[n] = L'\0';
}
}  // namespace

BOOL SetTrayIcon(HWND owner, HICON icon, TextView tip, DWORD action) {
  TrayIconData = NOTIFYICONDATAW{};
  WriteTip(tip);
  TrayIconData.hIcon = icon;
  TrayIconData.hWnd = owner;
  TrayIconData.uCallbackMessage = kTrayCallbackMessage;
  TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  TrayIconData.uID = 0;
  TrayIconData.cbSize = NOTIFYICONDATAW_V1_SIZE;
  return Shell_NotifyIconW(action, &TrayIconData);
}

BOOL ShowTrayBalloon(TextView title, TextView text) {
  if (!TrayIconData.hWnd) return FALSE;
  // A record of today's size for the balloon alone: the icon's own stays in its first form.
  NOTIFYICONDATAW balloon{};
  balloon.cbSize = sizeof balloon;
  balloon.hWnd = TrayIconData.hWnd;
  balloon.uID = TrayIconData.uID;
  balloon.uFlags = NIF_INFO;
  balloon.dwInfoFlags = NIIF_INFO;
  const std::size_t titleChars = std::min(title.size(), std::size(balloon.szInfoTitle) - 1);
  const std::size_t textChars = std::min(text.size(), std::size(balloon.szInfo) - 1);
  std::copy_n(title.begin(), titleChars, balloon.szInfoTitle);
  std::copy_n(text.begin(), textChars, balloon.szInfo);
  return Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

BOOL SetTrayTip(TextView tip) {
  if (!TrayIconData.hWnd) return FALSE;
  WriteTip(tip);
  return Shell_NotifyIconW(NIM_MODIFY, &TrayIconData);
}

}  // namespace pd
