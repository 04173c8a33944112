#include "search/engine/folder_walk.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "search/engine/case_table.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine {

namespace {

void OwnFiles(const Text& folder, std::vector<Text>& names, TextView seps, std::vector<Text>& out) {
  out.clear();
  for (auto& name : names)
    if (!name.empty() && name[0] != u'.') out.push_back(pd::JoinPath(folder, name, seps));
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

Text WalkSeparators(char16_t separator) { return {separator, u'/'}; }

Text JoinPath(TextView folder, TextView name, char16_t separator) {
  return pd::JoinPath(folder, name, WalkSeparators(separator));
}

Text WalkTopPath(TextView folder, char16_t separator) {
  return WithoutFinalSeparator(folder, WalkSeparators(separator));
}

bool SearchFolder(FileSystem& fs, const Text& folder, const FileVisitor& visit,
                  const WalkStop& stop) {
  if (stop && stop()) return false;
  FolderListing listing;
  if (!fs.List(folder, listing)) return true;
  SortNames(listing.files);
  std::vector<Text> paths;
  OwnFiles(folder, listing.files, WalkSeparators(fs.Separator()), paths);
  for (const auto& p : paths)
    if (!visit(p)) return false;
  return true;
}

namespace {

// One folder's listing and identity, as the walk needs them.
struct FolderInfo {
  bool listed = false;
  bool known = false;
  FolderId id;
  FolderListing listing;
};

FolderInfo ReadFolder(FileSystem& fs, const Text& path) {
  FolderInfo info;
  info.known = fs.Identify(path, info.id);
  info.listed = fs.List(path, info.listing);
  if (info.listed) {
    SortNames(info.listing.folders);
    SortNames(info.listing.files);
  }
  return info;
}

// Lists folders ahead of the walk on a few threads. The walk asks for the subfolders of
// each folder it enters to be read ahead (the last one first, as the walk goes), and
// takes each listing when it gets there; a listing that no thread has begun yet it reads
// itself. At most kAhead listings are held.
class Prefetcher {
 public:
  Prefetcher(FileSystem& fs, unsigned threads, const WalkStop& walkStop)
      : fs_(fs), walkStop_(walkStop) {
    try {
      for (unsigned i = 0; i < threads; ++i) threads_.push_back(StartThread([this] { Work(); }));
    } catch (...) {
      End();  // a joinable thread must not outlive its object
      throw;
    }
  }
  ~Prefetcher() { End(); }

  void Ask(const Text& folder, const std::vector<Text>& names, TextView seps) {
    std::lock_guard lock(mu_);
    for (const auto& name : names) {
      if (entries_.size() >= kAhead) break;
      Text path = pd::JoinPath(folder, name, seps);
      auto [it, added] = entries_.try_emplace(path);
      if (added) {
        it->second = std::make_shared<Entry>();
        todo_.push_back(path);
      }
    }
    wake_.notify_all();
  }

  FolderInfo Take(const Text& path) {
    std::unique_lock lock(mu_);
    auto it = entries_.find(path);
    if (it == entries_.end() || it->second->state == State::Queued) {
      if (it != entries_.end()) entries_.erase(it);  // its queued task finds it gone
      lock.unlock();
      return ReadFolder(fs_, path);
    }
    std::shared_ptr<Entry> e = it->second;
    done_.wait(lock, [&] { return e->state == State::Ready; });
    entries_.erase(path);
    if (e->error) std::rethrow_exception(e->error);  // as if the walk had listed it
    return std::move(e->info);
  }

 private:
  static constexpr std::size_t kAhead = 512;
  enum class State { Queued, Running, Ready };
  struct Entry {
    State state = State::Queued;
    FolderInfo info;
    std::exception_ptr error;
  };

  void End() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Work() {
    std::unique_lock lock(mu_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !todo_.empty(); });
      if (stop_ || (walkStop_ && walkStop_())) return;  // a stopped walk takes no more
      Text path = std::move(todo_.back());  // last asked, first read: the walk's order
      todo_.pop_back();
      auto it = entries_.find(path);
      if (it == entries_.end() || it->second->state != State::Queued) continue;
      std::shared_ptr<Entry> e = it->second;
      e->state = State::Running;
      lock.unlock();
      FolderInfo info;
      std::exception_ptr error;
      try {
        info = ReadFolder(fs_, path);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      e->info = std::move(info);
      e->error = std::move(error);
      e->state = State::Ready;
      done_.notify_all();
    }
  }

  FileSystem& fs_;
  const WalkStop& walkStop_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::map<Text, std::shared_ptr<Entry>> entries_;
  std::vector<Text> todo_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

bool WalkFolderTree(FileSystem& fs, const Text& top, const FileVisitor& visit, unsigned listers,
                    const WalkStop& stop) {
  const Text seps = WalkSeparators(fs.Separator());
  struct Frame {
    Text path;
    std::vector<Text> subfolders;
    std::vector<Text> files;
    std::size_t next;  // subfolders [0, next) are still to be visited, last first
  };
  std::unique_ptr<Prefetcher> ahead;
  if (listers) ahead = std::make_unique<Prefetcher>(fs, listers, stop);
  std::set<FolderId> visited;
  std::vector<Frame> stack;
  // False when the walk is to stop: it looks before every folder it lists.
  auto enter = [&](Text path) {
    if (stop && stop()) return false;
    FolderInfo info = ahead ? ahead->Take(path) : ReadFolder(fs, path);
    if (info.known && visited.count(info.id)) return true;
    if (!info.listed) return true;
    if (info.known) visited.insert(info.id);
    if (ahead) ahead->Ask(path, info.listing.folders, seps);
    Frame f;
    f.path = std::move(path);
    f.subfolders = std::move(info.listing.folders);
    f.files = std::move(info.listing.files);
    f.next = f.subfolders.size();
    stack.push_back(std::move(f));
    return true;
  };
  if (!enter(top)) return false;
  std::vector<Text> paths;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next > 0) {
      --f.next;
      Text child = pd::JoinPath(f.path, f.subfolders[f.next], seps);
      // May grow the stack: f is not used after this.
      if (!enter(std::move(child))) return false;
      continue;
    }
    OwnFiles(f.path, f.files, seps, paths);
    stack.pop_back();
    for (const auto& p : paths)
      if (!visit(p)) return false;
  }
  return true;
}

}  // namespace pd::search::engine
