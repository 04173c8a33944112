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
  // Adds the missing folders from the top down (no recursion: trees may be deep).
  std::vector<Text> missing;
  for (Text p = path; !p.empty() && !folders_.count(p); p = Parent(p)) missing.push_back(p);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    folders_[*it] = Folder{nextId_++, {}};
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

bool MemoryFileSystem::List(const Text& folder, FolderListing& out) {
  out.folders.clear();
  out.files.clear();
  Folder* f = Find(folder);
  if (!f) return false;
  for (auto& [name, isFolder] : f->entries) (isFolder ? out.folders : out.files).push_back(name);
  return true;
}

bool MemoryFileSystem::Identify(const Text& folder, FolderId& out) {
  Folder* f = Find(folder);
  if (!f) return false;
  out = FolderId{1, f->id};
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
