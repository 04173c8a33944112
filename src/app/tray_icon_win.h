#pragma once
// The program's icon in the notification area and its tip.
#include <windows.h>
#include <shellapi.h>

#include "common/text.h"

namespace pd {

// The notification-area record in its first form; its mouse events arrive at the owner
// as WM_MOUSEMOVE with the event's message number in lParam.
extern NOTIFYICONDATAW TrayIconData;
inline constexpr UINT kTrayCallbackMessage = WM_MOUSEMOVE;

// Fills TrayIconData for the owner and hands it to the shell with NIM_ADD or NIM_DELETE;
// gives the shell's answer.
BOOL SetTrayIcon(HWND owner, HICON icon, TextView tip, DWORD action);
// Gives the icon SetTrayIcon added a new tip (NIM_MODIFY); FALSE when there is no icon.
BOOL SetTrayTip(TextView tip);
// Shows a balloon over the icon SetTrayIcon added; FALSE when there is no icon.
BOOL ShowTrayBalloon(TextView title, TextView text);

}  // namespace pd
