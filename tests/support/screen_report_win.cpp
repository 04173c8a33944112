/*
 * Turns the state of the desktop into plain text for a test's failure message. ScreenReport walks
 * the top-level windows once and gives each one it lists a line made by DescribeWindow, which also
 * words the foreground window and the one under the cursor. Every value is asked for separately
 * while programs go on running, so two lines of one report can disagree.
 */
#include "support/screen_report_win.h"

#include <cstdio>
#include <vector>

#include "common/wide_win.h"
#include "support/window_text.h"

namespace pd::test {

namespace {

std::string Utf8(const std::wstring& w) { return ToUtf8(AsText(w)); }

std::string ClassOf(HWND window) {
  wchar_t cls[128] = {};
  GetClassNameW(window, cls, 128);
  return Utf8(cls);
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> all;
  // The lambda captures nothing, so it converts to the plain callback EnumWindows wants; the
  // vector travels through the LPARAM instead.
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

DWORD ProcessOf(HWND window) {
  // Stays 0 for a window that has gone meanwhile, and ScreenReport's process filter then drops it.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

}  // namespace

std::string DescribeWindow(HWND window) {
  if (!window) return "(none)";
  if (!IsWindow(window)) return "(a window that is gone)";
  char handle[32];
  std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(window));
  std::string text = std::string(handle) + " " + ClassOf(window) + " \"" +
                     Utf8(TitleOf(window)) + "\" pid " + std::to_string(ProcessOf(window));
  text += IsWindowVisible(window) ? ", visible" : ", hidden";
  if (!IsWindowEnabled(window)) text += ", disabled";
  if (HWND owner = GetWindow(window, GW_OWNER)) {
    std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(owner));
    text += std::string(", owned by ") + handle;
  }
  return text;
}

std::string ScreenReport(DWORD otherPid) {
  const DWORD self = GetCurrentProcessId();
  std::string report = "what the screen showed:\n";
  int hidden = 0;
  std::string menus;
  for (HWND w : TopLevelWindows()) {
    DWORD pid = ProcessOf(w);
    // "#32768" is the system's class for popup menus. They are gathered before the process filter,
    // so another program's open menu is named too.
    const bool menu = ClassOf(w) == "#32768" && IsWindowVisible(w);
    if (menu) menus += "  " + DescribeWindow(w) + "\n";
    if (pid != self && (otherPid == 0 || pid != otherPid)) continue;
    // Hidden windows of a process are many (its own helpers, Wine's); only counted.
    if (!IsWindowVisible(w)) {
      ++hidden;
      continue;
    }
    report += "  " + DescribeWindow(w) + "\n";
  }
  report += "  and " + std::to_string(hidden) + " hidden top-level windows\n";
  report += "foreground: " + DescribeWindow(GetForegroundWindow()) + "\n";
  report += "open menus:" + std::string(menus.empty() ? " none\n" : "\n" + menus);
  POINT cursor{};
  GetCursorPos(&cursor);
  report += "cursor at " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + " over " +
            DescribeWindow(WindowFromPoint(cursor)) + "\n";
  return report;
}

}  // namespace pd::test
