#pragma once
// A file system held in memory, for the walk-order and search-run tests: folders list
// their entries in the order they were added, as a file system that does not sort would.
// Its listings can also give file numbers, rightly or in the ways a file system can get
// them wrong, and it counts how often it is asked for an identity and keeps the paths it
// was asked to list.
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "search/engine/file_system.h"

namespace pd::search::engine::test {

// What the listings tell of numbers.
enum class ListedNumbers {
  kNone,            // nothing, as the default ListPacked
  kRight,           // the listed folder's own and its plain subfolders' (not links')
  kNoOwn,           // its subfolders' only, as a drive's root, which has no "." entry
  kOtherThanIds,    // numbers of their own, none of them what Identify gives
  kOneForAll,       // one number for every folder
};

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
  // Gives the folder at `path` (made if missing) another identity, as if it had been
  // removed and made again, or to put it on another volume.
  void Renumber(const Text& path, std::uint64_t volume, std::uint64_t number);
  void SetListedNumbers(ListedNumbers numbers) { numbers_ = numbers; }
  std::atomic<int> identifies{0};
  // The paths List was asked for, in the order asked (several threads may list).
  std::vector<Text> Listed() const;

  bool List(const Text& folder, FolderListing& out) override;
  // List's entries (so that a test's List is taken), with the numbers set.
  bool ListPacked(const Text& folder, PackedListing& out) override;
  bool Identify(const Text& folder, FolderId& out) override;
  std::unique_ptr<ByteSource> Open(const Text& file) override;

 private:
  struct Folder {
    std::uint64_t id;
    std::vector<std::pair<Text, bool>> entries;  // name, is folder
    std::uint64_t volume = 1;
  };
  FileNumber Listed(const Folder& f) const;
  Text Resolve(const Text& path) const;
  Folder* Find(const Text& path);
  std::unordered_map<Text, Folder> folders_;
  std::map<Text, Text> links_;
  std::map<Text, std::string> files_;
  std::map<Text, bool> locked_;
  std::uint64_t nextId_ = 1;
  ListedNumbers numbers_ = ListedNumbers::kNone;
  mutable std::mutex listedMu_;
  std::vector<Text> listed_;
};

}  // namespace pd::search::engine::test
