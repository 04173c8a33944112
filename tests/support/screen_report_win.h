#pragma once
// What the screen showed, for a test that gave up waiting for something: the top-level
// windows of this process (and of another one, when named) with their class, title and
// state, the foreground window, the open menus and the cursor.
#include <windows.h>

#include <string>

namespace pd::test {

std::string ScreenReport(DWORD otherPid = 0);

// One window as the report names it: its class, title, process and state.
std::string DescribeWindow(HWND window);

}  // namespace pd::test
