#pragma once
// Finding the system information tool through the registry and starting it.
#include <windows.h>

#include <functional>

#include "common/handle_win.h"
#include "common/text.h"
#include "windows/sys_info.h"

namespace pd {

// Reads the value SubKeyRef of the key KeyName under KeyRoot, opening the key for reading
// only. True when the value was read: a string (REG_SZ) sets KeyVal to its text, a 32-bit
// number (REG_DWORD) to its decimal text, any other type leaves KeyVal as it was. False,
// with KeyVal empty, when the key or the value can't be read or its data takes more than
// 1024 characters (a string: 1023 and its NUL).
bool GetKeyValue(HKEY KeyRoot, TextView KeyName, TextView SubKeyRef, Text& KeyVal);

// Starts a program (common/process_win.h) and tells whether it started; tests put one of
// their own in.
using ProgramLauncher = std::function<bool(const ProgramCommand&)>;
bool LaunchProgram(const ProgramCommand& command);

// Starts the system information tool: the command of HKLM "SOFTWARE\Microsoft\Shared
// Tools\MSINFO" "PATH", else "MSINFO32.EXE" in the folder of HKLM "SOFTWARE\Microsoft\Shared
// Tools Location" "MSINFO" when it is an ordinary file there. When neither works it shows
// "現時点ではｼｽﾃﾑ情報を使用できません" (owner: the window the box belongs to).
void StartSysInfo(HWND owner, const ProgramLauncher& launch = LaunchProgram);

}  // namespace pd
