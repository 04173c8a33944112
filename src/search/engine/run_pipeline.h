#pragma once
// The ordered hand-off of a search run: the walk adds files in order, scanning threads
// claim them (and the pieces of split files) and hand their hits over in chunks, and the
// committer passes them to the sink in walk order. Every field the threads share is in
// here; search_run.cpp and file_pieces.cpp use it through these calls only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/text.h"
#include "search/engine/abort_flag.h"
#include "search/engine/bell.h"
#include "search/engine/hit_chunk.h"
#include "search/engine/piece_board.h"
#include "search/engine/run_vocabulary.h"

namespace pd::search::engine::run {

static_assert((kRunFiles & (kRunFiles - 1)) == 0, "the ring is indexed by a mask");

// The most files a scanning thread claims at once: one claim, not sixteen, moves the
// count all of them share. Fewer while the walk is only a little ahead.
constexpr std::uint64_t kClaimRun = 16;

// How the threads meet:
//   walk:      waits on walkBell_ for a free slot (head + kRunFiles > n), writes the path,
//              publishes produced = n + 1, rings jobBell_ for one sleeper unless the
//              threads still looking or already woken are enough to take the files.
//   scanning:  takes a piece from the board if one may be claimed (of a file before the
//              next it holds), else the next file it holds, else claims a run of the next
//              published files by compare-and-swap on `next` (its flag raised first),
//              else takes a file another thread holds and has not begun,
//              sleeping on jobBell_ when there is neither (and some file is still being
//              scanned, or the walk goes on); raises kStarted; before handing over a
//              chunk waits on roomBell_ while the bytes bound holds it; pushes chunks and
//              raises kDone; after each change rings commitBell_ if the committer sleeps
//              for that very file.
//   committer: waits on commitBell_ for the head slot (kStarted not yet announced, a
//              chunk, kDone, or the end of the walk); passes chunks on; lowers the byte
//              counts and moves the head on, then rings roomBell_ and walkBell_.
//   stop and the end of the walk ring every bell that has a sleeper; every condition
//   looks at the stop.
class Pipeline {
 public:
  explicit Pipeline(unsigned workers);
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // The walk. Add: the next file; false once the run stops. EndWalk: no more files
  // (`ok`: the walk did not fail).
  bool Add(const Text& path);
  void EndWalk(bool ok);

  // The scanning threads, numbered [0, Workers()).
  enum class Work { None, File, Piece };
  // The next thing for `worker` to do: a piece of a split file (those come first: their
  // files come before any file not yet claimed), else the next file. None once every
  // file is done (or the run stops): a thread that finds no file waits while files are
  // being scanned, as one of them may be split.
  Work Claim(unsigned worker, std::uint64_t& n, FileSplit*& split, std::size_t& piece);
  // File n's path (n claimed); it stays until the committer has passed the file on.
  const Text& PathOf(std::uint64_t n) const { return At(n).path; }
  // File n's scan has begun: the committer names it once it is next in order.
  void Start(std::uint64_t n);
  // Waits until file n may hand over more: while it is the file next in order, until its
  // untaken bytes are under kRunHeadBytes; before that, until all held bytes are under
  // kRunHeldBytes. False when the run stops.
  bool WaitForRoom(std::uint64_t n);
  // Hands a chunk (or none) of file n over; `done` when it is the last.
  void Hand(std::uint64_t n, Chunk* c, bool done);
  // File n (claimed, not yet handed over whole) could not be opened or read.
  void Unreadable(std::uint64_t n) { At(n).unreadable.store(true, std::memory_order_relaxed); }
  // The worker's file is done with.
  void EndFile(unsigned worker);
  ChunkHome& Home(unsigned worker) { return homes_[worker]; }
  unsigned Workers() const { return workers_; }
  PieceBoard& Board() { return board_; }

  // The committer: passes every file's chunks to the sink in walk order, and returns how
  // the run ended once the walk has ended and the last file is passed on, or the run
  // stops (the abort flag is looked at between chunks).
  RunEnd Commit(const SearchSink& sink, const AbortFlag& abort);

  // Any thread: Stop ends the run; Fail ends it as failed.
  void Stop();
  void Fail();
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::uint32_t kStarted = 1;  // a scanning thread has begun the file
  static constexpr std::uint32_t kDone = 2;     // and handed over all of it

  // File n of the walk, in the ring at n mod kRunFiles. The walk writes the path before
  // it publishes n; the file's scanning thread pushes chunks and raises the state; the
  // committer takes the chunks and, once the file is done, frees the slot for file
  // n + kRunFiles by moving the head on.
  struct alignas(64) Slot {
    Text path;
    std::atomic<Chunk*> chunks{nullptr};  // newest first
    std::atomic<std::uint32_t> state{0};
    std::atomic<std::size_t> bytes{0};    // held in chunks
    // Raised before kDone (whose store publishes it); lowered by the committer.
    std::atomic<bool> unreadable{false};
  };
  // Each worker's claim, on a line of its own: whether it has claimed a file it is not
  // done with (a counter all of them moved for every file would bounce between them),
  // and the files it has claimed and not yet begun, as the first and how many (other
  // threads take them when they have nothing else to do).
  struct alignas(64) Claimed {
    std::atomic<bool> on{false};
    std::atomic<std::uint64_t> run{0};  // first << kLeftBits | left
  };
  static constexpr unsigned kLeftBits = 16;
  static_assert(kClaimRun < (1u << kLeftBits));
  static constexpr std::uint64_t Held(std::uint64_t first, std::uint64_t left) {
    return first << kLeftBits | left;
  }
  static constexpr std::uint64_t HeldFirst(std::uint64_t run) { return run >> kLeftBits; }
  static constexpr std::uint64_t HeldLeft(std::uint64_t run) {
    return run & ((1u << kLeftBits) - 1);
  }
  // Takes the first file `c` holds; false when it holds none.
  bool TakeHeld(Claimed& c, std::uint64_t& n);
  bool AnyHeld() const;
  void LowerFlag(Claimed& c);
  // The ring is made a block at a time, as the walk first gets there: a search of a few
  // files touches a few pages, not the whole ring.
  static constexpr std::uint64_t kBlockSlots = 1024;
  static constexpr std::uint64_t kBlocks = kRunFiles / kBlockSlots;
  static_assert(kRunFiles % kBlockSlots == 0);

  // Only for a file the walk has published: its block is made then.
  Slot& At(std::uint64_t n) const {
    std::uint64_t i = n & (kRunFiles - 1);
    return blocks_[i / kBlockSlots].load(std::memory_order_acquire)[i % kBlockSlots];
  }
  bool AnyOnFile() const;
  // Wakes the committer if it sleeps for file n.
  void Changed(std::uint64_t n);

  // The walk's files, in order; `produced` of them are in the ring.
  alignas(64) std::atomic<std::uint64_t> produced_{0};
  std::atomic<bool> walkDone_{false};
  alignas(64) std::atomic<std::uint64_t> next_{0};  // the next file to claim
  // The file next in order; only the committer moves it.
  alignas(64) std::atomic<std::uint64_t> head_{0};
  std::atomic<std::uint64_t> commitWaitsFor_{0};   // file + 1 the committer sleeps for
  alignas(64) std::atomic<std::size_t> buffered_{0};  // bytes held in all chunks
  alignas(64) std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  Bell walkBell_, jobBell_, roomBell_, commitBell_;

  std::unique_ptr<std::atomic<Slot*>[]> blocks_;
  unsigned workers_ = 0;
  std::unique_ptr<ChunkHome[]> homes_;
  std::unique_ptr<Claimed[]> claimed_;
  PieceBoard board_{jobBell_, stop_};
};

}  // namespace pd::search::engine::run
