#include "search/results/line_columns.h"

#include <algorithm>
#include <vector>

#include "common/codepage.h"
#include "search/engine/file_decoder.h"

namespace pd::search::results {

namespace {

// Counts the units of the hit's line before the hit, as the decoded text comes by.
class LineCounter {
 public:
  LineCounter(std::uint64_t line, std::uint64_t before, TextView start)
      : line_(line), before_(before), start_(start) {}

  // Takes the next decoded units; false once the count is done, or can't be.
  bool Take(TextView units) {
    for (char16_t u : units) {
      if (done_) break;
      if (afterCr_) {
        afterCr_ = false;
        if (u == u'\n') continue;  // the LF of a CR LF
      }
      if (lineNo_ < line_) {
        // Line ends: CR LF, a lone CR and a lone LF each end a line.
        if (u == u'\r' || u == u'\n') {
          ++lineNo_;
          afterCr_ = u == u'\r';
        }
        continue;
      }
      if (seen_ == before_) {
        Finish();
        break;
      }
      // The hit's line must reach the hit, and begin as the entry's text does, or the
      // file has changed since the search.
      if (u == u'\r' || u == u'\n' || (seen_ < start_.size() && start_[seen_] != u)) {
        done_ = true;
        break;
      }
      ++seen_;
      piece_.push_back(u);
      if (piece_.size() >= kPieceUnits) CountPiece();
    }
    return !done_;
  }
  // The end of the text.
  void End() {
    if (!done_ && lineNo_ == line_ && seen_ == before_) Finish();
    done_ = true;
  }
  std::optional<EditorColumns> Result() const { return result_; }

 private:
  static constexpr std::size_t kPieceUnits = 4096;

  // Counts the units gathered so far; a high surrogate at their end waits for its low half.
  void CountPiece(bool last = false) {
    char16_t held = 0;
    if (!last && !piece_.empty() && IsHighSurrogate(piece_.back())) {
      held = piece_.back();
      piece_.pop_back();
    }
    for (std::size_t i = 0; i < piece_.size(); i += CharUnitsAt(piece_, i)) ++characters_;
    bytes_ += codepage::ByteWidth(piece_);
    piece_.clear();
    if (held) piece_.push_back(held);
  }
  void Finish() {
    CountPiece(true);
    result_ = EditorColumns{characters_ + 1, before_ + 1, bytes_ + 1};
    done_ = true;
  }

  const std::uint64_t line_, before_;
  const TextView start_;
  std::uint64_t lineNo_ = 1, seen_ = 0, characters_ = 0, bytes_ = 0;
  bool afterCr_ = false, done_ = false;
  Text piece_;
  std::optional<EditorColumns> result_;
};

}  // namespace

std::optional<EditorColumns> ColumnsInFile(engine::ByteSource& file, std::uint64_t line, std::uint64_t column,
                                           TextView lineTextStart, std::size_t blockBytes) {
  // A hit within the entry's text is counted there.
  if (line == 0 || column == 0 || column - 1 < lineTextStart.size()) return std::nullopt;
  LineCounter counter(line, column - 1, lineTextStart);
  engine::FileDecoder decoder;
  // The bytes the decoder left unread (a cut character, an open sample) go again in front.
  if (blockBytes == 0) blockBytes = 1;
  std::vector<unsigned char> bytes(blockBytes + engine::FileDecoder::kSampleBytes + 8);
  std::vector<char16_t> units;
  std::size_t have = 0;
  bool eof = false;
  for (;;) {
    const std::size_t want = std::min(bytes.size(), have + blockBytes);
    while (have < want && !eof) {
      const long long got = file.Read(bytes.data() + have, want - have);
      if (got < 0) return std::nullopt;
      if (got == 0) eof = true;
      have += static_cast<std::size_t>(got);
    }
    units.resize(2 * have + 2);
    const auto progress = decoder.Decode(bytes.data(), have, eof, units.data());
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(progress.read),
              bytes.begin() + static_cast<std::ptrdiff_t>(have), bytes.begin());
    have -= progress.read;
    if (!counter.Take(TextView(units.data(), progress.written))) return counter.Result();
    if (eof) break;
  }
  counter.End();
  return counter.Result();
}

}  // namespace pd::search::results
