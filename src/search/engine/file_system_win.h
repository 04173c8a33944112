#pragma once
// Windows layer: a folder's identity from what the system tells of it.
#include <windows.h>

#include "search/engine/file_system.h"

namespace pd::search::engine {

// The identity from the 128-bit file ID; false when the ID is zero (none given), which
// leaves the folder unknown.
bool FolderIdFromFileIdInfo(const FILE_ID_INFO& info, FolderId& out);
// The same from the older 64-bit file index, for file systems without the 128-bit ID.
bool FolderIdFromHandleInfo(const BY_HANDLE_FILE_INFORMATION& info, FolderId& out);

}  // namespace pd::search::engine
