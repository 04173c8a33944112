#pragma once
// Where the lines of a decoded stretch of a file begin in its bytes: the decoding scan
// gives every line that holds a hit its byte place, though its window holds units. The
// bytes are fed as the decoder consumes them; each line end found in them (CR, LF, CR LF,
// as the units count them; in UTF-16 a unit, aligned to the file's start) adds the byte
// after it as the next line's start. Only the starts of the lines still in the window are
// held.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/engine/encoding_judge.h"

namespace pd::search::engine {

class LineStarts {
 public:
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};

  // The first line, line `number`, begins at byte `at`; the bytes fed next begin there.
  void Reset(std::uint64_t number, std::uint64_t at);

  // The next n bytes the decoder consumed, read in `enc`.
  void Feed(const unsigned char* p, std::size_t n, Encoding enc);

  // Where line `number` begins (kUnknown for a line not held: before the first, or not yet
  // fed).
  std::uint64_t StartOf(std::uint64_t number) const;

  // The lines before `number` are done with.
  void DropBefore(std::uint64_t number);

 private:
  void Push(std::uint64_t at);
  // A CR or LF unit fed at `at`, `after` the place past it.
  void Unit(unsigned u, std::uint64_t at, std::uint64_t after);

  std::uint64_t first_ = 1;         // the number of the line starts_[head_] begins
  std::vector<std::uint64_t> starts_;
  std::size_t head_ = 0;
  std::uint64_t fed_ = 0;           // the place of the next byte fed
  std::uint64_t crEnd_ = kUnknown;  // the place past the last CR (a LF there joins it)
  int pending_ = -1;                // UTF-16: the first byte of a unit cut between feeds
};

}  // namespace pd::search::engine
