#pragma once
// The parts of a search run that its threads share: the ring of files in walk order, the
// chunks of hits handed from the scanning threads to the committing one, the board of
// large files split into pieces, and the collecting of one file's hits. Used by
// search_run.cpp and file_pieces.cpp only.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/sync.h"
#include "search/engine/bell.h"
#include "search/engine/hit_batch.h"
#include "search/engine/line_matcher.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::run {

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

inline void FreeChunks(Chunk* c) {
  while (c) delete std::exchange(c, c->next);
}

inline void PushChunk(std::atomic<Chunk*>& list, Chunk* c) {
  c->next = list.load(std::memory_order_relaxed);
  while (!list.compare_exchange_weak(c->next, c, std::memory_order_release,
                                     std::memory_order_relaxed)) {
  }
}

// Where the committer gives a scanning thread's chunks back.
struct alignas(64) ChunkHome {
  std::atomic<Chunk*> chunks{nullptr};
};

// A piece of a large file (see FileSplit). Its scanner fills it and raises the state:
// kCounted once its line ends are known (or known not to be), kReady once its hits are
// made into the sink's form, or left as found when the line ends before it are unknown.
constexpr std::uint32_t kCounted = 1;
constexpr std::uint32_t kReady = 2;
constexpr std::size_t kPieceHitsWorthWaiting = 4096;
struct Piece {
  std::uint64_t begin = 0;
  std::uint64_t length = 0;
  FilePiece scan;
  bool overflowed = false;   // held more than kRunPieceHeldBytes: searched again in order
  std::size_t hits = 0;
  std::vector<HitBatch> batches;  // as found, lines counted from the piece's first
  std::vector<Chunk*> chunks;     // made: lines of the file, in the sink's form, oldest first
  std::uint64_t madeAt = 0;       // the line ends before the piece the chunks were made with
  bool made = false;
  std::atomic<std::uint32_t> state{0};

  bool Counted() const { return scan.end == FilePiece::End::Scanned; }
  void Free() {
    for (Chunk* c : chunks) delete c;
    chunks.clear();
    batches.clear();
    made = false;
  }
};

// A large file split into pieces at line ends. The scanning thread that claimed the file
// posts it on the run's board; idle threads claim pieces in order, at most
// kRunPiecesAhead past the one being passed on, and search each through the source the
// file was opened with (read at the piece's place), counting line numbers from the
// piece's first line. The posting thread passes
// the pieces on in order, adding the line ends of the pieces before; a piece that could
// not be searched alone (its encoding decided otherwise before it, a line the raw search
// can't take, too many hits) is searched again then, in order.
struct FileSplit {
  std::uint64_t file = 0;  // its number in the walk
  const Text* path = nullptr;
  ByteSource* source = nullptr;  // the file as it was opened: every piece reads it
  std::vector<std::unique_ptr<Piece>> pieces;
  // Under the board's lock: pieces [0, claimed) have a scanner; [0, open) may be claimed.
  std::size_t claimed = 0;
  std::size_t open = 0;
  std::atomic<bool> cancelled{false};
  std::atomic<int> busy{0};  // threads on its pieces; it lives until none is
};

// The state the walk, the scanning threads and the committer share; only the board of
// split files takes a lock (once a piece).
//   walk:      waits on walkBell for a free slot (head + kRunFiles > n), writes the path,
//              publishes produced = n + 1, rings jobBell for one sleeper unless the
//              threads still looking or already woken are enough to take the files.
//   scanning:  takes a piece from the board if one may be claimed, else claims the next
//              published file by compare-and-swap on `next` (its flag raised first),
//              sleeping on jobBell when there is neither (and some file is still being
//              scanned, or the walk goes on); raises kStarted; before handing over a
//              chunk waits on roomBell while the bytes bound holds it; pushes chunks and
//              raises kDone; after each change rings commitBell if the committer sleeps
//              for that very file.
//   committer: waits on commitBell for the head slot (kStarted not yet announced, a
//              chunk, kDone, or the end of the walk); passes chunks on; lowers the byte
//              counts and moves the head on, then rings roomBell and walkBell.
//   pieces:    posting, widening and the last file done ring jobBell; a piece's state
//              and the end of a thread's work on a split file ring pieceBell.
//   stop and the end of the walk ring every bell that has a sleeper; every condition
//   looks at the stop.
class Pipeline {
 public:
  explicit Pipeline(unsigned workers)
      : slots_(new Slot[kRunFiles]),
        workers_(workers),
        homes_(new ChunkHome[workers]),
        onFile_(new OnFile[workers]) {}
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
    pieceBell.RingAll();
    jobBell.RingAll();
    walkBell.RingAll();
    roomBell.RingAll();
    commitBell.RingAll();
  }

  void Fail() {
    failed = true;
    Stop();
  }

  enum class Work { None, File, Piece };
  // Claims the next thing for `worker` to do: a piece of a split file (those come first:
  // their files come before any file not yet claimed), else the next file. None once
  // every file is done (or the run stops): a thread that finds no file waits while files
  // are being scanned, as one of them may be split.
  Work Claim(unsigned worker, std::uint64_t& n, FileSplit*& split, std::size_t& piece) {
    auto ready = [&] {
      if (stop.load(std::memory_order_relaxed) || claimable.load(std::memory_order_relaxed) ||
          next.load(std::memory_order_relaxed) < produced.load(std::memory_order_acquire))
        return true;
      return walkDone.load(std::memory_order_acquire) && !AnyOnFile();
    };
    std::atomic<bool>& mine = onFile_[worker].on;
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return Work::None;
      if (TakePiece(split, piece)) return Work::Piece;
      bool ended = walkDone.load(std::memory_order_acquire);  // before `produced`: final then
      std::uint64_t at = next.load(std::memory_order_acquire);
      if (at < produced.load(std::memory_order_acquire)) {
        // Raised before the claim: whoever sees the claim sees the flag.
        mine.store(true);
        if (next.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel)) {
          n = at;
          return Work::File;
        }
        mine.store(false, std::memory_order_relaxed);
        continue;
      }
      if (ended && !AnyOnFile()) return Work::None;
      jobBell.Wait(ready);
    }
  }

  // The worker's file is done with. The last one done once the walk has ended wakes the
  // threads that wait for it (of two that end at once, one sees the other's flag down).
  void EndFile(unsigned worker) {
    onFile_[worker].on.store(false);
    if (walkDone.load() && !AnyOnFile()) jobBell.RingAll();
  }

  // Puts a split file's first pieces up for claiming.
  void Post(FileSplit& s, std::size_t open) {
    {
      std::lock_guard lock(boardMu_);
      s.open = std::min(open, s.pieces.size());
      board_.insert(std::upper_bound(board_.begin(), board_.end(), &s,
                                     [](FileSplit* a, FileSplit* b) { return a->file < b->file; }),
                    &s);
      claimable.fetch_add(s.open, std::memory_order_relaxed);
    }
    jobBell.RingAll();
  }
  // Lets pieces up to `open` be claimed.
  void Widen(FileSplit& s, std::size_t open) {
    open = std::min(open, s.pieces.size());
    {
      std::lock_guard lock(boardMu_);
      if (s.cancelled.load(std::memory_order_relaxed) || open <= s.open) return;
      claimable.fetch_add(open - s.open, std::memory_order_relaxed);
      s.open = open;
    }
    jobBell.RingAll();
  }
  // Takes a split file off the board: no piece of it is claimed any more. Waits until
  // nobody is on one.
  void Unpost(FileSplit& s) {
    {
      std::lock_guard lock(boardMu_);
      s.cancelled.store(true);
      auto it = std::find(board_.begin(), board_.end(), &s);
      if (it != board_.end()) {
        board_.erase(it);
        claimable.fetch_sub(s.open - s.claimed, std::memory_order_relaxed);
      }
    }
    pieceBell.RingAll();
    pieceBell.Wait([&] { return s.busy.load(std::memory_order_acquire) == 0; });
  }
  bool TakePiece(FileSplit*& split, std::size_t& piece) {
    if (!claimable.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(boardMu_);
    for (FileSplit* s : board_) {  // in the order of their files
      if (s->claimed < s->open) {
        piece = s->claimed++;
        s->busy.fetch_add(1, std::memory_order_relaxed);
        claimable.fetch_sub(1, std::memory_order_relaxed);
        split = s;
        return true;
      }
    }
    return false;
  }

  unsigned Workers() const { return workers_; }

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
  std::atomic<std::size_t> claimable{0};  // pieces on the board that may be claimed
  Bell walkBell, jobBell, roomBell, commitBell;
  Bell pieceBell;  // a piece's state, or who is on the pieces of a split file

 private:
  // Wakes the committer if it sleeps for file n.
  void Changed(std::uint64_t n) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (commitWaitsFor.load(std::memory_order_relaxed) == n + 1) commitBell.RingFenced(true);
  }

  std::unique_ptr<Slot[]> slots_;
  unsigned workers_ = 0;
  std::unique_ptr<ChunkHome[]> homes_;
  Mutex boardMu_;
  std::vector<FileSplit*> board_;  // split files with pieces to claim, in walk order
  // Whether each worker has claimed a file it is not done with: a line of its own, as a
  // counter all of them moved for every file would bounce between them.
  struct alignas(64) OnFile {
    std::atomic<bool> on{false};
  };
  std::unique_ptr<OnFile[]> onFile_;

  bool AnyOnFile() const {
    for (unsigned i = 0; i < workers_; ++i)
      if (onFile_[i].on.load()) return true;
    return false;
  }
};

// About what a sink's rendering makes of one hit, at two bytes a unit: its path, its line
// text, and room for two numbers and a few marks. It repeats the path and the line text
// for every hit: a long line with many hits makes far more bytes than its batch holds.
inline std::size_t RenderedBytes(const Text& path, TextView lineText) {
  constexpr std::size_t kNumbersAndMarks = 2 * 20 + 8;
  return 2 * (path.size() + lineText.size() + kNumbersAndMarks);
}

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
    lineOffset_ = 0;
  }
  // Added to the line numbers of the hits that come next (those of a piece of the file).
  void SetLineOffset(std::uint64_t lines) { lineOffset_ = lines; }

  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText) override {
    batch_.Add(line + lineOffset_, column, lineText);
    if (sink_.render) estimate_ += RenderedBytes(*path_, lineText);
    if (batch_.Bytes() < kRunBatchBytes && estimate_ < kRunBatchBytes) return true;
    return Hand(false);
  }

  // Hands what is left over and marks the file done. False when the run stops.
  bool End() { return Hand(true); }
  // Hands what is held over, so that chunks made elsewhere may follow.
  bool Flush() { return batch_.empty() || Hand(false); }

  // A chunk of the sink's form of `batch`, which is left empty; it goes back to this
  // thread once passed on. The caller frees it if it is not handed over.
  Chunk* Make(const Text& path, HitBatch& batch) {
    std::unique_ptr<Chunk> c(NewChunk());
    Fill(*c, path, batch);
    return c.release();
  }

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

  void Fill(Chunk& c, const Text& path, HitBatch& batch) {
    if (sink_.render) {
      c.text.clear();
      sink_.render(path, batch, c.text);
      // What the bounds count is what is held: a used buffer much larger than its text is
      // made to fit.
      if (c.text.capacity() > 2 * c.text.size() + 256) c.text.shrink_to_fit();
      c.bytes = sizeof(Chunk) + c.text.capacity();
      batch.clear();  // keeps its buffers for the next chunk
    } else {
      c.hits = std::move(batch);
      batch = HitBatch();
      c.bytes = sizeof(Chunk) + c.hits.Bytes();
    }
  }

  bool Hand(bool done) {
    try {
      std::unique_ptr<Chunk> c;
      if (!batch_.empty()) {
        c.reset(NewChunk());
        Fill(*c, *path_, batch_);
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
  std::uint64_t lineOffset_ = 0;
};

}  // namespace pd::search::engine::run
