#pragma once
// The two enumerations of a search run, as sequences of file paths in scan order.
//
// SearchFolder: the folder's own files; names beginning with "." and folders are skipped.
// WalkFolderTree: depth first, post-order. Of every folder the subfolders are visited
// from the last listed to the first, each with its whole subtree, and the folder's own
// files (as SearchFolder gives them) come after all its subfolders; the top folder's own
// files come last. Subfolders are entered whatever their name. A folder that can't be
// listed is passed over; a folder whose identity was already visited (a link back into
// the tree, or a second link to one folder) is not walked again. The walk keeps its own
// stack, so the depth of the tree is not limited by the thread's stack.
//
// Listing order: names are sorted by their upper-case units, then by their units, so
// the order is the same on every file system (NTFS lists close to this order too).
//
// A path is the folder path, the separator and the name; a folder path that ends in a
// separator already (the root of a drive, "C:\") gets none added.
//
// The file mask (file_mask.h) sifts the names of each listing as it is listed, with their
// place below the top folder: a folder it leaves out is never entered, listed or asked
// for its identity, and a file it does not take is never given to the visitor; the order
// of the rest is the same. The default mask takes everything and costs nothing.
#include <functional>

#include "common/text.h"
#include "search/engine/file_mask.h"
#include "search/engine/file_system.h"

namespace pd::search::engine {

// Gets each file's path, which lives only until the call returns (the walk makes the
// next path in the same buffer); returns false to end the enumeration.
using FileVisitor = std::function<bool(const Text& path)>;
// Asked before each folder is listed, also from the listing threads (so quick and
// thread-safe); true ends the enumeration. A tree of empty folders gives the visitor
// nothing to answer, so the walk asks this itself.
using WalkStop = std::function<bool()>;

// The separators of the walk's paths: the file system's own, and "/" (Windows takes it too).
Text WalkSeparators(char16_t separator);
// The common path rules (common/paths.h) with those separators.
Text JoinPath(TextView folder, TextView name, char16_t separator);
// The folder as the walk reads it back: without a final separator, except at a root.
Text WalkTopPath(TextView folder, char16_t separator);

// Both return false when the visitor or the stop ended the enumeration. A listing that
// throws (no memory) is passed on to the caller.
bool SearchFolder(FileSystem& fs, const Text& folder, const FileVisitor& visit,
                  const WalkStop& stop = {}, const FileMask& mask = FileMask());
// listers: threads that list folders ahead of the walk (0: the walk lists alone). The
// order is the same either way: the walk only takes listings from them, and decides
// itself, in its own order, which folders it walks. They go as far ahead as a bounded
// number of listed names not yet walked allows. When a listing thread can't be made,
// those made are ended and std::system_error is passed on.
bool WalkFolderTree(FileSystem& fs, const Text& top, const FileVisitor& visit,
                    unsigned listers = 0, const WalkStop& stop = {},
                    const FileMask& mask = FileMask());

// The listing order above; exposed for the tests.
void SortNames(std::vector<Text>& names);
void SortNames(NameList& names);

}  // namespace pd::search::engine
