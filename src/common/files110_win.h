#pragma once
// Helpers over the system's file, path and shell services. Each keeps nothing between
// calls, shows nothing, and reports failure only in its result.
#include <windows.h>

#include "common/text.h"

namespace pd {

// Length of the buffer that a system call writes a path into; the result is the text
// before the first NUL, the empty text when the call wrote nothing.
inline constexpr DWORD kFixedApiBufferLength = 516;

// The system temporary folder, ending in "\".
Text TempFolderPath();
// The short (8.3) form of an existing path, or the empty text.
Text ShortPathOf(TextView path);

// One enumeration: FileFindFirst; while the handle is not INVALID_HANDLE_VALUE (-1), read
// the record, FileFindNext until it gives 0; then FileFindClose (which ignores -1).
HANDLE FileFindFirst(TextView pattern, WIN32_FIND_DATAW& record);
BOOL FileFindNext(HANDLE search, WIN32_FIND_DATAW& record);
BOOL FileFindClose(HANDLE search);
// The entry's bare name from a find record.
Text FindRecordName(const WIN32_FIND_DATAW& record);

// The path of a shell special folder (a CSIDL value), or the empty text.
Text SpecialFolderPath(int csidl);

// The program's own folder, ending in "\".
Text ProgramFolderPath();

}  // namespace pd
