#include "search/engine/run_pipeline.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pd::search::engine::run {

Pipeline::Pipeline(unsigned workers)
    : blocks_(new std::atomic<Slot*>[kBlocks]),
      workers_(workers),
      homes_(new ChunkHome[workers]),
      claimed_(new Claimed[workers]) {
  for (std::uint64_t b = 0; b < kBlocks; ++b) blocks_[b].store(nullptr, std::memory_order_relaxed);
}

Pipeline::~Pipeline() {
  for (std::uint64_t b = 0; b < kBlocks; ++b) {
    Slot* block = blocks_[b].load();
    if (!block) continue;
    for (std::uint64_t i = 0; i < kBlockSlots; ++i) FreeChunks(block[i].chunks.load());
    delete[] block;
  }
  for (unsigned i = 0; i < workers_; ++i) FreeChunks(homes_[i].chunks.load());
}

bool Pipeline::Add(const Text& path) {
  std::uint64_t n = produced_.load(std::memory_order_relaxed);  // only the walk moves it
  auto room = [&] {
    return stop_.load() || n - head_.load(std::memory_order_acquire) < kRunFiles;
  };
  if (!room()) walkBell_.Wait(room);
  if (stop_.load(std::memory_order_relaxed)) return false;
  std::atomic<Slot*>& block = blocks_[(n & (kRunFiles - 1)) / kBlockSlots];
  if (!block.load(std::memory_order_relaxed))  // published with `produced` below
    block.store(new Slot[kBlockSlots], std::memory_order_relaxed);
  At(n).path = path;
  produced_.store(n + 1, std::memory_order_release);
  // A scanning thread still looking takes the file without a ring.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  jobBell_.RingOneFor(n + 1 - next_.load(std::memory_order_relaxed));
  return true;
}

void Pipeline::EndWalk(bool ok) {
  if (!ok) failed_ = true;
  walkDone_.store(true);
  jobBell_.RingAll();
  commitBell_.RingAll();
}

void Pipeline::Stop() {
  stop_.store(true);
  board_.WakeAll();
  jobBell_.RingAll();
  walkBell_.RingAll();
  roomBell_.RingAll();
  commitBell_.RingAll();
}

void Pipeline::Fail() {
  failed_ = true;
  Stop();
}

Pipeline::Work Pipeline::Claim(unsigned worker, std::uint64_t& n, FileSplit*& split,
                               std::size_t& piece) {
  auto ready = [&] {
    if (stop_.load(std::memory_order_relaxed) || board_.AnyClaimable() ||
        next_.load(std::memory_order_relaxed) < produced_.load(std::memory_order_acquire) ||
        AnyHeld())
      return true;
    return walkDone_.load(std::memory_order_acquire) && !AnyOnFile();
  };
  Claimed& mine = claimed_[worker];
  for (;;) {
    if (stop_.load(std::memory_order_relaxed)) return Work::None;
    std::uint64_t run = mine.run.load(std::memory_order_acquire);
    if (HeldLeft(run)) {
      if (board_.Take(split, piece, HeldFirst(run))) return Work::Piece;
      if (TakeHeld(mine, n)) return Work::File;
      continue;  // another thread took it
    }
    // It holds nothing, though a thread may have taken the last it held after its file
    // ended.
    if (mine.on.load(std::memory_order_relaxed)) LowerFlag(mine);
    if (board_.Take(split, piece)) return Work::Piece;
    bool ended = walkDone_.load(std::memory_order_acquire);  // before `produced`: final then
    std::uint64_t at = next_.load(std::memory_order_acquire);
    std::uint64_t ahead = produced_.load(std::memory_order_acquire) - at;
    if (ahead > 0) {
      // Raised before the claim: whoever sees the claim sees the flag.
      mine.on.store(true);
      std::uint64_t take = std::clamp<std::uint64_t>(ahead / (2 * workers_), 1, kClaimRun);
      if (next_.compare_exchange_weak(at, at + take, std::memory_order_acq_rel)) {
        n = at;
        mine.run.store(Held(at + 1, take - 1), std::memory_order_release);
        return Work::File;
      }
      mine.on.store(false, std::memory_order_relaxed);
      continue;
    }
    // No file is left to claim: files other threads hold and have not begun are taken
    // from them, so that none waits behind a file that takes long.
    for (unsigned k = 1; k < workers_; ++k) {
      Claimed& other = claimed_[(worker + k) % workers_];
      if (!HeldLeft(other.run.load(std::memory_order_relaxed))) continue;
      mine.on.store(true);
      if (TakeHeld(other, n)) return Work::File;
      mine.on.store(false, std::memory_order_relaxed);  // whoever took it has raised its own
    }
    if (ended && !AnyOnFile()) return Work::None;
    jobBell_.Wait(ready);
  }
}

bool Pipeline::TakeHeld(Claimed& c, std::uint64_t& n) {
  std::uint64_t run = c.run.load(std::memory_order_acquire);
  while (HeldLeft(run)) {
    if (c.run.compare_exchange_weak(run, Held(HeldFirst(run) + 1, HeldLeft(run) - 1),
                                    std::memory_order_acq_rel)) {
      n = HeldFirst(run);
      return true;
    }
  }
  return false;
}

bool Pipeline::AnyHeld() const {
  for (unsigned i = 0; i < workers_; ++i)
    if (HeldLeft(claimed_[i].run.load(std::memory_order_relaxed))) return true;
  return false;
}

// The last file done once the walk has ended wakes the threads that wait for it (of two
// that end at once, one sees the other's flag down).
void Pipeline::LowerFlag(Claimed& c) {
  c.on.store(false);
  if (walkDone_.load() && !AnyOnFile()) jobBell_.RingAll();
}

void Pipeline::EndFile(unsigned worker) {
  Claimed& mine = claimed_[worker];
  if (!HeldLeft(mine.run.load(std::memory_order_acquire))) LowerFlag(mine);
}

bool Pipeline::AnyOnFile() const {
  for (unsigned i = 0; i < workers_; ++i)
    if (claimed_[i].on.load()) return true;
  return false;
}

void Pipeline::Start(std::uint64_t n) {
  At(n).state.store(kStarted, std::memory_order_release);
  Changed(n);
}

bool Pipeline::WaitForRoom(std::uint64_t n) {
  Slot& s = At(n);
  auto ready = [&] {
    if (stop_.load(std::memory_order_relaxed)) return true;
    if (n == head_.load(std::memory_order_acquire))
      return s.bytes.load(std::memory_order_relaxed) < kRunHeadBytes;
    return buffered_.load(std::memory_order_relaxed) < kRunHeldBytes;
  };
  if (!ready()) roomBell_.Wait(ready);
  return !stop_.load();
}

void Pipeline::Hand(std::uint64_t n, Chunk* c, bool done) {
  Slot& s = At(n);
  if (c) {
    s.bytes.fetch_add(c->bytes, std::memory_order_relaxed);
    buffered_.fetch_add(c->bytes, std::memory_order_relaxed);
    PushChunk(s.chunks, c);
  }
  if (done) s.state.store(kStarted | kDone, std::memory_order_release);
  Changed(n);
}

void Pipeline::Changed(std::uint64_t n) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (commitWaitsFor_.load(std::memory_order_relaxed) == n + 1) commitBell_.RingFenced(true);
}

RunEnd Pipeline::Commit(const SearchSink& sink, const AbortFlag& abort) {
  auto aborted = [&] { return abort.load(std::memory_order_relaxed) == kAbort; };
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
    auto ready = [&] {
      if (stop_.load(std::memory_order_relaxed)) return true;
      if (produced_.load(std::memory_order_acquire) <= h)
        return walkDone_.load(std::memory_order_acquire) &&
               produced_.load(std::memory_order_acquire) == h;
      const Slot& s = At(h);
      std::uint32_t st = s.state.load(std::memory_order_acquire);
      return (st & kDone) || (st && !announced) || s.chunks.load(std::memory_order_relaxed);
    };
    if (!ready()) {
      commitWaitsFor_.store(h + 1);
      commitBell_.Wait(ready);
    }
    if (stop_.load()) return failed_ ? RunEnd::Failed : RunEnd::Stopped;
    if (produced_.load(std::memory_order_acquire) <= h) {
      if (walkDone_.load(std::memory_order_acquire) && produced_.load() == h)
        return failed_ ? RunEnd::Failed : RunEnd::Finished;
      continue;
    }
    Slot& s = At(h);
    std::uint32_t st = s.state.load(std::memory_order_acquire);  // before the chunks
    if (!st) continue;
    // A stopped run hands over nothing more, not even what was already scanned.
    if (aborted()) return RunEnd::Stopped;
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
    if (aborted()) return RunEnd::Stopped;
    s.bytes.fetch_sub(freed, std::memory_order_relaxed);
    buffered_.fetch_sub(freed, std::memory_order_relaxed);
    if (st & kDone) {
      if (s.unreadable.load(std::memory_order_relaxed)) {
        s.unreadable.store(false, std::memory_order_relaxed);
        if (sink.unreadable) sink.unreadable(s.path);
      }
      s.state.store(0, std::memory_order_relaxed);
      announced = false;
      head_.store(++h, std::memory_order_release);
      walkBell_.RingOne();
    }
    roomBell_.RingAll();
  }
}

}  // namespace pd::search::engine::run
