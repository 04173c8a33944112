#include "search/results/open_hit_win.h"

#include <windows.h>

#include <memory>

#include "common/command_line.h"
#include "common/paths.h"
#include "common/process_win.h"
#include "common/wide_win.h"
#include "search/engine/result_entry.h"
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

bool OpenHit(TextView entry, OpenMode mode, const HitOpeners& openers) {
  std::optional<Text> path = engine::HitPath(entry);
  if (!path) return false;
  switch (mode) {
    case OpenMode::Associated:
      return openers.associated && openers.associated(*path);
    case OpenMode::Notepad:
      return StartProgram(openers.notepad, *path);
    case OpenMode::Folder: {
      Text folder = FolderOfPath(*path);
      return !folder.empty() && StartProgram(openers.explorer, folder);
    }
  }
  return false;
}

}  // namespace pd::search::results
