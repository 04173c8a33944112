#include "search/engine/file_pieces.h"

#include <stdexcept>

namespace pd::search::engine::run {

namespace {

// Holds a piece's hits as they are found, up to kRunPieceHeldBytes (counted as the
// batches hold them and as a rendering would make them); past that it keeps none, and
// takes the rest only so that the piece's line ends are still counted.
class PieceHits : public HitSink {
 public:
  PieceHits(Piece& piece, const FileSplit& split, const SearchSink& sink)
      : piece_(piece), split_(split), sink_(sink) {}

  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText) override {
    if (split_.cancelled.load(std::memory_order_relaxed)) return false;
    if (piece_.overflowed) return true;
    ++piece_.hits;
    if (piece_.batches.empty()) piece_.batches.emplace_back();
    HitBatch* batch = &piece_.batches.back();
    batch->Add(line, column, lineText);
    if (sink_.render) estimate_ += RenderedBytes(*split_.path, lineText);
    if (batch->Bytes() >= kRunBatchBytes || estimate_ >= kRunBatchBytes) {
      held_ += std::max(batch->Bytes(), estimate_);
      estimate_ = 0;
      if (held_ > kRunPieceHeldBytes) {
        piece_.overflowed = true;
        piece_.batches.clear();
        return true;
      }
      piece_.batches.emplace_back();
    }
    return true;
  }

 private:
  Piece& piece_;
  const FileSplit& split_;
  const SearchSink& sink_;
  std::size_t held_ = 0;      // in the batches before the last
  std::size_t estimate_ = 0;  // a rendering of the last batch
};

// Where a file of `size` bytes is cut into pieces of about `pieceBytes`: the starts of
// the pieces, the first 0. A piece begins after a line end that comes after a byte below
// 0x80, which ends a line whatever the encoding (no lead byte can take it); a stretch
// without one joins the piece after it. Empty when the bytes can't be read.
std::vector<std::uint64_t> PieceStarts(ByteSource& source, std::uint64_t size,
                                       std::uint64_t pieceBytes) {
  constexpr std::size_t kLook = 64u << 10;
  std::vector<std::uint64_t> starts{0};
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kLook]);
  const unsigned char* b = buf.get();
  for (std::uint64_t at = pieceBytes; at + pieceBytes / 4 < size;) {
    if (!source.Seek(at)) return {};
    std::size_t got = 0;
    while (got < kLook) {
      long long r = source.Read(buf.get() + got, kLook - got);
      if (r < 0) return {};
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    std::uint64_t cut = 0;
    for (std::size_t k = 2; k + 1 < got && !cut; ++k) {
      if (b[k] == '\n') {
        std::size_t before = b[k - 1] == '\r' ? k - 2 : k - 1;
        if (b[before] < 0x80) cut = at + k + 1;
      } else if (b[k] == '\r' && b[k + 1] != '\n' && b[k - 1] < 0x80) {
        cut = at + k + 1;
      }
    }
    if (cut && cut < size) starts.push_back(cut);
    at = (cut ? cut : at) + pieceBytes;
  }
  return starts;
}

// Makes a searched piece's hits into chunks with the file's line numbers: `before` line
// ends come before it. False when they are too many to hold (they are let go).
bool MakePiece(Piece& pc, std::uint64_t before, FileHits& maker, const Text& path) {
  std::size_t bytes = 0;
  for (HitBatch& batch : pc.batches) {
    if (batch.empty()) continue;
    batch.ShiftLines(before);
    pc.chunks.push_back(maker.Make(path, batch));
    bytes += pc.chunks.back()->bytes;
    if (bytes > 2 * kRunPieceHeldBytes) {
      pc.overflowed = true;
      pc.Free();
      return false;
    }
  }
  pc.batches.clear();
  pc.madeAt = before;
  pc.made = true;
  return true;
}

}  // namespace

void RunPiece(Pipeline& p, FileSplit& split, std::size_t i, LineMatcher& matcher,
              const AbortFlag& abort, const SearchSink& sink, FileHits& maker) {
  Piece& pc = *split.pieces[i];
  try {
    PieceHits collect(pc, split, sink);
    pc.scan = FilePiece{};
    pc.hits = 0;
    pc.scan.length = pc.length;
    pc.scan.fileStart = i == 0;
    pc.scan.end = FilePiece::End::ReadError;
    // The very file the cuts were made in, though its path may name another one by now.
    PieceSource source(*split.source, pc.begin);
    matcher.ScanPiece(source, &abort, collect, pc.scan);
  } catch (...) {
    pc.scan.end = FilePiece::End::ReadError;
  }
  if (!pc.Counted()) pc.Free();
  pc.state.store(kCounted, std::memory_order_release);
  p.pieceBell.RingAll();
  // Its hits take the file's line numbers once those of the pieces before are counted:
  // they were claimed before it, and their scans count without waiting for anything.
  // A few hits are left as found, for the posting thread to number: waiting for the
  // pieces before would cost more than that.
  if (pc.Counted() && !pc.overflowed && pc.hits >= kPieceHitsWorthWaiting) {
    std::uint64_t before = 0;
    bool known = true;
    for (std::size_t j = 0; j < i && known; ++j) {
      const Piece& pj = *split.pieces[j];
      auto counted = [&] {
        return (pj.state.load(std::memory_order_acquire) & kCounted) || p.stop.load() ||
               split.cancelled.load();
      };
      if (!counted()) p.pieceBell.Wait(counted);
      known = (pj.state.load(std::memory_order_acquire) & kCounted) && pj.Counted();
      before += pj.scan.lineEnds;
    }
    if (known && !split.cancelled.load()) {
      try {
        MakePiece(pc, before, maker, *split.path);
      } catch (...) {
        pc.Free();  // the posting thread makes them again, and fails the run if that fails
      }
    }
  }
  pc.state.store(kCounted | kReady, std::memory_order_release);
  split.busy.fetch_sub(1, std::memory_order_acq_rel);
  p.pieceBell.RingAll();
}

bool ScanInPieces(Pipeline& p, std::uint64_t n, const Text& path, ByteSource& source,
                  std::uint64_t size, std::uint64_t pieceBytes, LineMatcher& matcher,
                  const AbortFlag& abort, const SearchSink& sink, FileHits& hits) {
  if (p.Workers() < 2 || size <= pieceBytes || !source.ReadsAt() || !matcher.SplitsFiles(size))
    return false;
  // A source that can't go back to its start is read once, whole.
  if (!source.Seek(0)) return false;
  unsigned char head[2] = {0, 0};
  bool utf16 = false;
  if (source.Read(head, 2) == 2) {
    Encoding mark = ReadByteOrderMark(head, 2).encoding;
    utf16 = mark == Encoding::Utf16Le || mark == Encoding::Utf16Be;
  }
  std::vector<std::uint64_t> starts;
  if (!utf16) starts = PieceStarts(source, size, pieceBytes);
  if (!source.Seek(0)) throw std::runtime_error("the file can't be read again");
  if (starts.size() < 2) return false;
  FileSplit split;
  split.file = n;
  split.path = &path;
  split.source = &source;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    auto pc = std::make_unique<Piece>();
    pc->begin = starts[i];
    pc->length = (i + 1 < starts.size() ? starts[i + 1] : size) - starts[i];
    split.pieces.push_back(std::move(pc));
  }
  const std::size_t ahead = std::min<std::size_t>(kRunPiecesAhead, 2 * p.Workers());
  p.Post(split, ahead);
  struct Unposting {
    Pipeline& p;
    FileSplit& split;
    ~Unposting() {
      p.Unpost(split);
      for (auto& pc : split.pieces) pc->Free();
    }
  } unposting{p, split};

  std::uint64_t before = 0;  // line ends in the pieces passed on
  Encoding encoding = Encoding::Undecided;
  for (std::size_t i = 0; i < split.pieces.size(); ++i) {
    Piece& pc = *split.pieces[i];
    // Until its turn has come, this thread searches pieces too (its own file's first).
    auto ready = [&] {
      return (pc.state.load(std::memory_order_acquire) & kReady) || p.stop.load() ||
             p.claimable.load(std::memory_order_relaxed);
    };
    while (!(pc.state.load(std::memory_order_acquire) & kReady)) {
      FileSplit* other = nullptr;
      std::size_t k = 0;
      if (p.TakePiece(other, k)) {
        RunPiece(p, *other, k, matcher, abort, sink, hits);
        continue;
      }
      if (p.stop.load()) return true;
      p.pieceBell.Wait(ready);
    }
    if (p.stop.load() || abort.load(std::memory_order_relaxed) == kAbort) return true;
    // Searched alone, a piece decided its encoding on its own first non-ASCII bytes, as
    // the file would have if no byte before the piece had decided it.
    bool alone = pc.Counted() && !pc.overflowed &&
                 (pc.scan.decided == Encoding::Undecided || encoding == Encoding::Undecided ||
                  pc.scan.decided == encoding);
    if (alone && !pc.made) {
      // Left as found: a piece before it could not be counted alone.
      try {
        alone = MakePiece(pc, before, hits, path);
      } catch (...) {
        hits.failed = true;  // the sink's rendering failed
        p.Fail();
        return true;
      }
    } else if (alone && pc.madeAt != before) {
      alone = false;  // made with other line numbers: searched again below
    }
    if (alone) {
      if (!hits.Flush()) return true;
      for (std::size_t c = 0; c < pc.chunks.size(); ++c) {
        if (!p.WaitForRoom(n)) return true;
        p.Hand(n, std::exchange(pc.chunks[c], nullptr), false);
      }
      pc.chunks.clear();
      before += pc.scan.lineEnds;
      if (encoding == Encoding::Undecided) encoding = pc.scan.decided;
    } else {
      pc.Free();
      // Read at its place, as the other threads read theirs through the same source.
      PieceSource piece(source, pc.begin);
      FilePiece again;
      again.length = pc.length;
      again.encoding = encoding;
      again.fileStart = i == 0;
      again.decodeToEnd = true;
      hits.SetLineOffset(before);
      matcher.ScanPiece(piece, &abort, hits, again);
      hits.SetLineOffset(0);
      // Decoded to the end, stopped, refused, or unreadable: the file is done.
      if (again.end != FilePiece::End::Scanned || hits.failed) return true;
      before += again.lineEnds;
      if (encoding == Encoding::Undecided) encoding = again.decided;
    }
    pc.Free();
    p.Widen(split, i + 1 + ahead);
  }
  return true;
}

}  // namespace pd::search::engine::run
