#pragma once
// What the folder and drive lists read from the file system.
#include <optional>
#include <vector>

#include "common/text.h"

namespace pd::search::chooser {

// The full path of a folder named by text (relative texts and a bare "c:" resolve
// against the current folders), without a final "\" except at a root; nothing when
// the text is empty or the folder can't be listed.
std::optional<Text> ResolveListableFolder(TextView text);
// The names of a folder's subfolders, sorted without regard to case ("." and ".." left
// out, hidden ones included); nothing when the folder can't be listed.
std::optional<std::vector<Text>> ListSubfolders(TextView folder);

// One drive of the drive list: its letter (lower case) and what the list shows for it.
struct DriveEntry {
  char16_t letter;
  Text caption;  // "c: [VOLUME]", or "c:" when the volume has no name or can't be read
};
// The drives that are there now, in letter order.
std::vector<DriveEntry> ListDrives();

}  // namespace pd::search::chooser
