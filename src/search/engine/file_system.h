#pragma once
// What the folder walks and the search run need of the file system, so that the walk
// order and the run are portable and testable. SystemFileSystem() is the platform's.
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/text.h"
#include "search/engine/byte_source.h"

namespace pd::search::engine {

// The identity of a folder: the same folder reached by two paths (through a junction,
// a symbolic link or a mount point) has the same identity. The file part has 128 bits,
// as ReFS numbers its files; file systems with 64-bit numbers leave fileHigh 0.
struct FolderId {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;      // low 64 bits of the file's number
  std::uint64_t fileHigh = 0;  // high 64 bits
  friend bool operator==(const FolderId&, const FolderId&) = default;
  friend auto operator<=>(const FolderId&, const FolderId&) = default;
};

struct FolderListing {
  std::vector<Text> folders;  // names of the entries that are folders (links to folders too)
  std::vector<Text> files;    // names of all other entries
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The separator the walk puts between a folder and a name.
  virtual char16_t Separator() const = 0;
  // Lists a folder, without "." and ".."; false when the folder can't be listed.
  virtual bool List(const Text& folder, FolderListing& out) = 0;
  // The folder's identity; false when it can't be had.
  virtual bool Identify(const Text& folder, FolderId& out) = 0;
  // Opens a file for reading, shared with every other reader and writer; null when it
  // can't be opened (missing, locked, a folder, not a regular file).
  virtual std::unique_ptr<ByteSource> Open(const Text& file) = 0;
};

FileSystem& SystemFileSystem();

}  // namespace pd::search::engine
