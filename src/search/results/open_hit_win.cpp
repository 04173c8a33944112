#include "search/results/open_hit_win.h"

#include <windows.h>
#include <shlwapi.h>

#include <memory>

#include "common/command_line.h"
#include "common/process_win.h"
#include "common/wide_win.h"
#include "search/results/open_plan.h"
#include "search/results/webvisit_binding_win.h"

namespace pd::search::results {

namespace {
Text SystemFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
  return n && n <= MAX_PATH ? ToText(buf) + u"\\" : Text();
}
Text WindowsFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  UINT n = GetSystemWindowsDirectoryW(buf, MAX_PATH + 1);
  return n && n <= MAX_PATH ? ToText(buf) + u"\\" : Text();
}
}  // namespace

HitOpeners SystemHitOpeners() {
  auto webvisit = std::make_shared<WebvisitBinding>();
  return {SystemFolder() + u"notepad.exe", WindowsFolder() + u"explorer.exe",
          [webvisit](TextView path) { return webvisit->Open(path); }};
}

bool StartProgram(TextView program, TextView argument) {
  return static_cast<bool>(
      StartProcess(program, QuoteArgument(program) + u" " + QuoteArgument(argument)));
}

bool OpenTarget(TextView target, OpenMode mode, const HitOpeners& openers) {
  if (target.empty()) return false;
  switch (mode) {
    case OpenMode::Associated:
      return openers.associated && openers.associated(target);
    case OpenMode::Notepad:
      return StartProgram(openers.notepad, target);
    case OpenMode::Folder:
      return StartProgram(openers.explorer, target);
  }
  return false;
}

bool RunsWhenOpened(TextView path) {
  std::wstring wide = ToWide(path);
  const wchar_t* type = PathFindExtensionW(wide.c_str());
  if (*type && AssocIsDangerous(type)) return true;
  wchar_t pathext[1024] = {};
  DWORD n = GetEnvironmentVariableW(L"PATHEXT", pathext, 1024);
  return results::RunsWhenOpened(path, n < 1024 ? AsText(std::wstring_view(pathext, n)) : TextView());
}

}  // namespace pd::search::results
