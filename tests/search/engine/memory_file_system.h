#pragma once
// A file system held in memory, for the walk-order and search-run tests: folders list
// their entries in the order they were added, as a file system that does not sort would.
#include <map>
#include <unordered_map>
#include <memory>
#include <string>

#include "search/engine/file_system.h"

namespace pd::search::engine::test {

class MemoryFileSystem : public FileSystem {
 public:
  char16_t Separator() const override { return u'\\'; }
  // Adds a file (and the folders on its way); paths use "\".
  void AddFile(const Text& path, std::string bytes);
  void AddFolder(const Text& path);
  // Makes `link` a folder entry that leads to the folder `target` (same identity).
  void AddLink(const Text& link, const Text& target);
  // Files that can't be opened (as if locked).
  void Lock(const Text& path) { locked_[path] = true; }

  bool List(const Text& folder, FolderListing& out) override;
  bool Identify(const Text& folder, FolderId& out) override;
  std::unique_ptr<ByteSource> Open(const Text& file) override;

 private:
  struct Folder {
    std::uint64_t id;
    std::vector<std::pair<Text, bool>> entries;  // name, is folder
  };
  Text Resolve(const Text& path) const;
  Folder* Find(const Text& path);
  std::unordered_map<Text, Folder> folders_;
  std::map<Text, Text> links_;
  std::map<Text, std::string> files_;
  std::map<Text, bool> locked_;
  std::uint64_t nextId_ = 1;
};

}  // namespace pd::search::engine::test
