#include "search/folder_walk.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "search/case_table.h"

namespace pd::search {

namespace {

bool IsSeparator(char16_t c, char16_t separator) { return c == separator || c == u'/'; }

void OwnFiles(const Text& folder, std::vector<Text>& names, char16_t sep, std::vector<Text>& out) {
  out.clear();
  for (auto& name : names)
    if (!name.empty() && name[0] != u'.') out.push_back(JoinPath(folder, name, sep));
}

}  // namespace

void SortNames(std::vector<Text>& names) {
  const auto& up = SystemUpperTable().upper;
  std::sort(names.begin(), names.end(), [&up](const Text& a, const Text& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      char16_t x = up[a[i]], y = up[b[i]];
      if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  });
}

Text JoinPath(TextView folder, TextView name, char16_t separator) {
  Text out(folder);
  if (out.empty() || !IsSeparator(out.back(), separator)) out.push_back(separator);
  out.append(name);
  return out;
}

Text WalkTopPath(TextView folder, char16_t separator) {
  Text out(folder);
  auto isRoot = [&](const Text& t) {
    if (t.size() == 1) return true;                             // "/" or "\"
    if (t.size() == 3 && t[1] == u':') return true;             // "C:\"
    return false;
  };
  while (out.size() > 1 && IsSeparator(out.back(), separator) && !isRoot(out)) out.pop_back();
  return out;
}

bool SearchFolder(FileSystem& fs, const Text& folder, const FileVisitor& visit) {
  FolderListing listing;
  if (!fs.List(folder, listing)) return true;
  SortNames(listing.files);
  std::vector<Text> paths;
  OwnFiles(folder, listing.files, fs.Separator(), paths);
  for (const auto& p : paths)
    if (!visit(p)) return false;
  return true;
}

bool WalkFolderTree(FileSystem& fs, const Text& top, const FileVisitor& visit) {
  const char16_t sep = fs.Separator();
  struct Frame {
    Text path;
    std::vector<Text> subfolders;
    std::vector<Text> files;
    std::size_t next;  // subfolders [0, next) are still to be visited, last first
  };
  std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
  std::vector<Frame> stack;
  auto enter = [&](Text path) {
    FolderId id;
    bool known = fs.Identify(path, id);
    if (known && visited.count({id.volume, id.file})) return;
    FolderListing listing;
    if (!fs.List(path, listing)) return;
    if (known) visited.insert({id.volume, id.file});
    SortNames(listing.folders);
    SortNames(listing.files);
    Frame f;
    f.path = std::move(path);
    f.subfolders = std::move(listing.folders);
    f.files = std::move(listing.files);
    f.next = f.subfolders.size();
    stack.push_back(std::move(f));
  };
  enter(top);
  std::vector<Text> paths;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next > 0) {
      --f.next;
      Text child = JoinPath(f.path, f.subfolders[f.next], sep);
      enter(std::move(child));  // may grow the stack: f is not used after this
      continue;
    }
    OwnFiles(f.path, f.files, sep, paths);
    stack.pop_back();
    for (const auto& p : paths)
      if (!visit(p)) return false;
  }
  return true;
}

}  // namespace pd::search
