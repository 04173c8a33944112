#pragma once
// Large files split into pieces at line ends, and the board their pieces are claimed
// from by the threads that have nothing else to do.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/sync.h"
#include "common/text.h"
#include "search/engine/bell.h"
#include "search/engine/byte_source.h"
#include "search/engine/hit_batch.h"
#include "search/engine/hit_chunk.h"
#include "search/engine/line_matcher.h"

namespace pd::search::engine::run {

// A piece of a split file. Its scanner searches it and raises the state: kSearched once
// its search has ended (to the piece's end, or not: see SearchedToEnd), then kReady once
// its hits are made into the sink's form with the file's line numbers, or left as found
// when the line ends before it are not yet known.
constexpr std::uint32_t kSearched = 1;
constexpr std::uint32_t kReady = 2;
// Below this many hits a piece leaves them as found, for the posting thread to number:
// waiting for the pieces before would cost more than that.
constexpr std::size_t kPieceHitsWorthWaiting = 4096;

struct SplitPiece {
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

  // The search went to the piece's end, so its line ends are counted.
  bool SearchedToEnd() const { return scan.end == FilePiece::End::Scanned; }
  bool Searched() const { return state.load(std::memory_order_acquire) & kSearched; }
  bool Ready() const { return state.load(std::memory_order_acquire) & kReady; }
  void Free() {
    for (Chunk* c : chunks) delete c;
    chunks.clear();
    batches.clear();
    made = false;
  }
};

// A large file split into pieces. The scanning thread that claimed the file posts it on
// the board; idle threads claim pieces in order, at most kRunPiecesAhead past the one
// being passed on, and search each through the source the file was opened with (read at
// the piece's place), counting line numbers from the piece's first line. The posting
// thread passes the pieces on in order, adding the line ends of the pieces before; a
// piece that could not be searched alone (its encoding decided otherwise before it, a
// line the raw search can't take, too many hits) is searched again then, in order.
struct FileSplit {
  std::uint64_t file = 0;  // its number in the walk
  const Text* path = nullptr;
  ByteSource* source = nullptr;  // the file as it was opened: every piece reads it
  bool binary = false;           // its start showed a binary file (see FilePiece)
  std::vector<std::unique_ptr<SplitPiece>> pieces;
  // Under the board's lock: pieces [0, claimed) have a scanner; [0, open) may be claimed.
  std::size_t claimed = 0;
  std::size_t open = 0;
  std::atomic<bool> cancelled{false};
  std::atomic<int> busy{0};  // threads on its pieces; it lives until none is
};

// The split files with pieces to claim, in walk order. Only the board takes a lock (once
// a piece). Posting and widening ring the run's bell for work; a piece's state and the
// end of a thread's work on a split file ring the board's own.
class PieceBoard {
 public:
  PieceBoard(Bell& work, const std::atomic<bool>& stop) : work_(work), stop_(stop) {}

  // Puts a split file's first `open` pieces up for claiming.
  void Post(FileSplit& s, std::size_t open) {
    {
      std::lock_guard lock(mu_);
      s.open = std::min(open, s.pieces.size());
      board_.insert(std::upper_bound(board_.begin(), board_.end(), &s,
                                     [](FileSplit* a, FileSplit* b) { return a->file < b->file; }),
                    &s);
      claimable_.fetch_add(s.open, std::memory_order_relaxed);
    }
    work_.RingAll();
  }

  // Lets pieces up to `open` be claimed.
  void Widen(FileSplit& s, std::size_t open) {
    open = std::min(open, s.pieces.size());
    {
      std::lock_guard lock(mu_);
      if (s.cancelled.load(std::memory_order_relaxed) || open <= s.open) return;
      claimable_.fetch_add(open - s.open, std::memory_order_relaxed);
      s.open = open;
    }
    work_.RingAll();
  }

  // Takes a split file off the board: no piece of it is claimed any more. Waits until
  // nobody is on one (also once the run stops: they read the file's source).
  void Unpost(FileSplit& s) {
    {
      std::lock_guard lock(mu_);
      s.cancelled.store(true);
      auto it = std::find(board_.begin(), board_.end(), &s);
      if (it != board_.end()) {
        board_.erase(it);
        claimable_.fetch_sub(s.open - s.claimed, std::memory_order_relaxed);
      }
    }
    bell_.RingAll();
    bell_.Wait([&] { return s.busy.load(std::memory_order_acquire) == 0; });
  }

  // Claims the first piece that may be claimed, of the first file that has one (and comes
  // before file `before`).
  bool Take(FileSplit*& split, std::size_t& piece, std::uint64_t before = UINT64_MAX) {
    if (!AnyClaimable()) return false;
    std::lock_guard lock(mu_);
    for (FileSplit* s : board_) {
      if (s->file >= before) return false;
      if (s->claimed < s->open) {
        piece = s->claimed++;
        s->busy.fetch_add(1, std::memory_order_relaxed);
        claimable_.fetch_sub(1, std::memory_order_relaxed);
        split = s;
        return true;
      }
    }
    return false;
  }

  bool AnyClaimable() const { return claimable_.load(std::memory_order_relaxed) != 0; }

  // The piece's search has ended.
  void MarkSearched(SplitPiece& pc) {
    pc.state.store(kSearched, std::memory_order_release);
    bell_.RingAll();
  }
  // The piece is ready to be passed on, and its thread is done with the split file.
  void MarkReady(FileSplit& s, SplitPiece& pc) {
    pc.state.store(kSearched | kReady, std::memory_order_release);
    s.busy.fetch_sub(1, std::memory_order_acq_rel);
    bell_.RingAll();
  }

  // Returns once ready() holds or the run stops.
  template <class Ready>
  void Wait(const Ready& ready) {
    auto go = [&] { return stop_.load(std::memory_order_relaxed) || ready(); };
    if (!go()) bell_.Wait(go);
  }

  // The run stops: whoever waits here looks again.
  void WakeAll() { bell_.RingAll(); }

 private:
  Bell& work_;
  const std::atomic<bool>& stop_;
  Mutex mu_;
  std::vector<FileSplit*> board_;
  std::atomic<std::size_t> claimable_{0};  // pieces on the board that may be claimed
  Bell bell_;
};

}  // namespace pd::search::engine::run
