#include "windows/sys_info_win.h"

#include <cstring>
#include <string>

#include "common/dialogs_win.h"
#include "common/process_win.h"
#include "common/wide_win.h"

namespace pd {

namespace {

constexpr wchar_t kUnavailable[] = L"現時点ではｼｽﾃﾑ情報を使用できません";
constexpr DWORD kValueChars = 1024;

bool IsOrdinaryFile(const Text& path) {
  DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

// Starts what a registry text names; false when it names nothing or it would not start.
bool TryStart(const Text& command, const ProgramLauncher& launch) {
  ProgramCommand program = ProgramCommandOf(command);
  if (program.path.empty()) return false;
  return launch(program);
}

}  // namespace

bool GetKeyValue(HKEY KeyRoot, TextView KeyName, TextView SubKeyRef, Text& KeyVal) {
  std::wstring keyName = ToWide(KeyName), valueName = ToWide(SubKeyRef);
  HKEY opened = nullptr;
  if (RegOpenKeyExW(KeyRoot, keyName.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    KeyVal.clear();
    return false;
  }
  UniqueHkey key(opened);
  wchar_t buffer[kValueChars] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
    KeyVal.clear();
    return false;
  }
  if (type == REG_SZ) {
    // Within the data's own size: a stored string need not end with its NUL.
    std::wstring_view data(buffer, size / sizeof(wchar_t));
    KeyVal = ToText(data.substr(0, data.find(L'\0')));
  } else if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    memcpy(&number, buffer, sizeof number);
    std::wstring digits = std::to_wstring(number);
    KeyVal = ToText(digits);
  }
  return true;
}

bool LaunchProgram(const ProgramCommand& command) {
  return static_cast<bool>(StartProcess(command.path, command.commandLine));
}

void StartSysInfo(HWND owner, const ProgramLauncher& launch) {
  try {
    Text command;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", u"PATH",
                    command)) {
      // A first place that names nothing usable ends the search: the second is not tried.
      if (TryStart(command, launch)) return;
    } else if (GetKeyValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shared Tools Location",
                           u"MSINFO", command)) {
      Text tool = SysInfoInFolder(command);
      if (IsOrdinaryFile(tool) && TryStart(tool, launch)) return;
    }
  } catch (...) {
    // Any failure ends in the message below.
  }
  ShowProgramMessage(owner, AsText(kUnavailable));
}

}  // namespace pd
