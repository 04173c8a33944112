#pragma once
// Windows layer: a folder's identity from what the system tells of it, by a handle of the
// folder or in its parent's listing.
#include <windows.h>

#include <span>

#include "search/engine/file_system.h"

namespace pd::search::engine {

// The identity from the 128-bit file ID; false when the ID is zero (none given), which
// leaves the folder unknown.
bool FolderIdFromFileIdInfo(const FILE_ID_INFO& info, FolderId& out);
// The same from the older 64-bit file index, for file systems without the 128-bit ID.
bool FolderIdFromHandleInfo(const BY_HANDLE_FILE_INFORMATION& info, FolderId& out);

// A listed entry's file number, 128-bit or 64-bit as the listing gives it, laid out as
// FolderIdFromFileIdInfo lays out an identity; zero when none is given (zero or all ones).
FileNumber FileNumberFromListing(const FILE_ID_128& id);
FileNumber FileNumberFromListing(const LARGE_INTEGER& id);
// The number a listed entry is given for its identity: its listed number when it is a
// plain folder (neither a link nor a mount point, whose identity is its target's) and not
// the root of one of `driveRoots` (under Wine another drive's volume); else none.
FileNumber NumberForIdentity(DWORD attributes, FileNumber listed,
                             std::span<const FileNumber> driveRoots);

}  // namespace pd::search::engine
