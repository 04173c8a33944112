#include "search/engine/folder_walk.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "common/sync.h"
#include "search/engine/case_table.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine {

bool FileSystem::ListPacked(const Text& folder, PackedListing& out) {
  out.clear();
  FolderListing listing;
  if (!List(folder, listing)) return false;
  for (const auto& name : listing.folders) out.folders.push_back(name);
  for (const auto& name : listing.files) out.files.push_back(name);
  return true;
}

bool FileSystem::ListIdentified(const Text& folder, PackedListing& out, FolderId& id,
                                bool& known) {
  known = Identify(folder, id);
  return ListPacked(folder, out);
}

bool FileSystem::ListUnpacked(const Text& folder, FolderListing& out) {
  out.folders.clear();
  out.files.clear();
  PackedListing packed;
  if (!ListPacked(folder, packed)) return false;
  for (std::size_t i = 0; i < packed.folders.size(); ++i)
    out.folders.emplace_back(packed.folders[i]);
  for (std::size_t i = 0; i < packed.files.size(); ++i) out.files.emplace_back(packed.files[i]);
  return true;
}

namespace {

// The listing order: by upper-case units, then by units.
struct NameLess {
  const char16_t* up;
  bool operator()(TextView a, TextView b) const {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      char16_t x = up[a[i]], y = up[b[i]];
      if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  }
};

// Gives the visitor the folder's own files, each path made in `path` after the folder's
// own, which is what `path` holds again at the end.
template <class Names>
bool VisitOwnFiles(Text& path, const Names& names, TextView seps, const FileVisitor& visit) {
  const std::size_t folderSize = path.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    TextView name = names[i];
    if (name.empty() || name[0] == u'.') continue;
    path.resize(folderSize);
    AppendToPath(path, name, seps);
    if (!visit(path)) {
      path.resize(folderSize);
      return false;
    }
  }
  path.resize(folderSize);
  return true;
}

}  // namespace

void SortNames(std::vector<Text>& names) {
  std::sort(names.begin(), names.end(), NameLess{SystemUpperTable().upper});
}

void SortNames(NameList& names) { names.Sort(NameLess{SystemUpperTable().upper}); }

Text WalkSeparators(char16_t separator) { return {separator, u'/'}; }

Text JoinPath(TextView folder, TextView name, char16_t separator) {
  return pd::JoinPath(folder, name, WalkSeparators(separator));
}

Text WalkTopPath(TextView folder, char16_t separator) {
  return WithoutFinalSeparator(folder, WalkSeparators(separator));
}

namespace {

// The folder identities met so far: open addressing in one array that doubles when half
// full, so that a folder costs no allocation of its own (a tree set's node each).
class FolderIdSet {
 public:
  // False when the identity was in already.
  bool Insert(const FolderId& id) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[Find(slots_, id)];
    if (slot.used) return false;
    slot = Slot{id, true};
    ++size_;
    return true;
  }
  bool Contains(const FolderId& id) const {
    return !slots_.empty() && slots_[Find(slots_, id)].used;
  }

 private:
  struct Slot {
    FolderId id;
    bool used = false;
  };

  static std::size_t Hash(const FolderId& id) {
    std::uint64_t h =
        id.file ^ (id.volume * 0x9E3779B97F4A7C15u) ^ (id.fileHigh * 0xC2B2AE3D27D4EB4Fu);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
  // The slot of `id`, or the free one where it would go; the array has a free slot.
  static std::size_t Find(const std::vector<Slot>& slots, const FolderId& id) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = Hash(id) & mask;
    while (slots[i].used && !(slots[i].id == id)) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2);
    for (const Slot& s : slots_)
      if (s.used) bigger[Find(bigger, s.id)] = s;
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// Names of a kept listing: `count` of them from name `first`, name k ending at ends[k].
struct KeptNames {
  const std::size_t* ends;
  const char16_t* units;
  std::size_t first;
  std::size_t count;
  std::size_t size() const { return count; }
  TextView operator[](std::size_t i) const {
    std::size_t k = first + i;
    std::size_t begin = k ? ends[k - 1] : 0;
    return TextView(units + begin, ends[k] - begin);
  }
};

FileNumber NumberOf(const FolderId& id) { return FileNumber{id.file, id.fileHigh}; }

// The mask as the walk applies it, to paths below the top folder: they begin `start` units
// in (after the top folder and its separator).
struct MaskAt {
  const FileMask* mask = nullptr;  // null: it keeps every name
  std::size_t start = 0;
  MaskAt(const FileMask& m, const Text& top, TextView seps)
      : mask(m.TakesEveryFile() && !m.LeavesOutFolders() ? nullptr : &m),
        start(top.size() + (EndsInSeparator(top, seps) ? 0 : 1)) {}
  TextView Below(TextView path) const {
    return path.size() > start ? path.substr(start) : TextView();
  }
};

// What the mask keeps of a sorted listing, as the indexes of its names kept.
struct Kept {
  std::vector<std::size_t> folders;
  std::vector<std::size_t> files;
  // `folder`: the listed folder below the searched one.
  void Select(const FileMask& mask, TextView folder, const PackedListing& from) {
    folders.clear();
    files.clear();
    for (std::size_t i = 0; i < from.folders.size(); ++i)
      if (mask.TakesFolder(folder, from.folders[i])) folders.push_back(i);
    for (std::size_t i = 0; i < from.files.size(); ++i)
      if (mask.TakesFile(folder, from.files[i])) files.push_back(i);
  }
};

// A sorted listing as a node keeps it until the walk is done with the folder: the folders'
// numbers (when kept), the names' ends and units in one allocation of just their size. The
// file system lists into the thread's own PackedListing, which keeps its buffers for the
// next folder. With `kept`, only the names it selects.
class KeptListing {
 public:
  KeptListing() = default;
  // numbered: keep the numbers the listing gives its folders.
  KeptListing(const PackedListing& from, bool numbered, const Kept* kept = nullptr)
      : folders_(kept ? kept->folders.size() : from.folders.size()),
        files_(kept ? kept->files.size() : from.files.size()),
        numbered_(numbered && folders_ > 0 &&
                  from.folderNumbers.size() == from.folders.size()) {
    const std::size_t n = folders_ + files_;
    if (n == 0) return;
    auto folderAt = [&](std::size_t i) { return kept ? kept->folders[i] : i; };
    auto fileAt = [&](std::size_t i) { return kept ? kept->files[i] : i; };
    std::size_t units = 0;
    for (std::size_t i = 0; i < folders_; ++i) units += from.folders[folderAt(i)].size();
    for (std::size_t i = 0; i < files_; ++i) units += from.files[fileAt(i)].size();
    block_ = std::make_unique_for_overwrite<std::byte[]>(
        NumberBytes() + n * sizeof(std::size_t) + units * sizeof(char16_t));
    if (numbered_) {
      FileNumber* numbers = Numbers();
      for (std::size_t i = 0; i < folders_; ++i)
        numbers[i] = from.folderNumbers[from.folders.AddedAt(folderAt(i))];
    }
    std::size_t* ends = Ends();
    char16_t* to = Units();
    std::size_t at = 0, k = 0;
    auto copy = [&](const NameList& names, std::size_t count, auto indexAt) {
      for (std::size_t i = 0; i < count; ++i) {
        TextView name = names[indexAt(i)];
        std::copy(name.begin(), name.end(), to + at);
        at += name.size();
        ends[k++] = at;
      }
    };
    copy(from.folders, folders_, folderAt);
    copy(from.files, files_, fileAt);
  }

  std::size_t Names() const { return folders_ + files_; }
  KeptNames Folders() const { return {Ends(), Units(), 0, folders_}; }
  KeptNames Files() const { return {Ends(), Units(), folders_, files_}; }
  // The number of folder i of Folders(); zero when none is kept.
  FileNumber Number(std::size_t i) const { return numbered_ ? Numbers()[i] : FileNumber{}; }

 private:
  std::size_t NumberBytes() const { return numbered_ ? folders_ * sizeof(FileNumber) : 0; }
  FileNumber* Numbers() const { return reinterpret_cast<FileNumber*>(block_.get()); }
  std::size_t* Ends() const {
    return reinterpret_cast<std::size_t*>(block_.get() + NumberBytes());
  }
  char16_t* Units() const {
    return reinterpret_cast<char16_t*>(block_.get() + NumberBytes() +
                                       (folders_ + files_) * sizeof(std::size_t));
  }

  std::unique_ptr<std::byte[]> block_;
  std::size_t folders_ = 0;
  std::size_t files_ = 0;
  bool numbered_ = false;
};

// The listing a thread lists into: kept from folder to folder, so that it stops growing
// once it has listed the tree's largest folders; one far larger than common is let go
// after it, so that it does not stay behind for the rest of the walk.
struct Scratch {
  static constexpr std::size_t kKeepUnits = std::size_t{1} << 20;
  explicit Scratch(const MaskAt& m) : mask(m) {}
  PackedListing listing;
  MaskAt mask;
  Kept kept;
  void Trim() {
    if (listing.folders.UnitCapacity() > kKeepUnits) listing.folders = NameList();
    if (listing.files.UnitCapacity() > kKeepUnits) listing.files = NameList();
    if (kept.folders.capacity() > kKeepUnits / 4) kept.folders = {};
    if (kept.files.capacity() > kKeepUnits / 4) kept.files = {};
  }
};

// One folder of the tree walk. Whoever takes the node (a listing thread, or the walk
// when it gets there first) lists it and then sets `state` to kReady; the walk waits on
// `state` only when the listing is late. The fields below `state` are the taker's until
// then, and the walk's after; `claimed` and `id` may be set from the parent's listing
// before the node is handed on.
struct Node {
  enum : int { kOpen, kTaken, kReady };
  Node(Text p, std::weak_ptr<Node> up) : path(std::move(p)), parent(std::move(up)) {}
  ~Node();

  Text path;                    // kept until the folder is listed and its subfolders made
  std::weak_ptr<Node> parent;   // gone: the walk has passed this folder by
  std::atomic<int> state{kOpen};
  bool claimed = false;         // `id` is what the parent's listing gives, not yet confirmed
  bool known = false;
  bool listed = false;
  bool expanded = false;        // `children` made from the listed folders
  FolderId id;
  // Sorted; children[i] is the folder listing.Folders()[i], whose name the walk takes
  // from here when it enters it.
  KeptListing listing;
  std::vector<std::shared_ptr<Node>> children;
  std::exception_ptr error;
  std::size_t held = 0;         // names counted against the listing threads' budget
  class Listers* owner = nullptr;
};

// Lists the node's folder and settles its identity. A folder whose parent's listing gave
// it a number is the parent's volume with that number when its own listing, taken now,
// gives it the same one; any other is asked (the folder may have been replaced since its
// parent was listed, and a link's identity is its target's, which only asking gives). Its
// listing then vouches for its subfolders' numbers only when the number it gives the
// folder itself agrees with the folder's identity: a file system whose listings tell other
// numbers than its identities never has its listed numbers taken.
void ReadNode(FileSystem& fs, Node& node, Scratch& scratch) {
  PackedListing& listing = scratch.listing;
  if (node.claimed) {
    node.listed = fs.ListPacked(node.path, listing);
    node.known = node.listed && listing.self == NumberOf(node.id);
    if (node.listed && !node.known) node.known = fs.Identify(node.path, node.id);
  } else {
    node.listed = fs.ListIdentified(node.path, listing, node.id, node.known);
  }
  if (node.listed) {
    SortNames(listing.folders);
    SortNames(listing.files);
    const bool vouched = node.known && listing.self.Known() && listing.self == NumberOf(node.id);
    if (scratch.mask.mask) {
      scratch.kept.Select(*scratch.mask.mask, scratch.mask.Below(node.path), listing);
      node.listing = KeptListing(listing, vouched, &scratch.kept);
    } else {
      node.listing = KeptListing(listing, vouched);
    }
  }
  scratch.Trim();
}

// The node's subfolders, from its path, each with the number its listing vouches for. The
// last one takes the path's own buffer, so a chain of folders does not copy its ever
// longer path at every level.
std::vector<std::shared_ptr<Node>> MakeChildren(const std::shared_ptr<Node>& node, Text path,
                                                TextView seps) {
  const KeptNames names = node->listing.Folders();
  std::vector<std::shared_ptr<Node>> out;
  out.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    Text childPath;
    if (i + 1 < names.size()) {
      childPath = pd::JoinPath(path, names[i], seps);
    } else {
      childPath = std::move(path);
      AppendToPath(childPath, names[i], seps);
    }
    auto child = std::make_shared<Node>(std::move(childPath), node);
    if (const FileNumber n = node->listing.Number(i); n.Known()) {
      child->id = FolderId{node->id.volume, n.low, n.high};
      child->claimed = true;
    }
    out.push_back(std::move(child));
  }
  return out;
}

// Lists folders ahead of the walk on a few threads. Folders to list are taken last in,
// first out, and a folder's subfolders go in first to last, so the listing threads go
// the walk's way and stay ahead of it. They pause while more than kBudget names are
// listed and not yet taken by the walk, and go on below kResume. Which folders are
// walked is the walk's decision; a listing thread only leaves a folder whose identity
// it has already seen unexpanded (that cuts link loops short), for the walk to expand
// if it walks it.
class Listers {
 public:
  static constexpr std::size_t kBudget = std::size_t{1} << 16;
  static constexpr std::size_t kResume = kBudget / 4 * 3;

  Listers(FileSystem& fs, unsigned threads, const WalkStop& stop, TextView seps,
          const MaskAt& mask)
      : fs_(fs), stop_(stop), seps_(seps), mask_(mask) {
    try {
      for (unsigned i = 0; i < threads; ++i) threads_.push_back(StartThread([this] { Work(); }));
    } catch (...) {
      End();  // a joinable thread must not outlive its object
      throw;
    }
  }
  ~Listers() { End(); }

  // The walk made these subfolders itself.
  void Push(const std::vector<std::shared_ptr<Node>>& children) {
    if (children.empty()) return;
    std::lock_guard lock(mu_);
    todo_.reserve(todo_.size() + children.size());
    todo_.insert(todo_.end(), children.begin(), children.end());
    if (waiting_) wake_.notify_all();
  }

  // The walk took the node's listing.
  void Taken(Node& node) {
    std::size_t n = std::exchange(node.held, 0);
    if (n) Release(n);
  }

  // Waits for a listing a listing thread has begun. Not std::atomic wait: under Wine,
  // where the library has no futex and falls back on its own, a walk waiting so hung.
  void AwaitReady(const Node& node) {
    if (node.state.load() == Node::kReady) return;
    std::unique_lock lock(readyMu_);
    walkWaits_ = true;
    while (node.state.load() != Node::kReady) readyCv_.wait(lock);
    walkWaits_ = false;
  }

  void Release(std::size_t n) {
    std::size_t before = held_.fetch_sub(n);
    if (before >= kResume && before - n < kResume) {
      std::lock_guard lock(mu_);
      if (waiting_) wake_.notify_all();
    }
  }

 private:
  void End() {
    {
      std::lock_guard lock(mu_);
      end_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // The next folder to list; null when the walk has ended. No node is dropped while mu_
  // is held (a node's end may take mu_).
  std::shared_ptr<Node> Next() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (end_) return nullptr;
      if (!todo_.empty()) {
        std::size_t h = held_.load();
        if (paused_ && h < kResume) paused_ = false;
        if (!paused_ && h >= kBudget) paused_ = true;
        if (!paused_) break;
      }
      ++waiting_;
      wake_.wait(lock);
      --waiting_;
    }
    std::shared_ptr<Node> node = std::move(todo_.back());
    todo_.pop_back();
    return node;
  }

  void Work() {
    Scratch scratch(mask_);
    for (;;) {
      std::shared_ptr<Node> node = Next();
      if (!node) return;
      if (node->parent.expired()) continue;  // the walk will not come here
      if (stop_ && stop_()) return;          // a stopped walk takes no more
      int open = Node::kOpen;
      if (!node->state.compare_exchange_strong(open, Node::kTaken)) continue;  // the walk has it
      std::vector<std::shared_ptr<Node>> children;
      try {
        ReadNode(fs_, *node, scratch);
        if (node->listed) {
          node->held = node->listing.Names();
          node->owner = this;
          held_ += node->held;
          bool fresh = true;
          if (node->known) {
            std::lock_guard lock(mu_);
            fresh = seen_.Insert(node->id);
          }
          if (fresh) {
            children = MakeChildren(node, std::move(node->path), seps_);
            node->children = children;
            node->expanded = true;
          }
          // The children have their own paths (assigning would keep the buffer).
          Text().swap(node->path);
        }
      } catch (...) {
        node->error = std::current_exception();
        node->children.clear();
        node->expanded = false;
        children.clear();
      }
      node->state.store(Node::kReady);
      // The walk sets walkWaits_ before it looks at the state, so one of the two sees
      // the other.
      if (walkWaits_.load()) {
        std::lock_guard lock(readyMu_);
        readyCv_.notify_all();
      }
      // Dropped before its subfolders go out, so that a folder the walk has passed by
      // ends here without taking a listed subtree with it.
      node.reset();
      try {
        Push(children);
      } catch (...) {
        // Out of memory: the walk lists these itself when it gets there.
      }
      children.clear();
    }
  }

  FileSystem& fs_;
  const WalkStop& stop_;
  TextView seps_;
  MaskAt mask_;
  Mutex mu_;
  ConditionVariable wake_;
  std::atomic<std::size_t> held_{0};
  Mutex readyMu_;
  ConditionVariable readyCv_;
  std::atomic<bool> walkWaits_{false};
  bool end_ = false;
  bool paused_ = false;
  unsigned waiting_ = 0;
  FolderIdSet seen_;
  std::vector<std::shared_ptr<Node>> todo_;  // after what its nodes' ends use
  std::vector<std::thread> threads_;
};

Node::~Node() {
  if (held) owner->Release(held);
}

// Lets go of a folder the walk passes by, and of what was listed below it, without
// recursion: a subtree listed ahead may be deep. A node not yet ready has no children;
// whoever is listing it holds it and drops it before its children go out.
void Discard(std::shared_ptr<Node> node) {
  std::vector<std::shared_ptr<Node>> pending;
  pending.push_back(std::move(node));
  while (!pending.empty()) {
    std::shared_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    // Children the walk has entered are gone from the vector already.
    if (!n || n->state.load() != Node::kReady) continue;
    for (auto& c : n->children) pending.push_back(std::move(c));
    n->children.clear();
  }
}

}  // namespace

bool SearchFolder(FileSystem& fs, const Text& folder, const FileVisitor& visit,
                  const WalkStop& stop, const FileMask& fileMask) {
  if (stop && stop()) return false;
  PackedListing listing;
  if (!fs.ListPacked(folder, listing)) return true;
  SortNames(listing.files);
  const Text seps = WalkSeparators(fs.Separator());
  Text path = folder;
  if (fileMask.TakesEveryFile()) return VisitOwnFiles(path, listing.files, seps, visit);
  Kept kept;
  kept.Select(fileMask, TextView(), listing);
  KeptListing own(listing, false, &kept);
  return VisitOwnFiles(path, own.Files(), seps, visit);
}

bool WalkFolderTree(FileSystem& fs, const Text& top, const FileVisitor& visit, unsigned listers,
                    const WalkStop& stop, const FileMask& fileMask) {
  const Text seps = WalkSeparators(fs.Separator());
  const MaskAt mask(fileMask, top, seps);
  struct Frame {
    std::shared_ptr<Node> node;
    std::size_t next;  // children [0, next) are still to be visited, last first
    std::size_t pathSize;
  };
  std::unique_ptr<Listers> ahead;
  if (listers) ahead = std::make_unique<Listers>(fs, listers, stop, seps, mask);
  FolderIdSet visited;
  Scratch scratch(mask);
  std::vector<Frame> stack;
  // Ends before the listing threads do (declared after them), and lets go of the tree
  // without recursion.
  struct Unwind {
    std::vector<Frame>& stack;
    ~Unwind() {
      while (!stack.empty()) {
        Discard(std::move(stack.back().node));
        stack.pop_back();
      }
    }
  } unwind{stack};
  // The current folder's path, grown and cut back as the walk goes down and up, so that
  // a deep tree costs one path, not one per level; the files' paths are made in it too.
  Text path = top;
  // False when the walk is to stop: it looks before every folder it enters. `path` is
  // the node's path.
  auto enter = [&](std::shared_ptr<Node> node, std::size_t parentSize) {
    if (stop && stop()) return false;
    int open = Node::kOpen;
    if (node->state.compare_exchange_strong(open, Node::kTaken)) {
      ReadNode(fs, *node, scratch);  // no listing thread has it: list it here
      node->state.store(Node::kReady);
    } else {
      ahead->AwaitReady(*node);  // taken: by a listing thread
    }
    if (node->error) std::rethrow_exception(node->error);  // as if the walk had listed it
    if (ahead) ahead->Taken(*node);
    if (!node->listed || (node->known && visited.Contains(node->id))) {
      Discard(std::move(node));
      path.resize(parentSize);
      return true;
    }
    if (node->known) visited.Insert(node->id);
    if (!node->expanded) {
      // The path is still the node's when the walk listed it itself.
      node->children = MakeChildren(node, node->path.empty() ? path : std::move(node->path), seps);
      node->expanded = true;
      if (ahead) ahead->Push(node->children);
    }
    std::size_t n = node->children.size();
    stack.push_back(Frame{std::move(node), n, parentSize});
    return true;
  };
  auto root = std::make_shared<Node>(top, std::weak_ptr<Node>());
  if (!enter(std::move(root), 0)) return false;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next > 0) {
      --f.next;
      std::shared_ptr<Node> child = std::move(f.node->children[f.next]);
      std::size_t size = path.size();
      AppendToPath(path, f.node->listing.Folders()[f.next], seps);
      // May grow the stack: f is not used after this.
      if (!enter(std::move(child), size)) return false;
      continue;
    }
    if (!VisitOwnFiles(path, f.node->listing.Files(), seps, visit)) return false;
    path.resize(f.pathSize);
    stack.pop_back();
  }
  return true;
}

}  // namespace pd::search::engine
