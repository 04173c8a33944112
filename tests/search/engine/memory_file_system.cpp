#include "search/engine/memory_file_system.h"

#include "search/engine/memory_byte_source.h"

namespace pd::search::engine::test {

namespace {
Text Parent(const Text& p) {
  auto at = p.rfind(u'\\');
  return at == Text::npos ? Text() : p.substr(0, at);
}
Text Name(const Text& p) {
  auto at = p.rfind(u'\\');
  return at == Text::npos ? p : p.substr(at + 1);
}
}  // namespace

void MemoryFileSystem::AddFolder(const Text& path) {
  // Adds the missing folders from the top down (no recursion: trees may be deep), each on
  // its parent's volume.
  std::vector<Text> missing;
  for (Text p = path; !p.empty() && !folders_.count(p); p = Parent(p)) missing.push_back(p);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    auto up = folders_.find(Parent(*it));
    folders_[*it] = Folder{nextId_++, {}, up == folders_.end() ? 1 : up->second.volume};
    Text parent = Parent(*it);
    if (!parent.empty()) folders_[parent].entries.push_back({Name(*it), true});
  }
}

void MemoryFileSystem::AddFile(const Text& path, std::string bytes) {
  Text parent = Parent(path);
  AddFolder(parent);
  if (!files_.count(path)) folders_[parent].entries.push_back({Name(path), false});
  files_[path] = std::move(bytes);
}

void MemoryFileSystem::AddLink(const Text& link, const Text& target) {
  Text parent = Parent(link);
  AddFolder(parent);
  folders_[parent].entries.push_back({Name(link), true});
  links_[link] = target;
}

// Follows links on the way, so "T\link\x" becomes "<target>\x".
Text MemoryFileSystem::Resolve(const Text& path) const {
  if (links_.empty()) return path;
  Text out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find(u'\\', i);
    if (j == Text::npos) j = path.size();
    Text part = path.substr(i, j - i);
    out = out.empty() ? part : out + u'\\' + part;
    auto l = links_.find(out);
    if (l != links_.end()) out = l->second;
    i = j + 1;
  }
  return out;
}

MemoryFileSystem::Folder* MemoryFileSystem::Find(const Text& path) {
  auto it = folders_.find(Resolve(path));
  return it == folders_.end() ? nullptr : &it->second;
}

std::vector<Text> MemoryFileSystem::Listed() const {
  std::lock_guard lock(listedMu_);
  return listed_;
}

bool MemoryFileSystem::List(const Text& folder, FolderListing& out) {
  {
    std::lock_guard lock(listedMu_);
    listed_.push_back(folder);
  }
  out.folders.clear();
  out.files.clear();
  Folder* f = Find(folder);
  if (!f) return false;
  for (auto& [name, isFolder] : f->entries) (isFolder ? out.folders : out.files).push_back(name);
  return true;
}

void MemoryFileSystem::Renumber(const Text& path, std::uint64_t volume, std::uint64_t number) {
  AddFolder(path);
  folders_[path].volume = volume;
  folders_[path].id = number;
}

FileNumber MemoryFileSystem::Listed(const Folder& f) const {
  switch (numbers_) {
    case ListedNumbers::kOtherThanIds: return FileNumber{f.id + 1000000, 0};
    case ListedNumbers::kOneForAll: return FileNumber{777777, 0};
    default: return FileNumber{f.id, 0};
  }
}

bool MemoryFileSystem::ListPacked(const Text& folder, PackedListing& out) {
  out.clear();
  FolderListing listing;
  if (!List(folder, listing)) return false;
  for (const auto& name : listing.folders) out.folders.push_back(name);
  for (const auto& name : listing.files) out.files.push_back(name);
  if (numbers_ == ListedNumbers::kNone) return true;
  const Folder* f = Find(folder);
  if (!f) return true;
  if (numbers_ != ListedNumbers::kNoOwn) out.self = Listed(*f);
  const Text real = Resolve(folder);
  for (const auto& name : listing.folders) {
    const Text path = real + u'\\' + name;
    auto sub = folders_.find(path);
    out.folderNumbers.push_back(links_.count(path) || sub == folders_.end() ? FileNumber{}
                                                                             : Listed(sub->second));
  }
  return true;
}

bool MemoryFileSystem::Identify(const Text& folder, FolderId& out) {
  ++identifies;
  Folder* f = Find(folder);
  if (!f) return false;
  out = FolderId{f->volume, f->id};
  return true;
}

std::unique_ptr<ByteSource> MemoryFileSystem::Open(const Text& file) {
  Text real = Resolve(file);
  if (locked_.count(real)) return nullptr;
  auto it = files_.find(real);
  if (it == files_.end()) return nullptr;
  return std::make_unique<MemoryByteSource>(it->second);
}

}  // namespace pd::search::engine::test
