/*
 * Trims the menu's text in place, empties the scratch file, then wraps the trimmed text.
 */
#include "textops/wrap_win.h"

#include <windows.h>

#include "common/files110_win.h"
#include "common/handle_win.h"
#include "common/wide_win.h"
#include "textops/wrap.h"

namespace pd {

namespace {
void LeaveEmptyScratchFile() {
  Text folder = ProgramFolderPath();
  if (folder.empty()) return;
  std::wstring path = ToWide(folder) + L"LengthT.bin";
  // CREATE_ALWAYS truncates an existing file, so nothing need be written; the result is not
  // checked.
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}
}  // namespace

Text WrapClipText(Text& clipText) {
  // Trimmed first, so trailing spaces cannot fill further lines.
  clipText = TrimForWrap(clipText);
  LeaveEmptyScratchFile();
  return WrapAtBytes(clipText);
}

}  // namespace pd
