#pragma once
// The hits of one file, as the line matcher finds them: each line that holds hits once,
// with its number and its text, and every hit as its column in that line. A hit owns no
// copy of its line, so many hits on one long line cost a few bytes each. A hit also has its
// length in the line's units, which differs from the search text's when width and kana
// are found as one. The entry text
// "path //(line):{column}text" is made only where a text is needed (the results' ResultEntry).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text.h"
#include "search/engine/encoding_judge.h"

namespace pd::search::engine {

class HitBatch {
 public:
  // 32 bytes: a piece of a large file holds as many as its bound lets it.
  struct Line {
    std::uint64_t number;  // from 1
    // Where the line begins in its file: its first byte (the file's first line may hold
    // its byte-order mark; kNoByte when it is not known). A preview reads the file there.
    std::uint64_t byteStart;
    std::size_t textStart;     // in the batch's text
    std::uint32_t textLength;  // at most MatcherLimits::lineTextUnits
    std::uint32_t firstHit;    // the index of its first hit (a batch holds some KB of them)
  };
  static constexpr std::uint64_t kNoByte = ~std::uint64_t{0};

  // A hit at a 1-based column of line `line`, whose text is lineText, `length` units long
  // (0: as long as the search text). Hits come in order; the hits of one line give its
  // text once.
  void Add(std::uint64_t line, std::uint64_t column, TextView lineText, std::size_t length = 0,
           std::uint64_t byteStart = kNoByte);

  // The encoding the file was read in when these hits were found (Undecided: its bytes
  // were all ASCII so far).
  Encoding FileEncoding() const { return encoding_; }
  void SetEncoding(Encoding e) { encoding_ = e; }

  bool empty() const { return columns_.empty(); }
  std::size_t HitCount() const { return columns_.size(); }
  std::size_t LineCount() const { return lines_.size(); }
  const Line& LineAt(std::size_t i) const { return lines_[i]; }
  TextView LineText(std::size_t i) const {
    return TextView(text_).substr(lines_[i].textStart, lines_[i].textLength);
  }
  // One past the last hit of line i.
  std::size_t HitsEnd(std::size_t i) const {
    return i + 1 < lines_.size() ? lines_[i + 1].firstHit : columns_.size();
  }
  std::uint64_t Column(std::size_t hit) const { return columns_[hit]; }
  std::size_t Length(std::size_t hit) const { return lengths_[hit]; }

  // Adds `lines` to every line number: hits found in a piece of a file, counted from the
  // piece's first line, take the file's numbers.
  void ShiftLines(std::uint64_t lines) {
    for (Line& l : lines_) l.number += lines;
  }
  // Adds `bytes` to every known byte start: the piece's own place in its file.
  void ShiftBytes(std::uint64_t bytes) {
    for (Line& l : lines_)
      if (l.byteStart != kNoByte) l.byteStart += bytes;
  }

  // The memory the batch holds, as the run's bounds count it.
  std::size_t Bytes() const;
  void clear();

  // Calls f(lineNumber, column, lineText) for every hit, in order.
  template <typename F>
  void ForEachHit(F&& f) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      TextView text = LineText(i);
      for (std::size_t h = lines_[i].firstHit, e = HitsEnd(i); h < e; ++h)
        f(lines_[i].number, columns_[h], text);
    }
  }

 private:
  std::vector<Line> lines_;
  Text text_;
  std::vector<std::uint64_t> columns_;
  std::vector<std::uint32_t> lengths_;
  Encoding encoding_ = Encoding::Undecided;
};

}  // namespace pd::search::engine
