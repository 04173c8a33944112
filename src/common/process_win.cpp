/*
 * Starts a program through CreateProcessW and gives the caller its process handle, or an empty one
 * on failure.
 */
#include "common/process_win.h"

#include <windows.h>

#include <string>

#include "common/wide_win.h"

namespace pd {

UniqueHandle StartProcess(TextView program, TextView commandLine) {
  if (program.empty()) return UniqueHandle();
  std::wstring path = ToWide(program);
  std::wstring line = ToWide(commandLine);  // CreateProcessW may write to it
  STARTUPINFOW startup{sizeof startup};
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // The new program inherits no handles, but gets this program's environment and current folder.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return UniqueHandle();
  // Only the process handle is handed out, so this one is held just until the return.
  UniqueHandle thread(process.hThread);
  AllowSetForegroundWindow(process.dwProcessId);  // its window is to take the focus
  return UniqueHandle(process.hProcess);
}

}  // namespace pd
