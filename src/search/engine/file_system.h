#pragma once
// What the folder walks and the search run need of the file system, so that the walk
// order and the run are portable and testable. SystemFileSystem() is the platform's.
#include <algorithm>
#include <compare>
#include <cstddef>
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

// The file part of a folder's identity, as a listing gives it (the volume is the listed
// folder's); zero: not given.
struct FileNumber {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool Known() const { return low != 0 || high != 0; }
  friend bool operator==(const FileNumber&, const FileNumber&) = default;
};

struct FolderListing {
  std::vector<Text> folders;  // names of the entries that are folders (links to folders too)
  std::vector<Text> files;    // names of all other entries
};

// Names packed one after the other in a single buffer, each known by where it begins and
// its length: a list costs two allocations however many names it holds, and cleared it
// keeps both, so a list reused for listing after listing stops allocating once it has
// grown to the folders it lists. Each name also keeps the place it was added at, so that
// what was listed beside it can still be found once the names are sorted.
class NameList {
 public:
  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  TextView operator[](std::size_t i) const {
    return TextView(units_.data() + spans_[i].begin, spans_[i].size);
  }
  // Where name i was added: 0 for the first one added.
  std::size_t AddedAt(std::size_t i) const { return spans_[i].added; }
  void push_back(TextView name) {
    const std::size_t begin = units_.size();
    units_.append(name);  // first: a span that can't be had then leaves only spare units
    spans_.push_back(Span{begin, name.size(), spans_.size()});
  }
  void clear() {
    spans_.clear();
    units_.clear();
  }
  // The units the buffer holds room for, kept by clear().
  std::size_t UnitCapacity() const { return units_.capacity(); }
  // Puts the names in the order of `less` on two views (only the spans move).
  template <class Less>
  void Sort(Less less);

 private:
  struct Span {
    std::size_t begin;
    std::size_t size;
    std::size_t added;
  };
  std::vector<Span> spans_;
  Text units_;
};

template <class Less>
void NameList::Sort(Less less) {
  const char16_t* units = units_.data();
  std::sort(spans_.begin(), spans_.end(), [units, &less](const Span& a, const Span& b) {
    return less(TextView(units + a.begin, a.size), TextView(units + b.begin, b.size));
  });
}

// A listing as the walk takes it: the same entries as FolderListing, packed, and what the
// listing tells of the folders' identities, where the file system's listing tells it
// (else both are left empty): `self` the listed folder's own file number (as its "."
// entry gives it), and `folderNumbers[k]` that of the k-th folder added to `folders`,
// for a plain folder on the listed folder's volume; zero for a folder whose identity the
// listing can't vouch for (a link or a mount point: its identity is its target's).
struct PackedListing {
  NameList folders;
  NameList files;
  FileNumber self;
  std::vector<FileNumber> folderNumbers;
  void clear() {
    folders.clear();
    files.clear();
    self = {};
    folderNumbers.clear();
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The separator the walk puts between a folder and a name.
  virtual char16_t Separator() const = 0;
  // Lists a folder, without "." and ".."; false when the folder can't be listed.
  virtual bool List(const Text& folder, FolderListing& out) = 0;
  // The same listing, packed; what the walk calls. By default made from List; the
  // system's file systems list into it directly.
  virtual bool ListPacked(const Text& folder, PackedListing& out);
  // The folder's identity; false when it can't be had.
  virtual bool Identify(const Text& folder, FolderId& out) = 0;
  // ListPacked and Identify of one folder together (`known`: whether `id` could be had);
  // the result is ListPacked's. By default the two calls; the system's file systems open
  // the folder once for both.
  virtual bool ListIdentified(const Text& folder, PackedListing& out, FolderId& id, bool& known);
  // Opens a file for reading, shared with every other reader and writer; null when it
  // can't be opened (missing, locked, a folder, not a regular file).
  virtual std::unique_ptr<ByteSource> Open(const Text& file) = 0;

 protected:
  // List made from ListPacked, for a file system that lists packed.
  bool ListUnpacked(const Text& folder, FolderListing& out);
};

FileSystem& SystemFileSystem();

}  // namespace pd::search::engine
