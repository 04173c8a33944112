#include "search/engine/file_pieces.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace pd::search::engine::run {

namespace {

// Holds a piece's hits as they are found, up to kRunPieceHeldBytes (counted as the
// batches hold them and as a rendering would make them); past that it keeps none, and
// takes the rest only so that the piece's line ends are still counted.
class PieceHits : public HitSink {
 public:
  PieceHits(SplitPiece& piece, const FileSplit& split, const SearchSink& sink)
      : piece_(piece), split_(split), sink_(sink) {}

  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText,
           std::size_t length) override {
    return AddAt(line, column, lineText, length, HitBatch::kNoByte, Encoding::Undecided);
  }
  bool AddAt(std::uint64_t line, std::uint64_t column, TextView lineText, std::size_t length,
             std::uint64_t lineByte, Encoding encoding) override {
    if (split_.cancelled.load(std::memory_order_relaxed)) return false;
    if (piece_.overflowed) return true;
    ++piece_.hits;
    if (piece_.batches.empty()) piece_.batches.emplace_back();
    HitBatch* batch = &piece_.batches.back();
    batch->Add(line, column, lineText, length, lineByte);
    if (encoding != Encoding::Undecided) encoding_ = encoding;
    batch->SetEncoding(encoding_);
    if (sink_.render) estimate_ += RenderedBytes(sink_, *split_.path, line, column, lineText);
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
  SplitPiece& piece_;
  const FileSplit& split_;
  const SearchSink& sink_;
  std::size_t held_ = 0;      // in the batches before the last
  std::size_t estimate_ = 0;  // a rendering of the last batch
  Encoding encoding_ = Encoding::Undecided;  // the piece's, once decided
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
bool MakePiece(SplitPiece& pc, std::uint64_t before, FileHits& maker, const Text& path) {
  std::size_t bytes = 0;
  for (HitBatch& batch : pc.batches) {
    if (batch.empty()) continue;
    batch.ShiftLines(before);
    batch.ShiftBytes(pc.begin);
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

// Where a file is cut, read from its start: none for UTF-16 (its line ends are two
// bytes), nor for a binary file that is left out.
std::vector<std::uint64_t> SplitPoints(ByteSource& source, std::uint64_t size,
                                       std::uint64_t pieceBytes, const LineMatcher& matcher,
                                       bool& binary) {
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::uint64_t>(size, std::max<std::size_t>(matcher.StartSampleBytes(), 3)));
  std::unique_ptr<unsigned char[]> head(new unsigned char[want]);
  std::size_t got = 0;
  while (got < want) {
    long long r = source.Read(head.get() + got, want - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  if (!matcher.SplitsFileStarting(head.get(), got, binary)) return {};
  return PieceStarts(source, size, pieceBytes);
}

// The line ends before piece i, once the pieces before it have been searched; false when
// one of them could not be searched to its end alone (or the split file is given up).
bool LineEndsBefore(PieceBoard& board, const FileSplit& split, std::size_t i,
                    std::uint64_t& before) {
  before = 0;
  for (std::size_t j = 0; j < i; ++j) {
    const SplitPiece& pj = *split.pieces[j];
    board.Wait([&] { return pj.Searched() || split.cancelled.load(); });
    if (!pj.Searched() || !pj.SearchedToEnd()) return false;
    before += pj.scan.lineEnds;
  }
  return true;
}

// The passing on of one split file by the thread that posted it: piece after piece, in
// order, each handed over as searched alone or searched again here.
class SplitFileScan {
 public:
  SplitFileScan(Pipeline& p, FileSplit& split, LineMatcher& matcher, const AbortFlag& abort,
                const SearchSink& sink, FileHits& hits)
      : p_(p), split_(split), matcher_(matcher), abort_(abort), sink_(sink), hits_(hits) {}

  // False once the file is done with early: stopped, failed, or searched to its end.
  bool PassOn(std::size_t i) {
    SplitPiece& pc = *split_.pieces[i];
    if (!AwaitTurn(pc)) return false;
    bool ok = SearchedAlone(pc) ? HandOverMade(pc) : SearchAgain(pc, i);
    pc.Free();
    return ok;
  }

 private:
  // Until the piece is ready, this thread searches pieces too (its own file's first).
  bool AwaitTurn(const SplitPiece& pc) {
    PieceBoard& board = p_.Board();
    while (!pc.Ready()) {
      FileSplit* other = nullptr;
      std::size_t k = 0;
      if (board.Take(other, k)) {
        RunPiece(p_, *other, k, matcher_, abort_, sink_, hits_);
        continue;
      }
      if (p_.Stopped()) return false;
      board.Wait([&] { return pc.Ready() || board.AnyClaimable(); });
    }
    return !p_.Stopped() && abort_.load(std::memory_order_relaxed) != kAbort;
  }

  // Whether the piece's own search stands: it went to its end with its hits held, and it
  // decided its encoding (on its own first non-ASCII bytes) as the file would have, no
  // byte before it having decided otherwise. Its hits are then made with the file's line
  // numbers, if they were left as found.
  bool SearchedAlone(SplitPiece& pc) {
    bool alone = pc.SearchedToEnd() && !pc.overflowed &&
                 (pc.scan.decided == Encoding::Undecided || encoding_ == Encoding::Undecided ||
                  pc.scan.decided == encoding_);
    if (!alone) return false;
    if (pc.made) return pc.madeAt == before_;  // made with other line numbers: search again
    try {
      return MakePiece(pc, before_, hits_, *split_.path);
    } catch (...) {
      hits_.failed = true;  // the sink's rendering failed
      p_.Fail();
      return false;
    }
  }

  bool HandOverMade(SplitPiece& pc) {
    if (hits_.failed || !hits_.Flush()) return false;
    for (Chunk*& c : pc.chunks)
      if (!hits_.HandMade(std::exchange(c, nullptr))) return false;
    pc.chunks.clear();
    Passed(pc.scan);
    return true;
  }

  // Searched again here, in order, its hits handed over as they are found. Decoded to
  // the end, stopped, refused or unreadable: the file is done.
  bool SearchAgain(SplitPiece& pc, std::size_t i) {
    if (hits_.failed) return false;
    pc.Free();
    // Read at its place, as the other threads read theirs through the same source.
    PieceSource source(*split_.source, pc.begin);
    FilePiece again;
    again.length = pc.length;
    again.encoding = encoding_;
    again.escapesText = escapesText_;
    again.fileStart = i == 0;
    again.binary = split_.binary;
    again.decodeToEnd = true;
    hits_.SetLineOffset(before_, pc.begin);
    matcher_.ScanPiece(source, &abort_, hits_, again);
    hits_.SetLineOffset(0);
    if (again.end != FilePiece::End::Scanned || hits_.failed) return false;
    Passed(again);
    return true;
  }

  void Passed(const FilePiece& scan) {
    before_ += scan.lineEnds;
    matcher_.AddLimitedLines(scan.limitedLines);
    if (encoding_ != Encoding::Undecided) return;
    encoding_ = scan.decided;
    escapesText_ = escapesText_ || scan.escapesTextAtEnd;
  }

  Pipeline& p_;
  FileSplit& split_;
  LineMatcher& matcher_;
  const AbortFlag& abort_;
  const SearchSink& sink_;
  FileHits& hits_;
  std::uint64_t before_ = 0;  // line ends in the pieces passed on
  Encoding encoding_ = Encoding::Undecided;
  bool escapesText_ = false;  // a JIS escape before was found to be no ISO-2022-JP
};

}  // namespace

void RunPiece(Pipeline& p, FileSplit& split, std::size_t i, LineMatcher& matcher,
              const AbortFlag& abort, const SearchSink& sink, FileHits& maker) {
  SplitPiece& pc = *split.pieces[i];
  PieceBoard& board = p.Board();
  try {
    PieceHits collect(pc, split, sink);
    pc.scan = FilePiece{};
    pc.hits = 0;
    pc.scan.length = pc.length;
    pc.scan.fileStart = i == 0;
    pc.scan.binary = split.binary;
    pc.scan.end = FilePiece::End::ReadError;
    // The very file the cuts were made in, though its path may name another one by now.
    PieceSource source(*split.source, pc.begin);
    matcher.ScanPiece(source, &abort, collect, pc.scan);
  } catch (...) {
    pc.scan.end = FilePiece::End::ReadError;
  }
  if (!pc.SearchedToEnd()) pc.Free();
  board.MarkSearched(pc);
  // Many hits take the file's line numbers here, once those of the pieces before are
  // counted: they were claimed before it, and their searches wait for nothing.
  std::uint64_t before = 0;
  if (pc.SearchedToEnd() && !pc.overflowed && pc.hits >= kPieceHitsWorthWaiting &&
      LineEndsBefore(board, split, i, before) && !split.cancelled.load()) {
    try {
      MakePiece(pc, before, maker, *split.path);
    } catch (...) {
      pc.Free();  // the posting thread makes them again, and fails the run if that fails
    }
  }
  board.MarkReady(split, pc);
}

bool ScanInPieces(Pipeline& p, std::uint64_t n, const Text& path, ByteSource& source,
                  std::uint64_t size, std::uint64_t pieceBytes, LineMatcher& matcher,
                  const AbortFlag& abort, const SearchSink& sink, FileHits& hits) {
  if (p.Workers() < 2 || size <= pieceBytes || !source.ReadsAt() || !matcher.SplitsFiles(size))
    return false;
  // A source that can't go back to its start is read once, whole.
  if (!source.Seek(0)) return false;
  bool binary = false;
  std::vector<std::uint64_t> starts = SplitPoints(source, size, pieceBytes, matcher, binary);
  if (!source.Seek(0)) throw std::runtime_error("the file can't be read again");
  if (starts.size() < 2) return false;
  FileSplit split;
  split.file = n;
  split.path = &path;
  split.source = &source;
  split.binary = binary;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    auto pc = std::make_unique<SplitPiece>();
    pc->begin = starts[i];
    pc->length = (i + 1 < starts.size() ? starts[i + 1] : size) - starts[i];
    split.pieces.push_back(std::move(pc));
  }
  PieceBoard& board = p.Board();
  const std::size_t ahead = std::min<std::size_t>(kRunPiecesAhead, 2 * p.Workers());
  board.Post(split, ahead);
  struct Unposting {
    PieceBoard& board;
    FileSplit& split;
    ~Unposting() {
      board.Unpost(split);
      for (auto& pc : split.pieces) pc->Free();
    }
  } unposting{board, split};
  SplitFileScan scan(p, split, matcher, abort, sink, hits);
  for (std::size_t i = 0; i < split.pieces.size(); ++i) {
    if (!scan.PassOn(i)) return true;
    board.Widen(split, i + 1 + ahead);
  }
  return true;
}

}  // namespace pd::search::engine::run
