#include "search/engine/search_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "search/engine/bell.h"
#include "search/engine/folder_walk.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine {

namespace {

static_assert((kRunFiles & (kRunFiles - 1)) == 0, "the ring is indexed by a mask");

// A part of a file's hits handed over: the batch, or the sink's rendering of it. The
// committer gives it back to the scanning thread that made it, so that its memory is
// used again there (a free on another thread would take that thread's heap lock).
struct Chunk {
  Chunk* next = nullptr;
  std::atomic<Chunk*>* home = nullptr;
  std::size_t bytes = 0;  // as the bounds count it
  HitBatch hits;
  std::string text;
};

constexpr std::uint32_t kStarted = 1;  // a scanning thread has begun the file
constexpr std::uint32_t kDone = 2;     // and handed over all of it

// File n of the walk, in the ring at n mod kRunFiles. The walk writes the path before it
// publishes n; the file's scanning thread pushes chunks and raises the state; the
// committer takes the chunks and, once the file is done, frees the slot for file
// n + kRunFiles by moving the head on.
struct alignas(64) Slot {
  Text path;
  std::atomic<Chunk*> chunks{nullptr};  // newest first
  std::atomic<std::uint32_t> state{0};
  std::atomic<std::size_t> bytes{0};    // held in chunks
};

void FreeChunks(Chunk* c) {
  while (c) delete std::exchange(c, c->next);
}

void PushChunk(std::atomic<Chunk*>& list, Chunk* c) {
  c->next = list.load(std::memory_order_relaxed);
  while (!list.compare_exchange_weak(c->next, c, std::memory_order_release,
                                     std::memory_order_relaxed)) {
  }
}

// Where the committer gives a scanning thread's chunks back.
struct alignas(64) ChunkHome {
  std::atomic<Chunk*> chunks{nullptr};
};

// The state the walk, the scanning threads and the committer share; nobody locks.
//   walk:      waits on walkBell for a free slot (head + kRunFiles > n), writes the path,
//              publishes produced = n + 1, rings jobBell for one sleeper unless the
//              threads still looking or already woken are enough to take the files.
//   scanning:  claims the next published file by compare-and-swap on `next`, sleeping on
//              jobBell when none is published; raises kStarted; before handing over a
//              chunk waits on roomBell while the bytes bound holds it; pushes chunks and
//              raises kDone; after each change rings commitBell if the committer sleeps
//              for that very file.
//   committer: waits on commitBell for the head slot (kStarted not yet announced, a
//              chunk, kDone, or the end of the walk); passes chunks on; lowers the byte
//              counts and moves the head on, then rings roomBell and walkBell.
//   stop and the end of the walk ring every bell that has a sleeper; every condition
//   looks at the stop.
class Pipeline {
 public:
  explicit Pipeline(unsigned workers)
      : slots_(new Slot[kRunFiles]), workers_(workers), homes_(new ChunkHome[workers]) {}
  ~Pipeline() {
    for (std::uint64_t i = 0; i < kRunFiles; ++i) FreeChunks(slots_[i].chunks.load());
    for (unsigned i = 0; i < workers_; ++i) FreeChunks(homes_[i].chunks.load());
  }
  ChunkHome& Home(unsigned worker) { return homes_[worker]; }
  Slot& At(std::uint64_t n) { return slots_[n & (kRunFiles - 1)]; }

  // Adds the walk's next file; false once the run stops.
  bool Add(const Text& path) {
    std::uint64_t n = produced.load(std::memory_order_relaxed);  // only the walk moves it
    auto room = [&] { return stop.load() || n - head.load(std::memory_order_acquire) < kRunFiles; };
    if (!room()) walkBell.Wait(room);
    if (stop.load(std::memory_order_relaxed)) return false;
    At(n).path = path;
    produced.store(n + 1, std::memory_order_release);
    // A scanning thread still looking takes the file without a ring.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    jobBell.RingOneFor(n + 1 - next.load(std::memory_order_relaxed));
    return true;
  }

  void EndWalk(bool ok) {
    if (!ok) failed = true;
    walkDone.store(true);
    jobBell.RingAll();
    commitBell.RingAll();
  }

  void Stop() {
    stop.store(true);
    jobBell.RingAll();
    walkBell.RingAll();
    roomBell.RingAll();
    commitBell.RingAll();
  }

  void Fail() {
    failed = true;
    Stop();
  }

  // Claims the next file; false when there is none left (or the run stops).
  bool Claim(std::uint64_t& n) {
    auto ready = [&] {
      return stop.load(std::memory_order_relaxed) || walkDone.load(std::memory_order_acquire) ||
             next.load(std::memory_order_relaxed) < produced.load(std::memory_order_acquire);
    };
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return false;
      bool ended = walkDone.load(std::memory_order_acquire);  // before `produced`: final then
      std::uint64_t at = next.load(std::memory_order_relaxed);
      if (at < produced.load(std::memory_order_acquire)) {
        if (next.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) {
          n = at;
          return true;
        }
        continue;
      }
      if (ended) return false;
      jobBell.Wait(ready);
    }
  }

  // Waits until file n may hand over more: while it is the file next in order, until its
  // untaken bytes are under kRunHeadBytes; before that, until all held bytes are under
  // kRunHeldBytes. False when the run stops.
  bool WaitForRoom(std::uint64_t n) {
    Slot& s = At(n);
    auto ready = [&] {
      if (stop.load(std::memory_order_relaxed)) return true;
      if (n == head.load(std::memory_order_acquire))
        return s.bytes.load(std::memory_order_relaxed) < kRunHeadBytes;
      return buffered.load(std::memory_order_relaxed) < kRunHeldBytes;
    };
    if (!ready()) roomBell.Wait(ready);
    return !stop.load();
  }

  // Hands a chunk (or none) of file n over; `done` when it is the last.
  void Hand(std::uint64_t n, Chunk* c, bool done) {
    Slot& s = At(n);
    if (c) {
      s.bytes.fetch_add(c->bytes, std::memory_order_relaxed);
      buffered.fetch_add(c->bytes, std::memory_order_relaxed);
      PushChunk(s.chunks, c);
    }
    if (done) s.state.store(kStarted | kDone, std::memory_order_release);
    Changed(n);
  }

  void Start(std::uint64_t n) {
    At(n).state.store(kStarted, std::memory_order_release);
    Changed(n);
  }

  // The walk's files, in order; `produced` of them are in the ring.
  alignas(64) std::atomic<std::uint64_t> produced{0};
  std::atomic<bool> walkDone{false};
  alignas(64) std::atomic<std::uint64_t> next{0};  // the next file to claim
  alignas(64) std::atomic<std::uint64_t> head{0};  // the file next in order; only the committer moves it
  std::atomic<std::uint64_t> commitWaitsFor{0};   // file + 1 the committer sleeps for
  alignas(64) std::atomic<std::size_t> buffered{0};  // bytes held in all chunks
  alignas(64) std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
  Bell walkBell, jobBell, roomBell, commitBell;

 private:
  // Wakes the committer if it sleeps for file n.
  void Changed(std::uint64_t n) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (commitWaitsFor.load(std::memory_order_relaxed) == n + 1) commitBell.RingFenced(true);
  }

  std::unique_ptr<Slot[]> slots_;
  unsigned workers_ = 0;
  std::unique_ptr<ChunkHome[]> homes_;
};

// Collects one file's hits at a time and hands them over in chunks of about
// kRunBatchBytes, made into the sink's own form when it has one.
class FileHits : public HitSink {
 public:
  FileHits(Pipeline& p, const SearchSink& sink, ChunkHome& home)
      : p_(p), sink_(sink), home_(home) {}
  ~FileHits() {
    for (Chunk* c : spare_) delete c;
  }

  void Begin(std::uint64_t n, const Text& path) {
    n_ = n;
    path_ = &path;
    batch_.clear();
    estimate_ = 0;
  }

  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText) override {
    batch_.Add(line, column, lineText);
    // A rendering repeats the path and the line text for every hit: a long line with many
    // hits makes far more bytes than its batch holds.
    if (sink_.render) estimate_ += 2 * (path_->size() + lineText.size() + 24);
    if (batch_.Bytes() < kRunBatchBytes && estimate_ < kRunBatchBytes) return true;
    return Hand(false);
  }

  // Hands what is left over and marks the file done. False when the run stops.
  bool End() { return Hand(true); }

  // The sink's rendering or the handing over failed: the run has been stopped.
  bool failed = false;

 private:
  // Kept for use again, with buffers up to kSpareBytes; the others are let go.
  static constexpr std::size_t kSpareChunks = 32;
  static constexpr std::size_t kSpareBytes = 16u << 10;

  Chunk* NewChunk() {
    if (spare_.empty()) {
      for (Chunk* c = home_.chunks.exchange(nullptr, std::memory_order_acquire); c;) {
        Chunk* next = c->next;
        if (spare_.size() < kSpareChunks && c->text.capacity() <= kSpareBytes) spare_.push_back(c);
        else delete c;
        c = next;
      }
    }
    if (spare_.empty()) {
      auto c = std::make_unique<Chunk>();
      c->home = &home_.chunks;
      spare_.reserve(kSpareChunks);
      return c.release();
    }
    Chunk* c = spare_.back();
    spare_.pop_back();
    c->next = nullptr;
    return c;
  }

  bool Hand(bool done) {
    try {
      std::unique_ptr<Chunk> c;
      if (!batch_.empty()) {
        c.reset(NewChunk());
        if (sink_.render) {
          c->text.clear();
          sink_.render(*path_, batch_, c->text);
          // What the bounds count is what is held: a used buffer much larger than its
          // text is made to fit.
          if (c->text.capacity() > 2 * c->text.size() + 256) c->text.shrink_to_fit();
          c->bytes = sizeof(Chunk) + c->text.capacity();
          batch_.clear();  // keeps its buffers for the next chunk
        } else {
          c->hits = std::move(batch_);
          batch_ = HitBatch();
          c->bytes = sizeof(Chunk) + c->hits.Bytes();
        }
        estimate_ = 0;
        if (!p_.WaitForRoom(n_)) return false;
      }
      p_.Hand(n_, c.release(), done);
      return true;
    } catch (...) {
      failed = true;
      p_.Fail();
      return false;
    }
  }

  Pipeline& p_;
  const SearchSink& sink_;
  ChunkHome& home_;
  std::vector<Chunk*> spare_;
  std::uint64_t n_ = 0;
  const Text* path_ = nullptr;
  HitBatch batch_;
  std::size_t estimate_ = 0;
};

void ScanFiles(Pipeline& p, const LineMatcher& shared, const AbortFlag& abort, FileSystem& fs,
               const SearchSink& sink, unsigned worker) {
  try {
    LineMatcher matcher(shared);
    FileHits hits(p, sink, p.Home(worker));
    std::uint64_t n = 0;
    while (p.Claim(n)) {
      const Text& path = p.At(n).path;  // stays until the committer has passed the file on
      // Raised at once, so that the file next in order shows its name while it is scanned.
      p.Start(n);
      hits.Begin(n, path);
      // A stopped run scans no further file; a file that fails is passed over.
      if (!matcher.MatchesNothing() && abort.load(std::memory_order_relaxed) != kAbort) {
        try {
          if (auto source = fs.Open(path)) matcher.Scan(*source, &abort, hits);
        } catch (...) {
        }
      }
      if (hits.failed || !hits.End()) return;
    }
  } catch (...) {
    p.Fail();
  }
}

}  // namespace

SearchRun::SearchRun(SearchRequest request, const AbortFlag& abort, FileSystem& fs)
    : request_(std::move(request)), abort_(abort), fs_(fs) {}

RunEnd SearchRun::Run(const SearchSink& sink) noexcept {
  std::optional<Pipeline> pipeline;
  std::optional<LineMatcher> matcher;  // outlives the threads that use it
  std::vector<std::thread> threads;
  RunEnd end = RunEnd::Finished;
  try {
    // The threads hold the pipeline by pointer: they outlive this block.
    unsigned n = request_.threads ? request_.threads : std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    Pipeline* pp = &pipeline.emplace(n);
    Pipeline& p = *pp;
    threads.reserve(n + 1);  // a started thread is never dropped by a growing vector
    // n by value: the block may end before the walk reads it.
    threads.push_back(StartThread([&, pp, n] {
      Pipeline& p = *pp;
      bool ok = true;
      // The walk looks at the stop before every folder, so a tree of empty folders ends
      // at once too.
      WalkStop stopped = [&] { return p.stop || abort_.load(std::memory_order_relaxed) == kAbort; };
      try {
        FileVisitor visit = [&](const Text& path) { return p.Add(path); };
        Text top = WalkTopPath(request_.path, fs_.Separator());
        switch (request_.kind) {
          case PlaceKind::Tree: WalkFolderTree(fs_, top, visit, std::min(n, 4u), stopped); break;
          case PlaceKind::Folder: SearchFolder(fs_, top, visit, stopped); break;
          case PlaceKind::File: visit(request_.path); break;
        }
      } catch (...) {
        ok = false;
      }
      p.EndWalk(ok);
    }));
    // One search text for all scanning threads, each with its own buffers.
    matcher.emplace(request_.searchText, request_.caseMode);
    for (unsigned i = 0; i < n; ++i)
      threads.push_back(StartThread([&, pp, i] { ScanFiles(*pp, *matcher, abort_, fs_, sink, i); }));

    // Commit in order: the head file's name once its scan has begun, its chunks as they
    // come, and on to the next file once it is done.
    auto aborted = [&] { return abort_.load(std::memory_order_relaxed) == kAbort; };
    // Chunks taken and not yet given back; freed here if the sink throws.
    std::vector<Chunk*> taken;
    struct FreeTaken {
      std::vector<Chunk*>& chunks;
      ~FreeTaken() {
        for (Chunk* c : chunks) delete c;
      }
    } freeTaken{taken};
    bool announced = false;  // the head file has been reported as being scanned
    for (std::uint64_t h = 0;;) {
      Slot& s = p.At(h);
      auto ready = [&] {
        if (p.stop.load(std::memory_order_relaxed)) return true;
        std::uint32_t st = s.state.load(std::memory_order_acquire);
        if ((st & kDone) || (st && !announced) || s.chunks.load(std::memory_order_relaxed))
          return true;
        return p.walkDone.load(std::memory_order_acquire) &&
               p.produced.load(std::memory_order_acquire) == h;
      };
      if (!ready()) {
        p.commitWaitsFor.store(h + 1);
        p.commitBell.Wait(ready);
      }
      if (p.stop.load()) {
        end = p.failed ? RunEnd::Failed : RunEnd::Stopped;
        break;
      }
      std::uint32_t st = s.state.load(std::memory_order_acquire);  // before the chunks
      if (!st) {
        if (p.walkDone.load(std::memory_order_acquire) && p.produced.load() == h) {
          if (p.failed) end = RunEnd::Failed;
          break;
        }
        continue;
      }
      // A stopped run hands over nothing more, not even what was already scanned.
      if (aborted()) break;
      if (!announced) {
        announced = true;
        if (sink.scanning) sink.scanning(s.path);
      }
      // The chunks come newest first.
      for (Chunk* c = s.chunks.exchange(nullptr, std::memory_order_acquire); c;)
        taken.push_back(std::exchange(c, c->next));
      std::size_t freed = 0;
      while (!taken.empty() && !aborted()) {
        Chunk& c = *taken.back();
        if (sink.render) {
          if (sink.write) sink.write(s.path, c.text);
        } else if (sink.hits) {
          sink.hits(s.path, c.hits);
        }
        freed += c.bytes;
        if (!sink.render) c.hits = HitBatch();  // what the sink did not take
        taken.pop_back();
        PushChunk(*c.home, &c);
      }
      if (aborted()) break;
      s.bytes.fetch_sub(freed, std::memory_order_relaxed);
      p.buffered.fetch_sub(freed, std::memory_order_relaxed);
      if (st & kDone) {
        s.state.store(0, std::memory_order_relaxed);
        announced = false;
        p.head.store(++h, std::memory_order_release);
        p.walkBell.RingOne();
      }
      p.roomBell.RingAll();
    }
  } catch (...) {
    end = RunEnd::Failed;
  }
  // A walk that the stop ended ends the run as if it had finished: it did not.
  if (end == RunEnd::Finished && abort_.load(std::memory_order_relaxed) == kAbort)
    end = RunEnd::Stopped;
  if (pipeline) pipeline->Stop();
  for (auto& t : threads)
    if (t.joinable()) t.join();
  return end;
}

}  // namespace pd::search::engine
