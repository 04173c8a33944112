#pragma once
// Command identifiers of Form1's menu.
#define IDM_TARGET_CLZ 1000
#define IDM_TARGET_CLIP 1001
#define IDM_TARGET_FIRST 1010 /* IDM_TARGET(0) .. IDM_TARGET(10) = 1010 .. 1020 */
#define IDM_EDT 1030
#define IDM_WINDOW 1031
#define IDM_EXIT 1032
#define IDM_HELP_VER 1033
#define IDM_SETTINGS 1034
